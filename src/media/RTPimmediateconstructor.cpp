#include "media/RTPimmediateconstructor.h"

#include <cstring>

#include "core/SimpleException.h"
#include "media/WriteBigEndian.h"

void RTPimmediateconstructor::SetData(const uint8_t* bytes, uint32_t n)
{
    if (n > kMaxData)
        QVX_THROW("Immediate constructor count %u exceeds %u bytes", n, kMaxData);
    std::memset(data, 0, sizeof data);
    if (n != 0)
        std::memcpy(data, bytes, n);
    count = static_cast<uint8_t>(n);
}

// constructorType(1) count(1) data(count) zero(14 - count)
void RTPimmediateconstructor::Serialise(std::vector<uint8_t>& out) const
{
    // count is public; a value past the array would read beyond it and make
    // the constructor longer than the 16 bytes its packet was sized with.
    if (count > kMaxData)
        QVX_THROW("Immediate constructor count %u exceeds %u bytes", unsigned{count}, kMaxData);
    RTPconstructor::Serialise(out);
    AppendBigEndian(out, count, 1);  // count
    out.insert(out.end(), data, data + count);
    out.insert(out.end(), kMaxData - count, 0);
}
