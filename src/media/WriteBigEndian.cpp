#include "media/WriteBigEndian.h"

#include "core/BigEndianStream.h"
#include "core/SimpleException.h"

std::ostream& WriteBigEndian(std::ostream& out, uint32_t value, uint32_t size)
{
    if (size != 1 && size != 2 && size != 4)
        QVX_THROW("Invalid data size %d", static_cast<int>(size));
    return WriteBigEndianBytes(out, value, size);
}

void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value, uint32_t size)
{
    if (size != 1 && size != 2 && size != 4)
        QVX_THROW("Invalid data size %d", static_cast<int>(size));
    for (uint32_t i = 0; i < size; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * (size - 1 - i))));
}
