#include "media/WriteBigEndian.h"

#include "core/BigEndianStream.h"
#include "core/SimpleException.h"

std::ostream& WriteBigEndian(std::ostream& out, uint32_t value, uint32_t size)
{
    if (size != 1 && size != 2 && size != 4)
        QVX_THROW("Invalid data size %d", static_cast<int>(size));
    return WriteBigEndianBytes(out, value, size);
}
