#include "h263/H263BitReader.h"

#include "h263/H263Decoder.h"

uint32_t h263WindowAtEnd(const uint8_t* data, uint32_t size, uint64_t at)
{
    uint32_t word = 0;
    for (uint64_t i = at; i < at + 4; ++i)
        word = (word << 8) | (i < size ? data[i] : 0u);
    return word;
}

void h263SetData(H263DecoderState& state, const uint8_t* data, uint32_t size)
{
    state.dataStart = data;
    state.dataSize = data ? size : 0;
    state.bytePos = 0;
    state.bitIndex = 0;
}

void h263ByteAlign(H263DecoderState& state)
{
    if (state.bitIndex != 0) {
        ++state.bytePos;
        state.bitIndex = 0;
    }
}

uint32_t h263BytesLeft(const H263DecoderState& state)
{
    return state.bytePos < state.dataSize ? state.dataSize - state.bytePos : 0;
}

const uint8_t* h263FindStartCode(const H263DecoderState& state)
{
    // Fewer than 4 bytes left holds no searchable code; the unsigned
    // "left - 3" must not wrap into a search far past the data.
    uint32_t left = h263BytesLeft(state);
    if (left < 4)
        return nullptr;
    const uint8_t* p = state.dataStart + state.bytePos;
    for (uint32_t i = 0; i < left - 3; ++i) {
        if (p[i] == 0 && p[i + 1] == 0 && (p[i + 2] & 0xFC) == 0x80)
            return p + i;
    }
    return nullptr;
}

int h263SeekPictureStartCode(H263DecoderState& state)
{
    h263ByteAlign(state);
    const uint8_t* code = h263FindStartCode(state);
    if (code) {
        state.bytePos = static_cast<uint32_t>(code - state.dataStart);
        state.bitIndex = 0;
        return 1;
    }
    state.bytePos = state.dataSize >= 3 ? state.dataSize - 3 : 0;
    state.bitIndex = 0;
    return 0;
}
