#include "box/BoxStream.h"

#include "core/BigEndianStream.h"

namespace Krvn3gp {

void WriteU8(std::ostream& os, uint8_t v) { os.put(static_cast<char>(v)); }

void WriteBe16(std::ostream& os, uint16_t v) { WriteBigEndianBytes(os, v, 2); }
void WriteBe24(std::ostream& os, uint32_t v) { WriteBigEndianBytes(os, v, 3); }
void WriteBe32(std::ostream& os, uint32_t v) { WriteBigEndianBytes(os, v, 4); }
void WriteBe64(std::ostream& os, uint64_t v) { WriteBigEndianBytes(os, v, 8); }

void WriteRaw(std::ostream& os, const void* data, size_t length)
{
    if (length != 0)
        os.write(static_cast<const char*>(data), static_cast<std::streamsize>(length));
}

void WriteZeros(std::ostream& os, size_t length)
{
    static const char kZeros[64] = {};
    while (length > 0) {
        size_t n = length < sizeof kZeros ? length : sizeof kZeros;
        os.write(kZeros, static_cast<std::streamsize>(n));
        length -= n;
    }
}

void WriteFourCC(std::ostream& os, const FourCC& code) { WriteRaw(os, code.data(), 4); }

int64_t TellOut(std::ostream& os)
{
    if (os.fail())
        return -1;
    return static_cast<int64_t>(os.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::out));
}

}  // namespace Krvn3gp
