#!/usr/bin/env bash
# A conversion that fails leaves nothing under its output's name, and an
# existing file of that name as it was; one that succeeds replaces it whole.
# Nothing of the temporary it wrote to remains either.
source "$QVX_CLI_LIB"
S=$QVX_TEST_DATA/proprietary
printf 'keep me\n' >keep.expected

# attempt LIMIT ARGS...: run, with a file-size limit in KiB (a disk that
# fills partway through the output) or "unlimited".
attempt() {
  local limit=$1
  shift
  (trap '' XFSZ; ulimit -f "$limit"; exec "$QVXCONV" "$@") >"$WORK/.out" 2>"$WORK/.err"
  RC=$?
  ERR=$(cat "$WORK/.err")
}

# fails NAME LIMIT ARGS...: the conversion, run twice (to a new name, then
# over an existing file of that name), must fail both times and leave no trace.
fails() {
  local name=$1
  shift
  rm -f new.out
  attempt "$@" new.out
  expect_rc 255 "$name"
  expect_no_file new.out "$name"
  cp keep.expected keep.out
  attempt "$@" keep.out
  expect_rc 255 "$name over a file"
  expect_same_file keep.out keep.expected "$name over a file"
  local left
  left=$(ls -A | grep -v -x -e .out -e .err -e keep.expected -e keep.out -e 'cut_.*')
  [ -z "$left" ] && pass || fail "$name left $left behind"
}

# Frames missing from the end: found only once the first frames are written.
head -c 3000 "$S/h263_v8.qvx" >cut_h263_v8.qvx
fails "-d3 of a cut video file" unlimited -d3 -v10 cut_h263_v8.qvx

fails "-d3 audio to a full disk" 2 -d3 -v10 "$S/amrnb_v8.qvx"
fails "-d3 video to a full disk" 2 -d3 -v10 "$S/h263_v8.qvx"
fails "-d2 PCM to a full disk" 4 -d2 "$S/amrnb_v8.qvx"
fails "-d2 WAV to a full disk" 4 -d2 -owav "$S/amrnb_v8.qvx"

# Success over an existing file: the output replaces it, keeping its mode.
cp keep.expected done.wav
chmod 640 done.wav
run -d2 -owav "$S/amrnb_v8.qvx" done.wav
expect_rc 0 "-d2 over a file"
[ "$(stat -c %s done.wav)" = 16044 ] && pass || fail "-d2 over a file: $(stat -c %s done.wav) bytes"
[ "$(stat -c %a done.wav)" = 640 ] && pass || fail "-d2 over a file: mode $(stat -c %a done.wav)"
run -d3 -v10 "$S/tiny_h263_v8.qvx" done.wav
expect_rc 0 "-d3 over a file"
run -d3 -v8 done.wav back.qvx
expect_same_file back.qvx "$S/tiny_h263_v8.qvx" "-d3 over a file"

finish
