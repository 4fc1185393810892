#!/usr/bin/env python3
"""The command-line tests' own reader of the 3GP files that -d0 writes.

Walks the boxes without the program's box library, prints a short summary of
each track (one line per fact, for the tests to compare), and checks what
must hold for every file -d0 writes:
  - every sample lies inside the media data box;
  - every sample holds data and every time-to-sample delta is above 0;
  - no duration is left at the placeholder 0xFFFFFFFF;
  - each media sample is followed at once by its hint sample;
  - the hint samples rebuild RTP packets from the media samples, with
    sequence numbers without gaps, and with --video FILE those packets are
    the ones stored in that proprietary video file (header bits, sequence
    numbers, payload).
Failures are printed as "FAIL: ..." lines and make the exit code 1.

Usage: box_walk.py FILE.3gp [--video PROPRIETARY_VIDEO]
"""
import struct
import sys

FAILURES = []


def fail(text):
    FAILURES.append(text)
    print("FAIL: " + text)


def be(data, at, n):
    return int.from_bytes(data[at:at + n], "big")


def boxes(data, start, end):
    at = start
    while at + 8 <= end:
        size, kind = be(data, at, 4), data[at + 4:at + 8].decode("latin-1")
        if size < 8 or at + size > end:
            fail(f"box '{kind}' at {at} of size {size} runs past its parent")
            return
        yield kind, at, size
        at += size


def child(data, at, size, kind, skip=8):
    for k, a, s in boxes(data, at + skip, at + size):
        if k == kind:
            return a, s
    return None


def path(data, at, size, *kinds):
    found = (at, size)
    for kind in kinds:
        skip = 16 if kind in ("dref",) else 8
        found = child(data, found[0], found[1], kind, skip) if found else None
        if kind == "stsd" and found:
            pass
    return found


def table(data, box, entry, fields):
    at, _ = box
    count = be(data, at + 12, 4)
    return [tuple(be(data, at + 16 + i * entry + o, n) for o, n in fields) for i in range(count)]


def parse_track(data, at, size):
    t = {}
    tkhd = path(data, at, size, "tkhd")
    version = data[tkhd[0] + 8]
    assert version == 0, "version 0 track headers only"
    t["id"] = be(data, tkhd[0] + 20, 4)
    t["tkhd_duration"] = be(data, tkhd[0] + 28, 4)
    t["width"] = be(data, tkhd[0] + 84, 4)
    t["height"] = be(data, tkhd[0] + 88, 4)
    mdhd = path(data, at, size, "mdia", "mdhd")
    t["timescale"], t["duration"] = be(data, mdhd[0] + 20, 4), be(data, mdhd[0] + 24, 4)
    hdlr = path(data, at, size, "mdia", "hdlr")
    t["handler"] = data[hdlr[0] + 16:hdlr[0] + 20].decode("latin-1")
    elst = path(data, at, size, "edts", "elst")
    t["elst"] = None
    if elst:
        t["elst"] = [(d, struct.unpack(">i", struct.pack(">I", m))[0])
                     for d, m, _ in table(data, elst, 12, [(0, 4), (4, 4), (8, 4)])]
    tref = path(data, at, size, "tref", "hint")
    t["ref"] = be(data, tref[0] + 8, 4) if tref else None
    stbl = path(data, at, size, "mdia", "minf", "stbl")
    stsd = child(data, stbl[0], stbl[1], "stsd")
    entry_at = stsd[0] + 16
    t["entry"] = data[entry_at + 4:entry_at + 8].decode("latin-1")
    t["entry_at"] = entry_at
    t["stts"] = table(data, child(data, *stbl, "stts"), 8, [(0, 4), (4, 4)])
    t["stsc"] = table(data, child(data, *stbl, "stsc"), 12, [(0, 4), (4, 4), (8, 4)])
    t["stco"] = [o for (o,) in table(data, child(data, *stbl, "stco"), 4, [(0, 4)])]
    stsz = child(data, *stbl, "stsz")
    fixed, count = be(data, stsz[0] + 12, 4), be(data, stsz[0] + 16, 4)
    t["stsz"] = [fixed] * count if fixed else [be(data, stsz[0] + 20 + 4 * i, 4) for i in range(count)]
    stss = child(data, *stbl, "stss")
    t["stss"] = [n for (n,) in table(data, stss, 4, [(0, 4)])] if stss else None
    if t["entry"] == "rtp ":
        t["maxpacketsize"] = be(data, entry_at + 20, 4)
        tims = child(data, entry_at, be(data, entry_at, 4), "tims", 24)
        t["tims"] = be(data, tims[0] + 8, 4) if tims else None
    elif t["entry"] in ("samr", "sawb"):
        t["samplerate"] = be(data, entry_at + 32, 2)
        damr = child(data, entry_at, be(data, entry_at, 4), "damr", 36)
        t["mode_set"] = be(data, damr[0] + 13, 2)
    else:
        t["entry_size"] = (be(data, entry_at + 32, 2), be(data, entry_at + 34, 2))
    return t


