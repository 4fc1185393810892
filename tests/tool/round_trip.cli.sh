#!/usr/bin/env bash
# 3GP -> -d1 -> -d0 -> 3GP: the first generation keeps the video and AMR
# streams ffmpeg extracts from the original; from the second generation on,
# under a fixed clock, every further -d1/-d0 pass writes the same bytes.
# The first generation may differ from the second: a 3GP from elsewhere can
# hold several AMR frames in a sample (the MPEG-4 fixture holds two), which
# -d0 writes one a sample, so the sound file's frame markers change once.
# H.264 with B-frames is left out: -d1 keeps only its decode times.
source "$QVX_CLI_LIB"
C=$QVX_TEST_DATA/convert3gp

# The AMR frames ffmpeg extracts.
amr_of() { ffmpeg -nostdin -v error -i "$1" -map 0:a -c copy -f amr -; }
# same_extract WHAT A B DESCRIPTION: WHAT's output for A and B, neither empty, the same.
same_extract() {
  "$1" "$2" "${@:5}" >"$2.x" && "$1" "$3" "${@:5}" >"$3.x"
  [ -s "$2.x" ] && cmp -s "$2.x" "$3.x" && pass || fail "$4"
}

# A fixed clock for the creation times of the 3GP boxes. (A sanitizer build
# wants its runtime first; the preloaded clock comes first.)
fixed() {
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
    faketime -f '2020-02-02 12:00:00' "$QVXCONV" "$@" >/dev/null 2>"$WORK/.err"
}

# generation FROM TO SOUND: -d1 of FROM.3gp into TO.vid/TO.aud, then -d0 into TO.3gp.
generation() {
  fixed -d1 "$3" "$2.vid" "$2.aud" "$1.3gp" || fail "-d1 $1.3gp: $(cat "$WORK/.err")"
  fixed -d0 "$2.vid" "$2.aud" "$2.3gp" || fail "-d0 $2.vid: $(cat "$WORK/.err")"
}

# fixture                        video sound
for row in h263_qcif_amrnb:263:-aamrnb \
    h263_cif_hint_faststart:263:-aamrnb \
    mpeg4_vol_amrnb2:m4v:-aamrnb \
    avc_baseline_amrwb_delay:264:-aamrwb; do
  IFS=: read -r name kind sound <<<"$row"
  cp "$C/$name.3gp" "$name.g0.3gp"
  for n in 1 2 3; do generation "$name.g$((n - 1))" "$name.g$n" "$sound"; done

  same_extract ffmpeg_video "$name.g0.3gp" "$name.g1.3gp" "$name: the video after one round trip" "$kind"
  same_extract amr_of "$name.g0.3gp" "$name.g1.3gp" "$name: the AMR frames after one round trip"
  for ext in vid aud 3gp; do
    expect_same_file "$name.g2.$ext" "$name.g3.$ext" "$name: second and third generation .$ext"
  done
done

# The sound's start delay of 0.3 s lives through every generation.
for n in 1 2 3; do
  expect_contains "$("$QVXCONV" -i avc_baseline_amrwb_delay.g$n.vid)" "StartAudioNTS:            4800" \
    "sound start delay in generation $n"
done

finish
