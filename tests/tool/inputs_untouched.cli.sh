#!/usr/bin/env bash
# No action modifies a file it reads: every input is hashed before and after
# every action on it, those that succeed, those that fail on damaged input,
# and those refused because an output names the input.
source "$QVX_CLI_LIB"
cp "$QVX_TEST_DATA"/proprietary/*.qvx "$QVX_TEST_DATA"/audio/*.qvx "$QVX_TEST_DATA"/box/h263_amrnb.3gp .
chmod u+w ./*
# A damaged file of each kind: headers whole, frames cut short.
head -c 3000 h263_v8.qvx >cut_h263_v8.qvx
head -c 1000 amrnb_v8.qvx >cut_amrnb_v8.qvx
mkdir out
sha256sum ./*.qvx ./*.3gp >before.sha

for f in ./*.qvx; do
  for action in -i -is -iv; do
    run $action "$f"
    run $action "$f" out/dump.txt
    run $action "$f" "$f"
  done
  for action in -r -rd; do
    run $action "$f" out/rip
  done
  run -d2 "$f" out/pcm
  run -d2 -owav "$f" out/wav
  run -d2 "$f" "$f"
  for v in 0 7 8 9 10; do
    run -d3 -v$v "$f" out/converted
  done
  run -d3 -v10 "$f" "$f"
done
run -d0 h263_v8.qvx amrnb_v8.qvx out/clip.3gp
run -d0 h263_v8.qvx amrnb_v8.qvx h263_v8.qvx
run -d1 out/clip.vid out/clip.aud h263_amrnb.3gp
run -d1 h263_amrnb.3gp out/clip.aud h263_amrnb.3gp

sha256sum -c --quiet before.sha >check.txt 2>&1 && pass || { fail "an input changed"; cat check.txt >&2; }
finish
