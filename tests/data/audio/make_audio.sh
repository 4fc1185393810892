#!/bin/bash
# Makes the small proprietary audio files (and one headerless PCM file) that
# the audio tests and the command-line tests run on. Needs Debian's ffmpeg, a
# C compiler, python3 and the codec libraries (opencore-amrnb, vo-amrwbenc,
# bcg729): ffmpeg encodes G.711, G.726 and G.723.1; Debian's ffmpeg has no
# AMR or G.729 encoder, so a few lines of C encode those. python3 wraps the
# coded frames into proprietary audio files, field by field.
set -euo pipefail
cd "$(dirname "$0")"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
FF=(ffmpeg -hide_banner -loglevel error -y -fflags +bitexact)
RAW=(-f s16le -ar 8000 -ac 1)

# 0.2 s of two partials, 8000 Hz, 16-bit mono.
"${FF[@]}" -f lavfi -i "aevalsrc=0.25*sin(2*PI*330*t)+0.08*sin(2*PI*1210*t):s=8000:d=0.2" "${RAW[@]}" speech_8k.pcm
"${FF[@]}" -f lavfi -i "aevalsrc=0.25*sin(2*PI*330*t)+0.08*sin(2*PI*2210*t):s=16000:d=0.1" -f s16le -ar 16000 -ac 1 "$TMP/speech_16k.pcm"
"${FF[@]}" "${RAW[@]}" -i speech_8k.pcm -f alaw "$TMP/speech.alaw"
"${FF[@]}" "${RAW[@]}" -i speech_8k.pcm -f mulaw "$TMP/speech.mulaw"
"${FF[@]}" "${RAW[@]}" -i speech_8k.pcm -c:a g726le -b:a 32k -f g726le "$TMP/speech.g726"
"${FF[@]}" "${RAW[@]}" -i speech_8k.pcm -c:a g723_1 -b:a 6300 -f g723_1 "$TMP/speech.g7231"

cat >"$TMP/enc.c" <<'C'
#include <stdio.h>
#include <string.h>
#include <bcg729/encoder.h>
#include <opencore-amrnb/interf_enc.h>
#include <vo-amrwbenc/enc_if.h>
/* enc nb|wb|g729 IN OUT: raw frames; AMR in storage format without the file magic. */
int main(int argc, char** argv)
{
    const char* kind = argv[1];
    int wide = strcmp(kind, "wb") == 0, g729 = strcmp(kind, "g729") == 0;
    int n = g729 ? 80 : wide ? 320 : 160;
    FILE* in = fopen(argv[2], "rb");
    FILE* out = fopen(argv[3], "wb");
    void* amr = g729 ? NULL : wide ? E_IF_init() : Encoder_Interface_init(0);
    bcg729EncoderChannelContextStruct* g = g729 ? initBcg729EncoderChannel(0) : NULL;
    short pcm[320];
    unsigned char buf[64];
    while (fread(pcm, 2, n, in) == (size_t)n) {
        int len;
        if (g729) {
            unsigned char l = 0;
            bcg729Encoder(g, pcm, buf, &l);
            len = l;
        } else {
            len = wide ? E_IF_encode(amr, 8, pcm, buf, 0) : Encoder_Interface_Encode(amr, MR122, pcm, buf, 0);
        }
        fwrite(buf, 1, len, out);
    }
    fclose(out);
    return 0;
}
C
cc -O2 -o "$TMP/enc" "$TMP/enc.c" $(pkg-config --cflags --libs opencore-amrnb vo-amrwbenc libbcg729)
"$TMP/enc" nb speech_8k.pcm "$TMP/speech.amrnb"
"$TMP/enc" wb "$TMP/speech_16k.pcm" "$TMP/speech.amrwb"
"$TMP/enc" g729 speech_8k.pcm "$TMP/speech.g729"

python3 - "$TMP" <<'PY'
import struct, sys
tmp = sys.argv[1]

