#include "media/video/H263Payload.h"

#include "core/BitField.h"
#include "core/H263SourceFormat.h"
#include "core/Log.h"

namespace {

constexpr uint32_t kRfc2429HeaderSize = 2;

H263PictureSize SourceFormatOf(uint8_t headerByte1)
{
    const uint32_t src = headerByte1 >> 5;
    if (src == 7)
        QVX_ERR("Extended PTYPE is not Supported Yet SRC bits:%d", 7);
    return H263SourceFormatSize(src);
}

}  // namespace

uint32_t Rfc2190HeaderSize(uint32_t size, const uint8_t* payload)
{
    if (size == 0)
        return 4;
    const uint8_t b0 = payload[0];
    const bool f = (b0 & 0x80) != 0;
    const bool p = (b0 & 0x40) != 0;
    uint32_t h = !f ? 4 : (!p ? 8 : 12);
    if (((b0 >> 3) & 0x7) != 0)  // SBIT: the first data byte is shared with the previous packet
        h += 1;
    return h;
}

bool Rfc2190IsIFrame(uint32_t size, const uint8_t* payload)
{
    if (size == 0)
        return false;
    const uint8_t b0 = payload[0];
    const uint32_t h = (b0 & 0x80) == 0 ? 4 : ((b0 & 0x40) == 0 ? 8 : 12);
    const uint32_t sbit = (b0 >> 3) & 0x7;
    const uint64_t startBit = uint64_t(h) * 8 + sbit;
    // The start code's 22 bits and the picture coding type 38 bits after its first.
    if (startBit + 38 >= uint64_t(size) * 8)
        return false;
    static constexpr uint32_t kPictureStartCode = 0x20;  // 0000 0000 0000 0000 1000 00
    const std::span<const uint8_t> bytes(payload, size);
    if (ReadBitsAt(bytes, startBit, 22) != kPictureStartCode)
        return false;
    return ReadBitsAt(bytes, startBit + 38, 1) == 0;
}

uint32_t H263SourceFormatWidth(uint8_t headerByte1) { return SourceFormatOf(headerByte1).width; }
uint32_t H263SourceFormatHeight(uint8_t headerByte1) { return SourceFormatOf(headerByte1).height; }

uint32_t Rfc2429HeaderSize(uint32_t, const uint8_t*) { return kRfc2429HeaderSize; }

bool Rfc2429IsIFrame(uint32_t size, const uint8_t* payload)
{
    if (size < 5)
        return false;
    QVX_DBG2("data=0x%02x 0x%02x 0x%02x 0x%02x 0x%02x\n", payload[0], payload[1], payload[2], payload[3],
             payload[4]);
    if ((payload[0] & ~0x02) != 0x04 || payload[1] != 0)  // RR 0, P set, PLEN 0, PEBIT 0
        return false;
    if ((payload[2] & 0xFC) != 0x80)  // end of the picture start code
        return false;
    if ((payload[3] & 0x03) != 0x02)  // PTYPE bits 1 and 2
        return false;
    const uint8_t format = payload[4] & 0x1C;
    if (format == 0 || format == 0x18)
        return false;
    if (format < 0x1C)
        return (payload[4] & 0x02) == 0;
    // Extended PTYPE: UFEP 001 is in byte 5.
    return size >= 6 && (payload[4] & 0x03) == 0 && payload[5] >= 128;
}

uint32_t DepacketiseRfc2190(std::span<const uint8_t> payload, PayloadOutput& out, PayloadLayout* layout)
{
    return StripPayloadHeader(payload, Rfc2190HeaderSize(static_cast<uint32_t>(payload.size()), payload.data()), out,
                              layout);
}

uint32_t DepacketiseRfc2429(std::span<const uint8_t> payload, PayloadOutput& out, PayloadLayout* layout)
{
    const uint32_t size = static_cast<uint32_t>(payload.size());
    const uint32_t h = kRfc2429HeaderSize;
    RequirePayloadHeader(size, h);
    const bool p = (payload[0] & 0x04) != 0;
    const uint32_t zeros = p ? 2 : 0;
    if (p) {  // P stands for the two zero bytes that begin the start code
        out.PutByte(0);
        out.PutByte(0);
    }
    QVX_DBG2("Header Offset: %d  Adjusted payload Bytes: %d", h, size - h);
    out.Put(payload.subspan(h));
    AddImmediate(layout, 0, h);
    AddSampleBytes(layout, zeros, size - h);
    return size - h + zeros;
}
