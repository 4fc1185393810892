#!/usr/bin/env python3
"""Cuts a proprietary video file (versions 7 and 8) inside one of its packets.

Takes the last frame that holds two packets or more and cuts the file inside
its last packet: in the payload, or with --header inside the packet header.
Writes beside the cut file the file a reader of the cut one should have
seen: the same frames, the cut frame holding only its whole packets and
being the last. Prints the cut frame's number, the cut packet's number and
the bytes the read that fails needs (the packet header's 16, or the
payload's size).

Usage: cut_video.py IN CUT WHOLE [--header]
"""
import struct
import sys

FRAME_HEADER = 12   # FrameSize, PacketCount, FramePad
PACKET_HEADER = 16  # PacketSize, arrival offset, RTP header word, RTP timestamp


def frames(data):
    """(number, offset, size, packet offsets and sizes) of every frame."""
    first, _, _, count = struct.unpack_from("<4I", data, 8)
    pos = first
    for number in range(1, count + 1):
        size, packets, _ = struct.unpack_from("<3I", data, pos)
        at, layout = pos + FRAME_HEADER, []
        for _ in range(packets):
            packet_size = struct.unpack_from("<I", data, at)[0]
            layout.append((at, packet_size))
            at += packet_size
        yield number, pos, size, layout
        pos += size


def main():
    source, cut_name, whole_name = sys.argv[1:4]
    in_header = "--header" in sys.argv[4:]
    data = open(source, "rb").read()
    version = struct.unpack_from("<I", data, 12)[0]
    if version not in (1, 7, 8):
        sys.exit("cut_video.py: version %d not handled" % version)
    number, pos, _, layout = [f for f in frames(data) if len(f[3]) >= 2][-1]
    at, packet_size = layout[-1]
    if in_header:
        cut, needs = at + PACKET_HEADER // 2, PACKET_HEADER
    else:
        cut, needs = at + PACKET_HEADER + (packet_size - PACKET_HEADER) // 2, packet_size - PACKET_HEADER
    open(cut_name, "wb").write(data[:cut])

    whole = bytearray(data[:at])
    struct.pack_into("<I", whole, 20, number)                  # nFrames
    struct.pack_into("<2I", whole, pos, at - pos, len(layout) - 1)  # FrameSize, PacketCount
    struct.pack_into("<I", whole, pos + 8, 0)                 # FramePad
    open(whole_name, "wb").write(whole)
    print(number, len(layout), needs)


main()
