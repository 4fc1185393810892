#!/bin/bash
# Makes the small 3GP files the box reader tests run on. Needs Debian's ffmpeg,
# a C compiler and the AMR codec libraries (opencore-amrnb, vo-amrwbenc):
# Debian's ffmpeg has no AMR encoder, so a few lines of C encode a short tone
# into AMR storage files and ffmpeg only muxes them.
set -euo pipefail
cd "$(dirname "$0")"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
FF=(ffmpeg -hide_banner -loglevel error -y -fflags +bitexact -flags:v +bitexact)

cc -O1 -o "$TMP/amrenc" ../amrenc.c $(pkg-config --cflags --libs opencore-amrnb vo-amrwbenc) -lm
"$TMP/amrenc" nb 10 "$TMP/nb.amr"
"$TMP/amrenc" wb 10 "$TMP/wb.amr"

SRC=(-f lavfi -i testsrc=size=128x96:rate=10:duration=0.4)
SRC32=(-f lavfi -i testsrc=size=32x32:rate=10:duration=0.4)

"${FF[@]}" "${SRC[@]}" -i "$TMP/nb.amr" -c:v h263 -c:a copy -shortest h263_amrnb.3gp
"${FF[@]}" "${SRC32[@]}" -i "$TMP/nb.amr" -c:v mpeg4 -c:a copy mpeg4_amrnb.3gp
"${FF[@]}" "${SRC32[@]}" -i "$TMP/wb.amr" -pix_fmt yuv420p -c:v libx264 -profile:v baseline -c:a copy avc_baseline_amrwb.3gp
"${FF[@]}" "${SRC32[@]}" -pix_fmt yuv420p -c:v libx264 -profile:v high avc_high.3gp
"${FF[@]}" "${SRC[@]}" -i "$TMP/nb.amr" -c:v h263 -c:a copy -movflags rtphint h263_amrnb_hint.3gp
"${FF[@]}" "${SRC32[@]}" -i "$TMP/wb.amr" -c:v mpeg4 -c:a copy -movflags +faststart mpeg4_amrwb_faststart.3gp
"${FF[@]}" "${SRC32[@]}" -c:v mpeg4 -f 3gp -movflags frag_keyframe+empty_moov fragmented.3gp
ls -l *.3gp
