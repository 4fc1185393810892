#!/usr/bin/env bash
# Info dumps and raw rips of proprietary files: the rip of every codec gives
# back the elementary stream its packets were cut from, and ffmpeg decodes it;
# the refusals end with exit code 0 and leave no output behind.
source "$QVX_CLI_LIB"
S=$QVX_TEST_DATA/proprietary
EXPECTED=$(cd "$(dirname "${BASH_SOURCE[0]}")/expected/dumps" && pwd)
printf 'this text is not a proprietary file at all\n' >text

# rip SAMPLE STREAM: -r, then the stream byte for byte, then ffmpeg's verdict.
rip() {
  local sample=$1 stream=$2 ext=${2##*.}
  run -r "$S/$sample" "r_$sample"
  expect_rc 0 "-r $sample"
  [ -z "$ERR" ] && pass || fail "-r $sample: $ERR"
  expect_same_file "r_$sample.$ext" "$S/$stream" "-r $sample"
  local verdict
  verdict=$(ffmpeg -nostdin -v error -i "r_$sample.$ext" -f null - 2>&1)
  [ -z "$verdict" ] && pass || fail "ffmpeg on the rip of $sample: $verdict"
}
rip h263_v8.qvx h263.263    # RFC 2190 modes A, B and C, packets sharing a byte
rip h263p_v8.qvx h263p.263  # RFC 2429, P standing for the start code's zeros
rip mpeg4_v8.qvx mpeg4.m4v
rip h264_v8.qvx h264.264    # STAP-A parameter sets, FU-A fragments, single units

# A file cut inside a later packet of its last frame: the rip holds every
# whole packet before the cut, as the file without the cut packet gives it,
# and the error is the short read of the packet that runs past the end.
CUT="python3 $(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/cut_video.py"
while read -r sample ext <&3; do
  for where in payload --header; do
    name=${sample}_${where#--}
    read -r frame packet needs < <($CUT "$S/$sample.qvx" "$name.cut" "$name.whole" ${where#payload})
    run -r "$name.whole" "$name.expected"
    run -r "$name.cut" "$name.got"
    expect_rc 0 "-r $name"
    expect_contains "$ERR" "): Unable to read $needs bytes from file" "-r $name"
    expect_same_file "$name.got.$ext" "$name.expected.$ext" "-r $name rips every whole packet"
    # The dump shows the cut frame's packets up to the cut one as the whole
    # file's dump shows them, then stops at the cut.
    whole=$("$QVXCONV" -iv "$S/$sample.qvx" | awk -v frame="Frame $frame:" -v packet="Packet $packet:" '
      $0 == frame { in_frame = 1 } in_frame && $0 == packet { exit } { print }')
    run -iv "$name.cut"
    expect_rc 0 "-iv $name"
    expect_contains "$ERR" "): Unable to read $needs bytes from file" "-iv $name"
    expect_contains "$whole" $'Frame '"$frame"$':\n' "the whole dump of $sample"
    [ "${OUT#"$whole"}" != "$OUT" ] && pass || fail "-iv $name: the cut frame's whole packets are not dumped as in the whole file"
  done
done 3<<'SAMPLES'
h263_v8 263
h263p_v8 263
mpeg4_v8 m4v
h264_v8 264
SAMPLES

# The output name defaults to the input name.
cp "$S/mpeg4_v8.qvx" clip
run -r clip
expect_rc 0 "-r with one name"
expect_same_file clip.m4v "$S/mpeg4.m4v" "-r with one name"

# -rd: progress on standard error, statistics beside the input.
cp "$S/h263_v8.qvx" stats.qvx
run -rd stats.qvx out
expect_rc 0 "-rd"
expect_same_file out.263 "$S/h263.263" "-rd rip"
expect_contains "$ERR" $'Frame 1:\n  packet 1 payload: ' "-rd progress"
expect_contains "$ERR" $'Frame 6:\n' "-rd progress"
[ "$(wc -l <stats.qvx.csv)" = 9 ] && pass || fail "-rd: the CSV has a title, 6 rows and a summary of 2 lines"
expect_contains "$(head -1 stats.qvx.csv)" $'Index,Time,Frame Size (Bytes),Frame Size (Bits),Avg Bytes Per Sec,Avg Bits Per\tSec,I-Frame,' "-rd titles"
expect_contains "$(sed -n 2p stats.qvx.csv)" ",1,0.000000,0.000000" "-rd: the first frame is an I-frame"
expect_contains "$(sed -n 3p stats.qvx.csv)" "2,0.066667," "-rd: the second row is 1/15 s later"
expect_contains "$(sed -n 8p stats.qvx.csv)" ",,,,,,,,,Frame Rate,Peak Frame Size (Bytes)," "-rd summary"
expect_contains "$(sed -n 9p stats.qvx.csv)" ",,,,,,,,,15," "-rd summary"

# A rip never writes over its input: -r x.263 x names the H.263 input itself.
cp "$S/h263_v8.qvx" x.263
cp x.263 keep
run -r x.263 x
expect_rc 0 "-r x.263 x"
expect_contains "$ERR" "): Output file x.263 is the same file as input file x.263" "-r x.263 x"
expect_same_file x.263 keep "-r x.263 x leaves the input"

# Refusals, exit code 0 all the same.
cp "$S/tiny_h263_v8.qvx" unknown.qvx
printf 'x263' | dd of=unknown.qvx bs=1 seek=40 conv=notrunc status=none  # the codec name
run -r unknown.qvx unknown
expect_rc 0 "-r of an unknown codec"
expect_contains "$ERR" "): Unknown video file type 4" "-r of an unknown codec"
for ext in 263 m4v 264; do expect_no_file "unknown.$ext" "-r of an unknown codec"; done
run -r "$S/amrnb_v8.qvx" audio
expect_rc 0 "-r on audio"
expect_contains "$ERR" "ERR: " "-r on audio"
expect_contains "$ERR" "): Audio not supported for raw dump" "-r on audio"
expect_no_file audio.263 "-r on audio"
run -r text
expect_rc 0 "-r on text"
expect_contains "$ERR" "): Not a proprietary file (text)" "-r on text"
run -g4 -r text
expect_contains "$ERR" "Not an QVX proprietary file" "-r on text at level 4"
run -i text
expect_rc 0 "-i on text"
expect_contains "$ERR" "): Not a proprietary file (text)" "-i on text"
run -i missing
expect_contains "$ERR" "): Not a proprietary file (missing)" "-i on a missing file"

# -i goes to standard output, or to the named file.
run -i "$S/tiny_amrnb_v8.qvx"
expect_rc 0 "-i audio"
expect_same_file "$WORK/.out" "$EXPECTED/tiny_amrnb_v8.i.txt" "-i audio to standard output"
run -i "$S/tiny_amrnb_v8.qvx" dump.txt
[ -z "$OUT" ] && pass || fail "-i with a dump file still wrote to standard output"
expect_same_file dump.txt "$EXPECTED/tiny_amrnb_v8.i.txt" "-i audio to a file"
run -g4 -i "$S/tiny_h263_v8.qvx"
expect_contains "$ERR" "Writing to: Display" "-i at level 4 without a dump file"

# Every dump mode of the tiny files, line by line.
for f in tiny_h263_v8 tiny_amrnb_v8; do
  for mode in i is iv; do
    run "-$mode" "$S/$f.qvx"
    expect_rc 0 "-$mode $f"
    cmp -s "$WORK/.out" "$EXPECTED/$f.$mode.txt" && pass ||
      { fail "-$mode $f differs"; diff "$WORK/.out" "$EXPECTED/$f.$mode.txt" | head -10 >&2; }
  done
done

finish
