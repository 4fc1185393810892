#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

// Writes the low `size` bytes of value in network order (size 1, 2 or 4);
// hint samples and boxes go out big-endian whatever the host.
std::ostream& WriteBigEndian(std::ostream& out, uint32_t value, uint32_t size);
// The same, appended to a buffer that a whole record is gathered in.
void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value, uint32_t size);

// Writes what `serialise` appends to a buffer, in one write.
template <typename Serialise>
std::ostream& WriteSerialised(std::ostream& out, Serialise&& serialise)
{
    std::vector<uint8_t> bytes;
    serialise(bytes);
    return out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
