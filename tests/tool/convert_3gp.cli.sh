#!/usr/bin/env bash
# -d1 on 3GP files as ffmpeg writes them (tests/data/convert3gp), judged by
# readers other than the converter: ffmpeg's own extracts of the video and
# AMR streams, ffprobe's packet list, and the -i/-is/-iv dumps for the
# fields of the proprietary files.
source "$QVX_CLI_LIB"
C=$QVX_TEST_DATA/convert3gp

# The AMR frames ffmpeg extracts from a 3GP's sound track, without the magic.
ffmpeg_amr() { ffmpeg -nostdin -v error -i "$1" -map 0:a -c copy -f amr - | tail -c "+$2"; }
# The frames of a proprietary AMR file, without their CMR bytes, from -iv.
our_amr() {
  "$QVXCONV" -iv "$1" | awk '/^Frame [0-9]+:/ { first = 1 }
    /^[0-9A-F][0-9A-F][0-9A-F][0-9A-F]: / { for (i = 2; i <= NF; i++) { if (first) first = 0; else printf "%s", $i } }' | xxd -r -p
}
# One line per audio frame from -iv: TimeStamp SeqNo m CMR.
amr_frame_fields() {
  "$QVXCONV" -iv "$1" | awk '/TimeStamp:/ { t = $2 } /SeqNo:/ { s = $2 } / m:/ { m = $2 }
    /^0000: / { print t, s, m, $2 }'
}

# check_packets FILE LIMIT HEADER: every payload within LIMIT bytes (the
# packet record's size less its HEADER bytes), sequence numbers consecutive,
# the marker on the last packet of each frame and only there. Prints
# "frame RTP-time" per frame, or "BAD ..." lines.
check_packets() {
  "$QVXCONV" -is "$1" 2>/dev/null | awk -v limit="$2" -v header="$3" '
    function hex(text,    i, v) {
      for (i = 1; i <= length(text); i++) v = v * 16 + index("0123456789ABCDEF", substr(text, i, 1)) - 1
      return v
    }
    function packet(no, size, hdr, ts,    word, seq, marker) {
      word = hex(hdr); seq = word % 65536; marker = int(word / 8388608) % 2
      if (size - header > limit) print "BAD payload", size - header, "in frame", frame
      if (have && seq != (last + 1) % 65536) print "BAD sequence", seq, "after", last
      if (marker != (no == count)) print "BAD marker on packet", no, "of", count, "in frame", frame
      have = 1; last = seq
    }
    /^Frame#/ { on = 1; next }
    !on { next }
    /^Index table:/ { exit }
    NF >= 10 && $1 ~ /^[0-9]+$/ { frame = $1; count = $3; print "frame", $9; packet($5, $6, $8, $9); next }
    NF == 6 && $1 ~ /^[0-9]+$/ && $4 ~ /^[0-9A-F]+$/ { packet($1, $2, $4, $5) }'
}
# The RTP times ffprobe's decode times give, relative to the first frame.
expected_times() {
  local tb
  tb=$(ffprobe -v error -select_streams v -show_entries stream=time_base -of csv=p=0 "$1")
  ffprobe -v error -select_streams v -show_entries packet=dts -of csv=p=0 "$1" |
    awk -v den="${tb#*/}" 'NR == 1 { first = $1 } { printf "frame %d\n", int(($1 - first) * 90000 / den + 0.5) }'
}
relative_times() { awk '$1 == "frame" { if (!n++) first = $2; print "frame", $2 - first }'; }
# Frame numbers (from 1) of the sync samples, and of the index entries.
sync_frames() { ffprobe -v error -select_streams v -show_entries packet=flags -of csv=p=0 "$1" | awk '/K/ { print NR }'; }
index_frames() { "$QVXCONV" -is "$1" 2>/dev/null | awk '/^Index table:/ { on = 1 } on && /framenum:/ { print $2 }'; }

