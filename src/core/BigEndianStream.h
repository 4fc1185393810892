#pragma once

#include <cstdint>
#include <ostream>

// Writes the low `size` bytes of value (1 to 8), most significant first:
// boxes and hint samples go out big-endian whatever the host. The stream's
// state tells whether the write succeeded.
inline std::ostream& WriteBigEndianBytes(std::ostream& out, uint64_t value, uint32_t size)
{
    uint8_t bytes[8];
    for (uint32_t i = 0; i < size && i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
    return out.write(reinterpret_cast<const char*>(bytes), size < sizeof bytes ? size : sizeof bytes);
}