def samples(data, t):
    return [data[o:o + s] for o, s in zip(t["stco"], t["stsz"])]


def rebuild(data, hint, media):
    """The RTP packets of every hint sample: (header bits, sequence, payload)."""
    media_samples = samples(data, media)
    packets = []
    for sample in samples(data, hint):
        count, at = be(sample, 0, 2), 4
        for _ in range(count):
            bits, seq, flags, entries = (be(sample, at + 4, 2), be(sample, at + 6, 2), be(sample, at + 8, 2),
                                         be(sample, at + 10, 2))
            at += 12
            if flags & 4:
                at += be(sample, at, 4)
            payload = bytearray()
            for _ in range(entries):
                kind = sample[at]
                if kind == 1:
                    payload += sample[at + 2:at + 2 + sample[at + 1]]
                elif kind == 2:
                    length, number, offset = be(sample, at + 2, 2), be(sample, at + 4, 4), be(sample, at + 8, 4)
                    source = media_samples[number - 1]
                    if offset + length > len(source):
                        fail(f"hint constructor reads past media sample {number}")
                    payload += source[offset:offset + length]
                at += 16
            packets.append((bits, seq, bytes(payload)))
    return packets


def le(data, at):
    return struct.unpack_from("<I", data, at)[0]


def stored_video_packets(name):
    """Every packet of a proprietary video file as its hint packet sends it:
    H.264 parameter-set packets left out, and the later packets numbered on
    without a gap where they were."""
    data = open(name, "rb").read()
    version, frames, at = le(data, 12), le(data, 20), le(data, 8)
    codec = data[40:48].rstrip(b"\0")
    frame_header = {9: 16, 10: 20}.get(version, 12)
    packet_header = 20 if version >= 10 else 16
    packets, dropped = [], 0
    for _ in range(frames):
        size, count = le(data, at), le(data, at + 4)
        p = at + frame_header
        for _ in range(count):
            psize, word1 = le(data, p), le(data, p + 8)
            ext = le(data, p + 16) if version >= 10 else 0
            payload = data[p + packet_header + ext:p + psize]
            if codec == b"s264" and payload and payload[0] & 0x1F in (7, 8):
                dropped += 1
            else:
                packets.append((word1 >> 16, (word1 - dropped) & 0xFFFF, payload))
            p += psize
        at += size
    return packets