# convert FIXTURE EXT LIMIT AMR-MAGIC CMR OPTIONS...: -d1, then the video
# against ffmpeg (EXT 263/m4v: the rip byte for byte; 264: decoded pictures),
# its packets and index, and the AMR frames against ffmpeg's.
convert() {
  local f=$1 ext=$2 limit=$3 magic=$4 cmr=$5 name=${1%.3gp}
  shift 5
  run -d1 "$@" "$name.qvx" "$name.amr" "$C/$f"
  expect_rc 0 "-d1 $f"
  if [ "$ext" != - ]; then
    run -r "$name.qvx" "$name"
    if [ "$ext" = 264 ]; then
      [ "$(decoded "$name.264")" = "$(decoded "$C/$f")" ] && pass || fail "$f: decoded pictures differ"
    else
      ffmpeg_video "$C/$f" "$ext" >"$name.ff.$ext"
      expect_same_file "$name.$ext" "$name.ff.$ext" "$f: the rip against ffmpeg's extract"
    fi
    local version header=16
    version=$("$QVXCONV" -i "$name.qvx" | sed -n 's/.*(Video Version \([0-9]*\)).*/\1/p')
    [ "$version" = 10 ] && header=20
    local packets
    packets=$(check_packets "$name.qvx" "$limit" "$header")
    [ -n "$packets" ] && ! grep -q BAD <<<"$packets" && pass || fail "$f packets: $(grep BAD <<<"$packets" | head -3)"
    [ "$(relative_times <<<"$packets")" = "$(expected_times "$C/$f")" ] && pass || fail "$f: RTP times"
    # The index of key frames exists from version 9 on.
    if [ "$version" -ge 9 ]; then
      [ "$(index_frames "$name.qvx")" = "$(sync_frames "$C/$f")" ] && pass || fail "$f: I-frame index"
    else
      expect_contains "$("$QVXCONV" -is "$name.qvx" 2>/dev/null)" "No index table." "$f: no index before version 9"
    fi
  else
    expect_no_file "$name.qvx" "$f has no video"
  fi
  if [ "$magic" != - ]; then
    ffmpeg_amr "$C/$f" "$magic" >"$name.ff.amr"
    our_amr "$name.amr" >"$name.our.amr"
    expect_same_file "$name.our.amr" "$name.ff.amr" "$f: AMR frames against ffmpeg's extract"
    [ -z "$(amr_frame_fields "$name.amr" | awk -v c="$cmr" '$4 != c')" ] && pass || fail "$f: CMR byte"
  fi
}

# fixture                       video limit AMR-magic CMR  options
convert h263_qcif_amrnb.3gp         263 1480 7  70 -atz08
convert h263_cif_hint_faststart.3gp 263 1480 7  70 -aamrnb -vv9 -va9  # hint tracks ignored; frames of 11 packets
convert mpeg4_vol_amrnb2.3gp        m4v 1400 7  70 -atz08 -vv8        # two AMR frames a sample
convert avc_baseline_amrwb_delay.3gp 264 1400 10 20 -aamrwb
convert avc_high_bframes_delay.3gp  264 1400 -  -  -vv10              # B-frames: frames in decode order
convert amrwb3_novideo.3gp          -   -    10 20 -aamrwb            # three AMR frames a sample
convert avc_baseline_repeat_headers.3gp 264 1400 - - -vv9             # parameter sets in each key frame's sample

# A key frame whose sample carries its own parameter sets is a key frame all
# the same: x264's stream with repeat-headers gets the I-frame marks and
# index entries (but for the offsets) of the same stream without them.
key_marks() {
  "$QVXCONV" -iv "$1" 2>/dev/null | awk '/is_Iframe:|frmFlags:/ { print "frame", $2 }
    /^Index table:/ { on = 1 } on && /timestamp:|framenum:/ { print }'
}
for v in 9 10; do
  run -d1 -vv$v rh$v.qvx rh$v.pcm "$C/avc_baseline_repeat_headers.3gp"
  run -d1 -vv$v -aamrwb plain$v.qvx plain$v.amr "$C/avc_baseline_amrwb_delay.3gp"
  marks=$(key_marks "plain$v.qvx")
  grep -q framenum <<<"$marks" && [ "$(key_marks "rh$v.qvx")" = "$marks" ] && pass ||
    fail "version $v: key frames of samples with their own parameter sets: $(key_marks "rh$v.qvx" | tr '\n' ' ')"