def wrap(name, version, coding, rate_code, bits, coder_type, frames, ticks):
    """frames: payloads; ticks: each frame's time stamp; coder_type: one for
    every frame, or a list of each frame's."""
    coder_types = coder_type if isinstance(coder_type, list) else [coder_type] * len(frames)
    head = {8: 24, 9: 52, 10: 68}[version]
    out = bytearray(b"AUDIO   " + struct.pack("<4I", head, version, 0, len(frames)))
    out += struct.pack("<4I", 16, coding, rate_code, bits)
    if version >= 9:
        out += bytes(12)  # index information, set below
    if version >= 10:
        out += struct.pack("<I", 0) + bytes(12)  # file information
    index = []
    for n, (payload, ts, coder_type) in enumerate(zip(frames, ticks, coder_types)):
        if n % 4 == 0:
            index.append((len(out), ts, n + 1))
        size = payload_size = len(payload)
        size = payload_size + (24 if version >= 10 else 20)
        out += struct.pack("<4I2H", size, coder_type, ts, ts, n & 0xFFFF, 0)
        if version >= 10:
            out += struct.pack("<I", 0)
        out += payload
    if version >= 9:
        table = len(out)
        for entry in index:
            out += struct.pack("<3I", *entry)
        out[40:52] = struct.pack("<3I", len(index), table, 4)
    if version >= 10 and len(frames) > 0:
        out[52:56] = struct.pack("<I", (ticks[-1] - ticks[0]) * 1000 // (rate_code * 125))
    open(name, "wb").write(out)

def chunks(path, size):
    data = open(f"{tmp}/{path}", "rb").read()
    return [data[i:i + size] for i in range(0, len(data) - size + 1, size)]

def amr_frames(path, wide):
    nb = [12, 13, 15, 17, 19, 20, 26, 31, 5]
    wb = [17, 23, 32, 36, 40, 46, 50, 58, 60, 5]
    data, frames, at = open(f"{tmp}/{path}", "rb").read(), [], 0
    while at < len(data):
        ft = (data[at] >> 3) & 15
        n = 1 + (0 if ft == 15 else (wb if wide else nb)[ft])
        frames.append(data[at:at + n])
        at += n
    return frames

nb = [bytes([0x70]) + f for f in amr_frames("speech.amrnb", False)]
wb = [bytes([0x80]) + f for f in amr_frames("speech.amrwb", True)]
# AMR-NB with one frame missing after the fifth: the reader repeats a frame.
wrap("amrnb_v10.qvx", 10, 33, 64, 8, 10, nb[:5] + nb[6:], [i * 160 for i in range(5)] + [i * 160 for i in range(6, len(nb))])
wrap("amrnb_v8.qvx", 8, 33, 64, 8, 10, nb, [i * 160 for i in range(len(nb))])
wrap("amrwb_v9.qvx", 9, 51, 128, 16, 20, wb, [i * 320 for i in range(len(wb))])
wrap("g711a_v9.qvx", 9, 3, 64, 16, 3, chunks("speech.alaw", 160), [i * 160 for i in range(10)])
wrap("g711u_v10.qvx", 10, 7, 64, 16, 2, chunks("speech.mulaw", 160), [i * 160 for i in range(10)])
wrap("g726_v10.qvx", 10, 4, 64, 16, 9, chunks("speech.g726", 80), [i * 160 for i in range(10)])
g7231 = chunks("speech.g7231", 24)
wrap("g7231_v10.qvx", 10, 35, 64, 16, 0, g7231, [i * 240 for i in range(len(g7231))])
wrap("g729a_v10.qvx", 10, 12, 64, 16, 5, chunks("speech.g729", 20), [i * 160 for i in range(10)])
# Stored frames of other lengths than the 20 ms handed out: 10 ms (as RTP
# often carries G.711 and G.729A) and 40 ms.
for name, version, coding, coder_type, path, size in (("g711a_10ms_v8.qvx", 8, 3, 3, "speech.alaw", 80),
                                                      ("g729a_10ms_v8.qvx", 8, 12, 5, "speech.g729", 10),
                                                      ("g711a_40ms_v10.qvx", 10, 3, 3, "speech.alaw", 320)):
    frames = chunks(path, size)
    wrap(name, version, coding, 64, 16, coder_type, frames, [i * 1600 // len(frames) for i in range(len(frames))])
# G.711 mu-law with a frame of coder type 16 after the third, which readers pass over.
mu = chunks("speech.mulaw", 160)
wrap("g711u_skip_v9.qvx", 9, 7, 64, 16, [2] * 3 + [16] + [2] * 7, mu[:3] + [bytes(40)] + mu[3:],
     [i * 160 for i in range(4)] + [i * 160 for i in range(3, 10)])
# AMR-NB whose frame 3 is cut to 4 bytes of speech, too short for its 12.2 kbit/s frame type.
wrap("amrnb_bad3_v8.qvx", 8, 33, 64, 8, 10, nb[:2] + [nb[2][:6]] + nb[3:], [i * 160 for i in range(len(nb))])
PY
ls -l *.qvx *.pcm
