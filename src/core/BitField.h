#pragma once

#include <cstdint>
#include <span>

// count bits (at most 32) from startBit, most significant first. Bits past
// the end of the bytes read as 0, so a field cut off by the end of the data
// never reads beyond it.
inline uint32_t ReadBitsAt(std::span<const uint8_t> bytes, uint64_t startBit, uint32_t count)
{
    uint32_t value = 0;
    for (uint64_t bit = startBit; bit < startBit + count; ++bit) {
        const uint64_t byte = bit / 8;
        const uint32_t b = byte < bytes.size() ? (bytes[byte] >> (7 - bit % 8)) & 1u : 0u;
        value = value << 1 | b;
    }
    return value;
}