done

# The warnings of a missing track, on standard output, and no file for it.
run -d1 v.qvx s.amr "$C/avc_high_bframes_delay.3gp"
expect_contains "$OUT" "Warning: no sound traks in source file \"$C/avc_high_bframes_delay.3gp\"" "no sound"
expect_no_file s.amr "no sound"
run -d1 -aamrwb v2.qvx s2.amr "$C/amrwb3_novideo.3gp"
expect_contains "$OUT" "Warning: no video tracks in source file \"$C/amrwb3_novideo.3gp\"" "no video"

# Header fields: QCIF at 5 frames a second for 1 s; the start delays of
# empty edits on the 90 kHz clock (video) and the sound's clock.
"$QVXCONV" -i h263_qcif_amrnb.qvx >h263.txt
for field in "VideoCodecName:           s263" "FrameRate:                0x00050000" "ImageWidth:               176" \
  "ImageHeight:              144" "MediaLengthMs:            1000" "StartVideoNTS:            0"; do
  expect_contains "$(cat h263.txt)" "$field" "H.263 header"
done
expect_contains "$("$QVXCONV" -i avc_high_bframes_delay.qvx)" "StartVideoNTS:            18000" "video start delay of 0.2 s"
expect_contains "$("$QVXCONV" -i avc_baseline_amrwb_delay.qvx)" "StartAudioNTS:            4800" "sound start delay of 0.3 s"
expect_contains "$("$QVXCONV" -i mpeg4_vol_amrnb2.qvx)" "VideoCodecName:           mp4v" "MPEG-4 header"

