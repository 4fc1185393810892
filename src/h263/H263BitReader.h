#pragma once

// The bit reader of the H.263 parser, most significant bit first. Bytes past
// the end of the data read as zero. The reads are inline: the macroblock walk
// peeks at the stream a few times per code, on every macroblock of every
// picture.

#include <cstdint>

#include "core/ByteOrder.h"
#include "h263/H263DecoderState.h"

void h263SetData(H263DecoderState& state, const uint8_t* data, uint32_t size);

// The 4 bytes of data (size bytes) from byte at, when fewer than 4 are
// left: the ones inside the data, then zeros.
uint32_t h263WindowAtEnd(const uint8_t* data, uint32_t size, uint64_t at);

// The 4 bytes of data from byte at, big-endian. Away from the end of the
// data they are loaded at once; only the last few bytes are assembled one by
// one.
inline uint32_t h263WindowAt(const uint8_t* data, uint32_t size, uint64_t at)
{
    if (size >= 4 && at <= size - 4u)
        return LoadBe32(data + at);
    return h263WindowAtEnd(data, size, at);
}

inline uint32_t h263Window(const H263DecoderState& state)
{
    return h263WindowAt(state.dataStart, state.dataSize, state.bytePos);
}

inline uint64_t h263BitOffset(const H263DecoderState& state)
{
    return static_cast<uint64_t>(state.bytePos) * 8 + state.bitIndex;
}

// True once the reader stands beyond the last bit of the data.
inline bool h263PastEnd(const H263DecoderState& state)
{
    return h263BitOffset(state) > static_cast<uint64_t>(state.dataSize) * 8;
}

// n <= 25
inline uint32_t h263ShowBits(const H263DecoderState& state, uint32_t n)
{
    if (n == 0)
        return 0;
    return (h263Window(state) << state.bitIndex) >> (32 - n);
}

// n <= 9
inline uint32_t h263ShowBitsShort(const H263DecoderState& state, uint32_t n) { return h263ShowBits(state, n); }

inline void h263FlushBits(H263DecoderState& state, uint32_t n)
{
    uint32_t bits = state.bitIndex + n;
    state.bytePos += bits >> 3;
    state.bitIndex = bits & 7;
}

// n <= 25
inline uint32_t h263GetBits(H263DecoderState& state, uint32_t n)
{
    uint32_t v = h263ShowBits(state, n);
    h263FlushBits(state, n);
    return v;
}

// n <= 9
inline uint32_t h263GetBitsShort(H263DecoderState& state, uint32_t n) { return h263GetBits(state, n); }

inline uint32_t h263GetBit(H263DecoderState& state) { return h263GetBits(state, 1); }

void h263ByteAlign(H263DecoderState& state);
uint32_t h263BytesLeft(const H263DecoderState& state);
