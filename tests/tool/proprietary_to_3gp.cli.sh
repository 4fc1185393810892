#!/usr/bin/env bash
# -d0: proprietary video and sound files to 3GP with RTP hint tracks. Every
# output is judged by ffprobe/ffmpeg and by the tests' own box walker
# (box_walk.py: samples inside the media data, no placeholder duration left,
# each media sample followed by its hint sample, hint packets rebuilding the
# stored RTP packets); the refusals leave no output and no temporary file.
source "$QVX_CLI_LIB"
S=$QVX_TEST_DATA/proprietary
A=$QVX_TEST_DATA/audio
WALK="python3 $(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/box_walk.py"

# walk FILE [--video QVX]: the walker's summary in $SUMMARY, its checks counted.
walk() {
  SUMMARY=$($WALK "$@")
  local rc=$?
  [ $rc = 0 ] && pass || fail "box walk of $1: $(grep FAIL <<<"$SUMMARY")"
}
# decodes FILE STREAM FRAMES: ffmpeg decodes the stream without a word and returns every frame.
decodes() {
  local verdict frames
  verdict=$(ffmpeg -nostdin -v error -i "$1" -map "0:$2" -f null - 2>&1)
  [ -z "$verdict" ] && pass || fail "ffmpeg on $1 $2: $verdict"
  frames=$(ffprobe -v error -count_frames -select_streams "$2" -show_entries stream=nb_read_frames -of csv=p=0 "$1")
  [ "$frames" = "$3" ] && pass || fail "$1 $2: $frames frames decoded, expected $3"
}
frame_hashes() { ffmpeg -nostdin -v error -i "$1" -map 0:v:0 -f framemd5 - | grep -v '^#' | awk -F, '{print $NF}'; }
# in_time_order FILE: ffprobe's packets of every track, taken in file order,
# never go back in time by more than a video frame (1/15 s): the tracks are
# interleaved by time.
in_time_order() {
  local verdict
  verdict=$(ffprobe -v error -show_entries packet=pos,dts_time -of compact=p=0 "$1" | python3 -c '
import sys
packets = sorted((int(p["pos"]), float(p["dts_time"])) for p in
                 (dict(f.split("=") for f in line.strip().split("|")) for line in sys.stdin))
latest = 0.0
for pos, t in packets:
    if t < latest - 1 / 15 - 1e-6:
        print(f"the sample at {pos} (time {t:.3f} s) follows one of time {latest:.3f} s")
        break
    latest = max(latest, t)
')
  [ -z "$verdict" ] && pass || fail "$1 not interleaved by time: $verdict"
}
no_leftovers() { local left; left=$(ls -A | grep '^\.' | grep -v '^\.\(out\|err\)$'); [ -z "$left" ] && pass || fail "$1: temporary files left: $left"; }

# Every codec with AMR-NB sound: the streams ffprobe lists, every frame
# decoded, the pictures those of the stream the packets were cut from, the
# hint packets those stored, and mediainfo's two RTP tracks.
for pair in h263:h263.263:h263,s263 h263p:h263p.263:h263,s263 mpeg4:mpeg4.m4v:mpeg4,mp4v h264:h264.264:h264,avc1; do
  IFS=: read -r name stream video <<<"$pair"
  run -d0 "$S/${name}_v8.qvx" "$S/amrnb_v8.qvx" "$name.3gp"
  expect_rc 0 "-d0 $name"
  [ -z "$ERR$OUT" ] && pass || fail "-d0 $name printed: $ERR$OUT"
  streams=$(ffprobe -v error -show_entries stream=codec_name,codec_tag_string -of csv=p=0 "$name.3gp" | tr '\n' ' ')
  [ "$streams" = "$video unknown,rtp  amr_nb,samr unknown,rtp  " ] && pass || fail "-d0 $name streams: $streams"
  decodes "$name.3gp" v:0 6
  decodes "$name.3gp" a:0 50
  in_time_order "$name.3gp"
  [ "$(frame_hashes "$name.3gp")" = "$(frame_hashes "$S/$stream")" ] && pass ||
    fail "-d0 $name: decoded pictures differ from those of $stream"
  walk "$name.3gp" --video "$S/${name}_v8.qvx"
  [ "$(mediainfo --Inform='Other;%Format%\n' "$name.3gp" | grep -c RTP)" = 2 ] && pass ||
    fail "-d0 $name: mediainfo does not see two RTP tracks"
done

# H.264 with its parameter sets in band, each in a packet of its own: the
# hint track leaves them out (the sample entry carries them) and numbers the
# packets it keeps without gaps; the pictures stay the same.
python3 - "$S/h264_v8.qvx" inband.qvx <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
header, frames = data[:struct.unpack_from("<I", data, 8)[0]], struct.unpack_from("<I", data, 20)[0]
out, at, seq = [header], len(header), 1000
for _ in range(frames):
    size, count = struct.unpack_from("<II", data, at)
    packets, p = [], at + 12
    for _ in range(count):
        psize, arrival, word1, ts = struct.unpack_from("<IIII", data, p)
        payload = data[p + 16:p + psize]
        units = [payload]
        if payload[0] & 0x1F == 24:  # STAP-A: one packet per unit
            q, units = 1, []
            while q < len(payload):
                n = struct.unpack_from(">H", payload, q)[0]
                units.append(payload[q + 2:q + 2 + n])
                q += 2 + n
        for u in units:
            packets.append(struct.pack("<IIII", 16 + len(u), arrival, (word1 & 0xFFFF0000) | seq, ts) + u)
            seq += 1
        p += psize
    body = b"".join(packets)
    pad = (4 - (12 + len(body)) % 4) % 4
    out.append(struct.pack("<III", 12 + len(body) + pad, len(packets), pad) + body + bytes(pad))
    at += size
open(sys.argv[2], "wb").write(b"".join(out))
EOF
run -d0 inband.qvx "$S/amrnb_v8.qvx" inband.3gp
expect_rc 0 "-d0 H.264 with in-band parameter sets"
walk inband.3gp --video inband.qvx
expect_contains "$SUMMARY" "track 1 stss [1, 5]" "-d0 H.264 with in-band parameter sets"
decodes inband.3gp v:0 6
[ "$(frame_hashes inband.3gp)" = "$(frame_hashes "$S/h264.264")" ] && pass ||
  fail "-d0 H.264 with in-band parameter sets: decoded pictures differ"

# Durations cover the last sample: 6 frames at 15 fps last 0.4 s (media
# timescale 150000: 10000 units a frame), 50 AMR frames 1 s; the hint tracks
# keep the RTP clocks; the movie lasts as long as its longest track.
walk h263.3gp --video "$S/h263_v8.qvx"
for line in "mvhd timescale 10000 duration 10000" \
    "track 1 mdhd timescale 150000 duration 60000" "track 1 tkhd duration 4000 size 0x800000 0x600000" \
    "track 1 elst [(0, -1), (4000, 0)]" "track 1 stss [1]" "track 1 entry_size (128, 96)" \
    "track 3 mdhd timescale 90000 duration 36000" "track 3 tkhd duration 4000 size 0x800000 0x600000" \
    "track 3 stts [(4, 6000), (2, 6000)]" "track 3 tims 90000" "track 3 ref 1" \
    "track 2 mdhd timescale 8000 duration 8000" "track 2 elst [(0, -1), (10000, 0)]" "track 2 stss None" \
    "track 2 samplerate 8000" "track 2 mode_set 128" "track 4 mdhd timescale 8000 duration 8000" \
    "track 4 tims 8000" "track 4 cmr [112] bits [32865]"; do
  expect_contains "$SUMMARY" "$line" "-d0 h263 timing"
done
# The H.264 track's sync samples come from its IDR frames (no index in version 8).
walk h264.3gp
expect_contains "$SUMMARY" "track 1 stss [1, 5]" "-d0 h264 sync samples"

# Under a fixed clock the output is the same byte for byte.
# (A sanitizer build wants its runtime first; the preloaded clock comes first.)
for n in 1 2; do
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
    faketime -f '2020-02-02 12:00:00' "$QVXCONV" -d0 "$S/mpeg4_v8.qvx" "$S/amrnb_v8.qvx" "fixed$n.3gp"
done
expect_same_file fixed1.3gp fixed2.3gp "-d0 under a fixed clock"

# Transcoded and linear sound: an audio hint track that sends one packet per
# frame (CMR 15, no mode request), 20 ms frames; wide band: "sawb" at 16 kHz.
for sound in g711a_v9.qvx:10:samr speech_8k.pcm:10:samr g729a_v10.qvx:10:samr amrwb_v9.qvx:5:sawb; do
  IFS=: read -r file frames entry <<<"$sound"
  run -d0 "$S/h263_v8.qvx" "$A/$file" sound.3gp
  expect_rc 0 "-d0 with $file"
  walk sound.3gp
  expect_contains "$SUMMARY" "track 2 soun $entry samples $frames" "-d0 with $file"
  expect_contains "$SUMMARY" "track 4 packets $frames " "-d0 with $file: a packet per frame"
  decodes sound.3gp a:0 "$frames"
done
expect_contains "$SUMMARY" "track 2 samplerate 16000" "-d0 AMR-WB sample entry"
expect_contains "$SUMMARY" "track 2 mdhd timescale 16000 duration 1600" "-d0 AMR-WB timing"
run -d0 "$S/h263_v8.qvx" "$A/g711a_v9.qvx" sound.3gp
walk sound.3gp
expect_contains "$SUMMARY" "track 4 cmr [240] bits [32865]" "-d0 G.711 hint packets"

# AMR with a gap of three frames after frame 10: the reader repeats frame 10
# to fill it, and the frame count includes the repeats.
python3 - "$S/amrnb_v8.qvx" gapped.qvx <<'EOF'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
for n in range(10, 50):  # 53-byte records from offset 40: Size, CoderType, TimeStamp, RefLocalTime, ...
    at = 40 + n * 53
    for field in (8, 12):
        struct.pack_into("<I", data, at + field, struct.unpack_from("<I", data, at + field)[0] + 480)
open(sys.argv[2], "wb").write(data)
EOF
run -d0 "$S/h263_v8.qvx" gapped.qvx gapped.3gp
expect_rc 0 "-d0 with gapped AMR"
walk gapped.3gp
expect_contains "$SUMMARY" "track 2 stts [(51, 160), (2, 160)]" "-d0 gapped AMR: repeats fill the gap"
python3 - gapped.3gp "$S/amrnb_v8.qvx" <<'EOF' && pass || fail "-d0 gapped AMR: samples are not frames 1-10, 10, 10, 10, 11-50"
import subprocess, sys
out = subprocess.run(["ffmpeg", "-v", "error", "-i", sys.argv[1], "-map", "0:a:0", "-c", "copy", "-f", "data", "-"],
                     capture_output=True, check=True).stdout
stored = open(sys.argv[2], "rb").read()
frames = [stored[40 + n * 53 + 21:40 + (n + 1) * 53] for n in range(50)]
expected = frames[:10] + [frames[9]] * 3 + frames[10:]
sys.exit(0 if out == b"".join(expected) else 1)
EOF

# Sound whose stamps start eight frames before their time on the 90 kHz
# clock passes 2^32 (as 99 minutes into a recording at 8 kHz) is interleaved
# with the video like any other, by the time since each track's first frame.
python3 - "$S/amrnb_v8.qvx" high.qvx <<'EOF'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
high = 2**32 // 90 - 8 * 160
for n in range(50):  # 53-byte records from offset 40: TimeStamp and RefLocalTime at 8 and 12
    for field in (8, 12):
        at = 40 + n * 53 + field
        struct.pack_into("<I", data, at, struct.unpack_from("<I", data, at)[0] + high)
open(sys.argv[2], "wb").write(data)
EOF
run -d0 "$S/h263_v8.qvx" high.qvx high.3gp
expect_rc 0 "-d0 with sound stamps near the wrap"
in_time_order high.3gp
walk high.3gp --video "$S/h263_v8.qvx"
decodes high.3gp a:0 50

# A video frame without a packet (inserted after frame 3, in a version 9 file
# whose I-frame index lists it) is no sample: it is left out with one warning
# that names it, the index entries after it move up a sample, every sample
# has data and a duration (the walker checks), the pictures stay those of the
# stream, ffmpeg copies the streams without mending a time stamp, and -d1
# takes the file back.
python3 - "$S/h263_v8.qvx" holed.qvx <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = struct.unpack_from("<I", data, 8)[0]
out, frames = bytearray(data[:at]), []
while at < len(data):
    frames.append(data[at:at + struct.unpack_from("<I", data, at)[0]])
    at += len(frames[-1])
struct.pack_into("<I", out, 20, len(frames) + 1)  # nFrames
empty = struct.pack("<III", 12, 0, 0)  # FrameSize, PacketCount 0, FramePad
open(sys.argv[2], "wb").write(out + b"".join(frames[:3]) + empty + b"".join(frames[3:]))
EOF
run -d3 -v9 holed.qvx holed9.qvx
expect_rc 0 "-d3 of a video file with an empty frame"
python3 - holed9.qvx <<'EOF'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
table = struct.unpack_from("<I", data, 36)[0]
at, offsets = struct.unpack_from("<I", data, 8)[0], []
while at < table:
    offsets.append(at)
    at += struct.unpack_from("<I", data, at)[0]
entries = [1, 4, 6]  # frame 4 is the empty one
struct.pack_into("<I", data, 32, len(entries))  # nIndex
data[table:] = b"".join(struct.pack("<III", offsets[n - 1], 0, n) for n in entries)
open(sys.argv[1], "wb").write(data)
EOF
run -d0 holed9.qvx "$S/amrnb_v8.qvx" holed.3gp
expect_rc 0 "-d0 with an empty video frame"
expect_contains "$ERR" "WARN:" "-d0 with an empty video frame"
expect_contains "$ERR" "): Video frame 4 of holed9.qvx holds no packet: left out of the 3GP file" "-d0 empty frame"
[ "$(grep -c 'holds no packet' <<<"$ERR")" = 1 ] && pass || fail "-d0 empty frame: not one warning: $ERR"
walk holed.3gp --video holed9.qvx
for line in "track 1 vide s263 samples 6" "track 3 hint rtp  samples 6" "track 1 stss [1, 5]" \
    "track 1 mdhd timescale 150000 duration 60000" "track 3 stts [(4, 6000), (2, 6000)]"; do
  expect_contains "$SUMMARY" "$line" "-d0 empty frame left out"
done
decodes holed.3gp v:0 6
[ "$(frame_hashes holed.3gp)" = "$(frame_hashes "$S/h263.263")" ] && pass ||
  fail "-d0 empty frame: decoded pictures differ from those of h263.263"
in_time_order holed.3gp
remux=$(ffmpeg -nostdin -v warning -i holed.3gp -map 0:v:0 -map 0:a:0 -c copy remux.3gp 2>&1)
[ $? = 0 ] && ! grep -q "Non-monotonous" <<<"$remux" && pass || fail "-d0 empty frame: ffmpeg remux: $remux"
run -d1 back.vid back.aud holed.3gp
expect_rc 0 "-d1 of a 3GP made from a video file with an empty frame"
"$QVXCONV" -i back.vid | grep -q "nFrames: *6$" && pass || fail "-d1 back: not 6 video frames"

# A start delay of half a video frame lies in the empty edit alone; a
# version 8 file with both start times set has them forced to 0.
python3 - "$S/h263_v8.qvx" <<'EOF'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
struct.pack_into("<II", data, 24, 4500, 0)
open("late.qvx", "wb").write(data)
struct.pack_into("<II", data, 24, 4500, 800)
open("both.qvx", "wb").write(data)
EOF
run -d0 late.qvx "$S/amrnb_v8.qvx" late.3gp
walk late.3gp
expect_contains "$SUMMARY" "track 1 elst [(500, -1), (4000, 0)]" "-d0 start delay"
expect_contains "$SUMMARY" "track 1 tkhd duration 4500 " "-d0 start delay"
expect_contains "$SUMMARY" "track 1 mdhd timescale 150000 duration 60000" "-d0 start delay keeps the frame rate"
decodes late.3gp v:0 6
run -d0 both.qvx "$S/amrnb_v8.qvx" both.3gp
expect_contains "$ERR" "WARN:" "-d0 version 8 with both start times"
expect_contains "$ERR" "): Invalid NTS values found for this file version - forcing to zeroes" "-d0 NTS warning"
walk both.3gp
expect_contains "$SUMMARY" "track 1 elst [(0, -1), (4000, 0)]" "-d0 start times forced to 0"

# A video file without frames: the sound tracks alone.
head -c 76 "$S/tiny_h263_v8.qvx" >noframes.qvx
printf '\x00\x00\x00\x00' | dd of=noframes.qvx bs=1 seek=20 conv=notrunc status=none
run -d0 noframes.qvx "$S/amrnb_v8.qvx" audioonly.3gp
expect_rc 0 "-d0 without video frames"
walk audioonly.3gp
expect_contains "$SUMMARY" "mvhd timescale 10000 duration 10000" "-d0 sound alone"
[ "$(grep -c ' samples ' <<<"$SUMMARY")" = 2 ] && pass || fail "-d0 without video frames: not two tracks"
decodes audioonly.3gp a:0 50

# A sound file without frames: the video tracks alone.
printf 'AUDIO   \x18\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00\x21\x00\x00\x00\x40\x00\x00\x00\x08\x00\x00\x00' >nosound.qvx
run -d0 "$S/h263_v8.qvx" nosound.qvx videoonly.3gp
expect_rc 0 "-d0 without sound frames"
walk videoonly.3gp --video "$S/h263_v8.qvx"
expect_contains "$SUMMARY" "mvhd timescale 10000 duration 4000" "-d0 video alone"
[ "$(grep -c ' samples ' <<<"$SUMMARY")" = 2 ] && pass || fail "-d0 without sound frames: not two tracks"
decodes videoonly.3gp v:0 6

# Neither input has a frame: the run fails at the close (the message the
# program has always given), and a file of the output's name stays as it was.
echo "precious" >keep.3gp
cp keep.3gp keep.orig
run -d0 noframes.qvx nosound.qvx keep.3gp
expect_rc 255 "-d0 without any frame"
expect_contains "$ERR" "): Error closing destination file" "-d0 without any frame"
expect_same_file keep.3gp keep.orig "-d0 failure keeps an existing output"
no_leftovers "-d0 without any frame"

# Refused before the output is created, naming the video file: time stamps
# that go backwards, and frames that all share one time.
python3 - "$S/h263_v8.qvx" <<'EOF'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
at, frames = struct.unpack_from("<I", data, 8)[0], []
while at < len(data):
    frames.append(at)
    at += struct.unpack_from("<I", data, at)[0]
def set_times(times, name):
    out = bytearray(data)
    for at, t in zip(frames, times):
        p = at + 12
        for _ in range(struct.unpack_from("<I", out, at + 4)[0]):
            struct.pack_into("<I", out, p + 12, t)
            p += struct.unpack_from("<I", out, p)[0]
    open(name, "wb").write(out)
set_times([0, 6000, 12000, 9000, 24000, 30000], "backwards.qvx")
set_times([7] * 6, "still.qvx")
EOF
run -d0 backwards.qvx "$S/amrnb_v8.qvx" keep.3gp
expect_rc 255 "-d0 with time going backwards"
expect_contains "$ERR" "): Video time stamps go backwards at frame 4 of backwards.qvx" "-d0 backwards"
run -d0 still.qvx "$S/amrnb_v8.qvx" keep.3gp
expect_rc 255 "-d0 with one time for every frame"
expect_contains "$ERR" "): Video frames of still.qvx carry one time stamp: no frame rate" "-d0 still"
expect_same_file keep.3gp keep.orig "-d0 refusals keep an existing output"
no_leftovers "-d0 refusals"

# A video or sound file cut short or damaged: the whole frames before the
# damage are converted, the stored frames read whole are logged against those
# the header reports, and the run succeeds; a video file without one whole
# frame gives a 3GP of sound alone. The sound file's frame 10 claims 65535
# bytes. Intact sound files say nothing, whatever their frames' length, gaps
# or frames passed over, and -d0 does not decode a frame that would not.
head -c 3400 "$S/h263_v8.qvx" >v_cut1.qvx  # frame 1 of 3228 bytes and a piece of frame 2
head -c 200 "$S/h263_v8.qvx" >v_cut0.qvx
head -c 1000 "$S/amrnb_v8.qvx" >a_cut.qvx    # 18 frames of 53 bytes and a piece of frame 19
cp "$S/amrnb_v8.qvx" a_bad.qvx
printf '\xff\xff' | dd of=a_bad.qvx bs=1 seek=$((40 + 53 * 9)) conv=notrunc status=none
damaged_sound_files
# video          sound                   count (kind:read:header) streams (ffprobe: type,samples)
while read -r video sound count streams; do
  rm -f short.3gp
  run -d0 "$video" "$sound" short.3gp
  expect_rc 0 "-d0 $video $sound"
  if [ "$count" = - ]; then
    ! grep -q 'ERR:' <<<"$ERR" && pass || fail "-d0 $video $sound printed: $ERR"
  else
    IFS=: read -r kind frames total <<<"$count"
    expect_contains "$ERR" "): Physical count of frames: $frames.  Frames reported in $kind header: $total" "-d0 $video $sound"
    [ "$(grep -c 'Physical count' <<<"$ERR")" = 1 ] && pass || fail "-d0 $video $sound: not one count line: $ERR"
  fi
  got=$(ffprobe -v error -show_entries stream=codec_type,nb_frames -of csv=p=0 short.3gp | grep -v '^data' | tr '\n' ' ')
  [ "$got" = "$streams " ] && pass || fail "-d0 $video $sound: streams $got, expected $streams"
done <<EOF
v_cut1.qvx       $S/amrnb_v8.qvx         video:1:6    video,1 audio,50
v_cut0.qvx       $S/amrnb_v8.qvx         video:0:6    audio,50
$S/h263_v8.qvx   a_cut.qvx               audio:18:50  video,6 audio,18
$S/h263_v8.qvx   a_bad.qvx               audio:9:50   video,6 audio,9
$S/h263_v8.qvx   $A/g711a_10ms_v8.qvx    -            video,6 audio,10
$S/h263_v8.qvx   $A/g729a_10ms_v8.qvx    -            video,6 audio,10
$S/h263_v8.qvx   $A/g711u_skip_v9.qvx    -            video,6 audio,10
$S/h263_v8.qvx   $A/amrnb_v10.qvx        -            video,6 audio,10
$S/h263_v8.qvx   $A/amrnb_bad3_v8.qvx    -            video,6 audio,10
$S/h263_v8.qvx   g711_cut.qvx            audio:3:5    video,6 audio,6
$S/h263_v8.qvx   amr_gap_cut.qvx         audio:7:9    video,6 audio,8
$S/h263_v8.qvx   amr_over.qvx            audio:50:51  video,6 audio,50
EOF

# The output may not be one of the inputs (refused by the input checks); a
# folder that cannot be written names the output.
cp "$S/h263_v8.qvx" self.qvx
run -d0 self.qvx "$S/amrnb_v8.qvx" self.qvx
expect_rc 1 "-d0 onto its input"
expect_contains "$ERR" "): Output file self.qvx is the same file as input file self.qvx" "-d0 onto its input"
expect_same_file self.qvx "$S/h263_v8.qvx" "-d0 onto its input leaves it"
run -d0 "$S/h263_v8.qvx" "$S/amrnb_v8.qvx" no/such/folder/out.3gp
expect_rc 255 "-d0 into a missing folder"
expect_contains "$ERR" "no/such/folder/out.3gp" "-d0 into a missing folder"

finish
