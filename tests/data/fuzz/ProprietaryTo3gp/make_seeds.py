#!/usr/bin/env python3
"""Makes the seeds of the -d0 libFuzzer target from the proprietary fixtures.

A seed is a video file and a sound file in one input: the video file's length
as 32 bits little-endian, the video file, then the sound file. Every video
fixture goes with the AMR sound fixture, and the smallest video file with
every sound fixture (each coding, and headerless linear PCM).
"""
import pathlib
import struct

here = pathlib.Path(__file__).resolve().parent
data = here.parent.parent
proprietary = data / "proprietary"
audio = data / "audio"

pairs = [(video, proprietary / "amrnb_v8.qvx") for video in sorted(proprietary.glob("*_v8.qvx"))
         if "amr" not in video.name]
pairs += [(proprietary / "tiny_h263_v8.qvx", sound)
          for sound in [proprietary / "tiny_amrnb_v8.qvx", *sorted(audio.glob("*.qvx")), audio / "speech_8k.pcm"]]

for old in here.glob("seed_*.bin"):
    old.unlink()
for video, sound in pairs:
    v = video.read_bytes()
    name = f"seed_{video.stem}+{sound.parent.name}_{sound.stem}.bin"
    (here / name).write_bytes(struct.pack("<I", len(v)) + v + sound.read_bytes())
    print(name)
