#!/bin/bash
# Makes the 3GP files the -d1 conversion tests run on, as ffmpeg writes them.
# Needs Debian's ffmpeg, python3, a C compiler and the AMR codec libraries
# (opencore-amrnb, vo-amrwbenc): Debian's ffmpeg has no AMR encoder, so a few
# lines of C encode a tone into AMR storage files and ffmpeg only muxes them.
# ffmpeg stores one AMR frame per sample; a small rewrite of the sound track's
# tables then joins several frames into one sample, as other muxers do.
set -euo pipefail
cd "$(dirname "$0")"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
FF=(ffmpeg -hide_banner -loglevel error -y -fflags +bitexact -flags:v +bitexact)

cc -O1 -o "$TMP/amrenc" ../amrenc.c $(pkg-config --cflags --libs opencore-amrnb vo-amrwbenc) -lm
"$TMP/amrenc" nb 50 "$TMP/nb.amr"
"$TMP/amrenc" wb 50 "$TMP/wb.amr" 2
"$TMP/amrenc" nb 60 "$TMP/nb_dtx.amr" 7 dtx

# join.py FILE N: N AMR frames per sample in the file's sound track. The
# movie box must follow the media data, whose offsets then do not move.
cat >"$TMP/join.py" <<'PY'
import struct, sys
CONTAINERS = {b"moov", b"trak", b"mdia", b"minf", b"stbl"}
def parse(data):
    boxes, pos = [], 0
    while pos + 8 <= len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + size]
        boxes.append([kind, parse(body) if kind in CONTAINERS else body])
        pos += size
    return boxes
def build(boxes):
    out = b""
    for kind, body in boxes:
        payload = build(body) if kind in CONTAINERS else body
        out += struct.pack(">I4s", 8 + len(payload), kind) + payload
    return out
def find(boxes, kind):
    return next(b for b in boxes if b[0] == kind)
def table(body, width):
    count = struct.unpack(">I", body[4:8])[0]
    return [struct.unpack(">%dI" % width, body[8 + 4 * width * i:8 + 4 * width * (i + 1)]) for i in range(count)]
def full(entries):
    flat = [v for e in entries for v in e]
    return struct.pack(">II%dI" % len(flat), 0, len(entries), *flat)
path, n = sys.argv[1], int(sys.argv[2])
top = parse(open(path, "rb").read())
for trak in (b for b in find(top, b"moov")[1] if b[0] == b"trak"):
    minf = find(find(trak[1], b"mdia")[1], b"minf")[1]
    if not any(b[0] == b"smhd" for b in minf):
        continue
    stbl = find(minf, b"stbl")[1]
    stsz, stsc, stts, stco = (find(stbl, k) for k in (b"stsz", b"stsc", b"stts", b"stco"))
    same, count = struct.unpack(">II", stsz[1][4:12])
    sizes = [same] * count if same else list(struct.unpack(">%dI" % count, stsz[1][12:]))
    deltas = [d for c, d in table(stts[1], 2) for _ in range(c)]
    chunks, runs = len(table(stco[1], 1)), table(stsc[1], 3)
    per_chunk = []
    for i in range(chunks):
        per_chunk.append(next(r for r in reversed(runs) if r[0] <= i + 1)[1])
    new_sizes, new_deltas, new_per_chunk, s = [], [], [], 0
    for count in per_chunk:
        groups = 0
        for g in range(0, count, n):
            k = min(n, count - g)
            new_sizes.append(sum(sizes[s:s + k]))
            new_deltas.append(sum(deltas[s:s + k]))
            s, groups = s + k, groups + 1
        new_per_chunk.append(groups)
    stsz[1] = struct.pack(">III%dI" % len(new_sizes), 0, 0, len(new_sizes), *new_sizes)
    stsc[1] = full([(i + 1, c, 1) for i, c in enumerate(new_per_chunk)])
    stts[1] = full([(1, d) for d in new_deltas])
open(path, "wb").write(build(top))
PY

QCIF=(-f lavfi -i testsrc=size=176x144:rate=5:duration=1)
CIF=(-f lavfi -i testsrc=size=352x288:rate=5:duration=1)
TINY=(-f lavfi -i testsrc=size=32x32:rate=10:duration=1)
X264=(-pix_fmt yuv420p -c:v libx264 -x264-params threads=1)

# H.263 QCIF, movie box after the media data; also the demo's sample.
"${FF[@]}" "${QCIF[@]}" -i "$TMP/nb.amr" -c:v h263 -g 3 -c:a copy h263_qcif_amrnb.3gp
# H.263 CIF (frames above one packet), movie box first, with RTP hint tracks.
"${FF[@]}" "${CIF[@]}" -i "$TMP/nb.amr" -c:v h263 -g 3 -c:a copy -movflags rtphint+faststart h263_cif_hint_faststart.3gp
# MPEG-4 visual with VOS and VOL repeated in every key frame; two AMR-NB
# frames a sample, with silence (SID and no-data frames) in the middle.
"${FF[@]}" "${TINY[@]}" -i "$TMP/nb_dtx.amr" -c:v mpeg4 -g 4 -bsf:v dump_extra=freq=keyframe -c:a copy mpeg4_vol_amrnb2.3gp
python3 "$TMP/join.py" mpeg4_vol_amrnb2.3gp 2
# H.264 baseline; the sound starts 0.3 s late (an empty edit).
"${FF[@]}" "${TINY[@]}" -itsoffset 0.3 -i "$TMP/wb.amr" "${X264[@]}" -profile:v baseline -g 5 -c:a copy avc_baseline_amrwb_delay.3gp
# The same H.264 stream with its parameter sets repeated in each key frame's
# sample, as many cameras and streaming encoders store it; no sound.
"${FF[@]}" "${TINY[@]}" -pix_fmt yuv420p -c:v libx264 -x264-params threads=1:repeat-headers=1 -profile:v baseline -g 5 \
  avc_baseline_repeat_headers.3gp
# H.264 High with B-frames (ctts, an edit with a media time), starting 0.2 s late; no sound.
"${FF[@]}" -itsoffset 0.2 "${TINY[@]}" -fps_mode passthrough "${X264[@]}" -profile:v high -bf 2 -g 5 avc_high_bframes_delay.3gp
# H.263 that RFC 2190 cannot carry, each picture a sample, no sound. The 3GP
# muxer takes no stream of the h263p encoder, but the raw H.263 reader hands
# one on as plain H.263: three version 2 pictures (PLUSPTYPE, a custom 32x32
# format), and the slice-structured CIF picture of ../h263/p_slices.263.
"${FF[@]}" -f lavfi -i testsrc=size=32x32:rate=5 -frames:v 3 -threads 1 -c:v h263p -qscale:v 20 -f h263 "$TMP/plus.263"
"${FF[@]}" -f h263 -framerate 5 -i "$TMP/plus.263" -c:v copy h263p_custom_32x32.3gp
"${FF[@]}" -f h263 -framerate 5 -i ../h263/p_slices.263 -c:v copy h263p_slices_cif.3gp
# 16CIF, beyond the 4CIF the analysis holds: one flat picture at the
# coarsest quantiser, which still takes the intra DC of all 5808 macroblocks.
"${FF[@]}" -f lavfi -i color=c=gray:size=1408x1152:rate=5 -frames:v 1 -threads 1 -c:v h263 -qscale:v 31 h263_16cif.3gp
# AMR-WB alone, three frames a sample.
"${FF[@]}" -i "$TMP/wb.amr" -c:a copy amrwb3_novideo.3gp
python3 "$TMP/join.py" amrwb3_novideo.3gp 3
ls -l *.3gp