def main():
    name = sys.argv[1]
    video = sys.argv[sys.argv.index("--video") + 1] if "--video" in sys.argv else None
    data = open(name, "rb").read()
    top = {k: (a, s) for k, a, s in boxes(data, 0, len(data))}
    print("top " + " ".join(k for k, _, _ in boxes(data, 0, len(data))))
    moov, mdat = top["moov"], top.get("mdat")
    mvhd = child(data, *moov, "mvhd")
    mvhd_duration = be(data, mvhd[0] + 24, 4)
    print(f"mvhd timescale {be(data, mvhd[0] + 20, 4)} duration {mvhd_duration}")
    tracks = [parse_track(data, a, s) for k, a, s in boxes(data, moov[0] + 8, sum(moov)) if k == "trak"]
    by_id = {t["id"]: t for t in tracks}
    for d, what in [(mvhd_duration, "mvhd")] + [(t[k], f"track {t['id']} {k}") for t in tracks
                                               for k in ("tkhd_duration", "duration")]:
        if d == 0xFFFFFFFF:
            fail(f"{what} duration left at 0xFFFFFFFF")
    for t in tracks:
        print(f"track {t['id']} {t['handler']} {t['entry']} samples {len(t['stsz'])}")
        print(f"track {t['id']} tkhd duration {t['tkhd_duration']} size {t['width']:#x} {t['height']:#x}")
        print(f"track {t['id']} mdhd timescale {t['timescale']} duration {t['duration']}")
        print(f"track {t['id']} elst {t['elst']}")
        print(f"track {t['id']} stts {t['stts']}")
        print(f"track {t['id']} stss {t['stss']}")
        for key in ("ref", "maxpacketsize", "tims", "samplerate", "mode_set", "entry_size"):
            if t.get(key) is not None:
                print(f"track {t['id']} {key} {t[key]}")
        if sum(c * d for c, d in t["stts"]) != t["duration"]:
            fail(f"track {t['id']}: mdhd duration is not the sum of the stts deltas")
        if sum(c for c, _ in t["stts"]) != len(t["stsz"]) or len(t["stco"]) != len(t["stsz"]):
            fail(f"track {t['id']}: stts, stsz and stco count different samples")
        if 0 in t["stsz"] or any(d == 0 for _, d in t["stts"]):
            fail(f"track {t['id']}: a sample without data or without duration")
        for o, s in zip(t["stco"], t["stsz"]):
            if not mdat or o < mdat[0] + 8 or o + s > sum(mdat):
                fail(f"track {t['id']}: sample at {o} of {s} bytes lies outside the media data box")
                break
    for t in tracks:
        if t["entry"] != "rtp ":
            continue
        media = by_id[t["ref"]]
        if len(t["stco"]) != len(media["stco"]):
            fail(f"hint track {t['id']} has another sample count than track {media['id']}")
            continue
        for i, (o, s, h) in enumerate(zip(media["stco"], media["stsz"], t["stco"])):
            if o + s != h:
                fail(f"media sample {i + 1} of track {media['id']} is not followed at once by its hint sample")
                break
        packets = rebuild(data, t, media)
        print(f"track {t['id']} packets {len(packets)} largest {max((12 + len(p) for _, _, p in packets), default=0)}")
        seqs = [s for _, s, _ in packets]
        if any((b - a) & 0xFFFF != 1 for a, b in zip(seqs, seqs[1:])):
            fail(f"hint track {t['id']}: sequence numbers with gaps")
        if media["handler"] == "soun":
            cmrs = sorted({p[0] for _, _, p in packets})
            print(f"track {t['id']} cmr {cmrs} bits {sorted({b for b, _, _ in packets})}")
            if any(p[1:] != m for (_, _, p), m in zip(packets, samples(data, media))):
                fail(f"hint track {t['id']}: a packet is not CMR + its AMR frame")
        elif video:
            stored = stored_video_packets(video)
            if packets != stored:
                mine, theirs = packets, stored
                first = next((i for i, (a, b) in enumerate(zip(mine, theirs)) if a != b), min(len(mine), len(theirs)))
                fail(f"hint track {t['id']}: rebuilt packets differ from the stored ones from packet {first + 1} "
                     f"({len(mine)} rebuilt, {len(theirs)} stored)")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
