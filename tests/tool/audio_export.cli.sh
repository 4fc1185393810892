#!/usr/bin/env bash
# -d2: proprietary audio to headerless linear PCM and to WAV, and its refusals.
source "$QVX_CLI_LIB"
S=$QVX_TEST_DATA/proprietary
printf 'this text is not a proprietary file at all\n' >text

le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 24 & 255)))"; }
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }

# 50 AMR-NB frames of 160 samples each: 16000 bytes of 16-bit PCM.
run -d2 "$S/amrnb_v8.qvx" speech.pcm
expect_rc 0 "-d2 to PCM"
[ "$(stat -c %s speech.pcm)" = 16000 ] && pass || fail "-d2 PCM size $(stat -c %s speech.pcm), expected 16000"

run -d2 -owav "$S/amrnb_v8.qvx" speech.wav
expect_rc 0 "-d2 to WAV"
{ printf RIFF; le32 16036; printf WAVEfmt\ ; le32 16; le16 1; le16 1; le32 8000; le32 16000; le16 2; le16 16
  printf data; le32 16000; } >header.expected
head -c 44 speech.wav >header.got
expect_same_file header.got header.expected "-d2 WAV header"
tail -c +45 speech.wav >samples.got
expect_same_file samples.got speech.pcm "-d2 WAV samples are the PCM export's"
verdict=$(ffmpeg -nostdin -v error -i speech.wav -f null - 2>&1)
[ -z "$verdict" ] && pass || fail "ffmpeg on the WAV: $verdict"

# Stored frames of any length, with gaps or a frame passed over, report
# nothing; a file whose stored frames end before its header's count is
# exported up to the damage, with one error line counting the stored frames
# read whole. 320 bytes of PCM a 20 ms frame handed out (the AMR gap is
# filled by a repeat).
A=$QVX_TEST_DATA/audio
damaged_sound_files
while read -r sound stored total bytes; do
  run -d2 "$sound" sound.pcm
  expect_rc 0 "-d2 $sound"
  if [ "$stored" = - ]; then
    [ -z "$ERR" ] && pass || fail "-d2 $sound printed: $ERR"
  else
    expect_contains "$ERR" "): Physical count of frames: $stored.  Frames reported in audio header: $total" "-d2 $sound"
    [ "$(grep -c 'Physical count' <<<"$ERR")" = 1 ] && pass || fail "-d2 $sound: not one count line: $ERR"
  fi
  [ "$(stat -c %s sound.pcm)" = "$bytes" ] && pass || fail "-d2 $sound: $(stat -c %s sound.pcm) bytes, expected $bytes"
done <<EOF
$A/g711a_10ms_v8.qvx  -  -  3200
$A/g729a_10ms_v8.qvx  -  -  3200
$A/g711u_skip_v9.qvx  -  -  3200
$A/amrnb_v10.qvx      -  -  3200
g711_cut.qvx          3  5  1920
amr_gap_cut.qvx       7  9  2560
amr_over.qvx          50 51 16000
EOF

# A frame that does not decode is named by its place in the file, not after
# the frames of the counting pass before the export.
run -d2 "$A/amrnb_bad3_v8.qvx" bad.pcm
expect_rc 255 "-d2 with a bad AMR frame"
expect_contains "$ERR" "): Unable to decode AMR frame 3
" "-d2 with a bad AMR frame"

# An input of neither proprietary kind is taken as PCM already: nothing to do.
run -d2 text out.pcm
expect_rc 255 "-d2 on PCM"
expect_contains "$ERR" "): Input file is already a linear PCM file" "-d2 on PCM"
expect_no_file out.pcm "-d2 on PCM"

# A video file is refused by the input check.
run -d2 "$S/tiny_h263_v8.qvx" out.pcm
expect_rc 1 "-d2 on video"
expect_no_file out.pcm "-d2 on video"

# No frames: refused before the output is created.
{ printf 'AUDIO   '; le32 24; le32 8; le32 0; le32 0; le32 16; le32 33; le32 64; le32 8; } >empty.qvx
run -d2 -owav empty.qvx out.wav
expect_rc 255 "-d2 without frames"
expect_contains "$ERR" "): No audio frames found in file (empty.qvx)" "-d2 without frames"
expect_no_file out.wav "-d2 without frames"

# An output that cannot be created is reported in the words of its kind.
while read -r switch message <&3; do
  run -d2 $switch "$S/amrnb_v8.qvx" no_such_folder/out
  expect_rc 255 "-d2 $switch to a missing folder"
  expect_contains "$ERR" "): $message" "-d2 $switch to a missing folder"
done 3<<'CASES'
-otz07 Error opening destination file (no_such_folder/out)
-owav Unable to open no_such_folder/out
CASES

# A full disk shows when the output is flushed at close: that is a failure,
# not a success with a short file.
if [ -w /dev/full ]; then
  run -d2 "$S/amrnb_v8.qvx" /dev/full
  expect_rc 255 "-d2 PCM to a full disk"
  expect_contains "$ERR" "): Error writing audio to destination file (/dev/full)" "-d2 PCM to a full disk"
  run -d2 -owav "$S/amrnb_v8.qvx" /dev/full
  expect_rc 255 "-d2 WAV to a full disk"
  expect_contains "$ERR" "): Unable to write " "-d2 WAV to a full disk"
fi

finish