# AMR time stamps and sequence numbers: one frame every 20 ms, also where a
# sample holds two or three frames; the index names every fourth frame.
for f in mpeg4_vol_amrnb2:160 amrwb3_novideo:320; do
  name=${f%:*} step=${f#*:}
  bad=$(amr_frame_fields "$name.amr" | awk -v step="$step" '$1 != (NR - 1) * step || $2 != NR - 1')
  [ -z "$bad" ] && pass || fail "$name: frame times or sequence numbers: $(head -2 <<<"$bad")"
done
# The marker of a frame that ends a run of no-data frames within its sample
# (not when the run ended the sample before), worked out from ffmpeg's
# samples and frames: the silence of mpeg4_vol_amrnb2.3gp has both cases.
expected_markers() {
  local sizes
  sizes=$(ffprobe -v error -select_streams a -show_entries packet=size -of csv=p=0 "$1" | tr '\n' ' ')
  ffmpeg_amr "$1" 7 | xxd -p -c1 | awk -v sizes="$sizes" '
    BEGIN { n = split(sizes, S, " "); split("12 13 15 17 19 20 26 31 5 0 0 0 0 0 0 0", L, " ") }
    { b[NR] = (index("0123456789abcdef", substr($1, 1, 1)) - 1) * 16 + index("0123456789abcdef", substr($1, 2, 1)) - 1 }
    END {
      pos = 1
      for (s = 1; s <= n; s++) {
        end = pos + S[s]; prev = 0
        while (pos < end) {
          t = int(b[pos] / 8) % 16; print (t != 15 && prev == 15) ? 1 : 0; prev = t; pos += 1 + L[t + 1]
        }
      }
    }'
}
markers=$(amr_frame_fields mpeg4_vol_amrnb2.amr | awk '{ print $3 }')
[ "$markers" = "$(expected_markers "$C/mpeg4_vol_amrnb2.3gp")" ] && grep -q 1 <<<"$markers" && pass ||
  fail "AMR markers after no-data frames: $(tr '\n' ' ' <<<"$markers")"
expect_contains "$("$QVXCONV" -is h263_qcif_amrnb.amr)" $'timestamp:                640\n  blocknum:                 5' "AMR index"

# H.263 that RFC 2190 cannot carry is refused before any output exists (not
# even a temporary one), and -u, which lifts only the frame-size check,
# changes nothing: version 2 pictures with an extended PTYPE (three that each
# parse, or a slice-structured one that does not), and a 16CIF picture,
# beyond the 4CIF the analysis holds.
# fixture                  -u message
while read -r f u message; do
  rm -f v.qvx s.amr
  [ "$u" = - ] && u=
  run -d1 $u -atz08 v.qvx s.amr "$C/$f"
  expect_rc 255 "$f $u"
  expect_contains "$ERR" "ERR: src/tool/Convert3gpToProprietary.cpp(" "$f $u"
  expect_contains "$ERR" "): $message" "$f $u"
  [ "$(grep -c . <<<"$ERR")" = 1 ] && pass || fail "$f $u: more than the one ERR line: $ERR"
  expect_no_file v.qvx "$f $u"
  expect_no_file s.amr "$f $u"
  leftovers=$(ls -A | grep -v '^\.out$\|^\.err$' | grep '^\.')
  [ -z "$leftovers" ] && pass || fail "$f $u: temporary files left behind: $leftovers"
done <<'EOF'
h263p_custom_32x32.3gp -  3gp file containing H.263 with extended picture type (PLUSPTYPE) not supported
h263p_custom_32x32.3gp -u 3gp file containing H.263 with extended picture type (PLUSPTYPE) not supported
h263p_slices_cif.3gp   -  3gp file containing H.263 with extended picture type (PLUSPTYPE) not supported
h263p_slices_cif.3gp   -u 3gp file containing H.263 with extended picture type (PLUSPTYPE) not supported
h263_16cif.3gp         -  3gp file containing H.263 of 1408x1152 not supported: the largest picture is 4CIF (704x576)
h263_16cif.3gp         -u 3gp file containing H.263 of 1408x1152 not supported: the largest picture is 4CIF (704x576)
EOF

# The default output decodes the frames to 8 kHz 16-bit PCM: 320 bytes a frame.
run -d1 v3.qvx speech.pcm "$C/h263_qcif_amrnb.3gp"
expect_rc 0 "-d1 to linear PCM"
[ "$(stat -c %s speech.pcm)" = 16000 ] && pass || fail "linear PCM: $(stat -c %s speech.pcm) bytes, expected 16000"
run -d1 -ag711u v4.qvx speech.g711 "$C/h263_qcif_amrnb.3gp"
expect_rc 0 "-d1 to G.711"
expect_contains "$("$QVXCONV" -i speech.g711)" "nFrames:" "G.711 output is an audio file"

# A wide band track is only taken by the AMR-WB output, and a narrow band
# one not by it; the refusal comes after the video file is complete, before
# a sound file exists, and an older file of that name stays as it was.
echo "older sound file" >kept.pcm
run -d1 wb.qvx kept.pcm "$C/avc_baseline_amrwb_delay.3gp"
expect_rc 255 "AMR-WB to linear PCM"
expect_contains "$ERR" "): 3gp file containing AMR-WB to linear PCM conversion not supported" "AMR-WB to linear PCM"
[ "$(cat kept.pcm)" = "older sound file" ] && pass || fail "AMR-WB to linear PCM: the older sound file was touched"
run -r wb.qvx wb
[ "$(decoded wb.264)" = "$(decoded "$C/avc_baseline_amrwb_delay.3gp")" ] && pass || fail "the video file of a failed sound half"
run -d1 -atz08 wb2.qvx nb.amr "$C/amrwb3_novideo.3gp"
expect_contains "$ERR" "): 3gp file containing AMR-WB to ZRB AMR-NB conversion not supported" "AMR-WB to AMR-NB"
run -d1 -aamrwb nb.qvx wb.amr "$C/h263_qcif_amrnb.3gp"
expect_rc 255 "AMR-NB to AMR-WB"
expect_contains "$ERR" "): 3gp file containing AMR-NB to ZRB AMR-WB conversion not supported" "AMR-NB to AMR-WB"
expect_no_file wb.amr "AMR-NB to AMR-WB"
leftovers=$(ls -A | grep -v '^\.out$\|^\.err$' | grep '^\.')
[ -z "$leftovers" ] && pass || fail "temporary files left behind: $leftovers"

finish
