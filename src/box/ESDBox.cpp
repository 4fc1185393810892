#include "box/ESDBox.h"

#include "box/BoxStream.h"
#include "core/FatalInputError.h"
#include "core/SimpleException.h"

namespace Krvn3gp {
namespace {

constexpr uint8_t kObjectTypeMpeg4Visual = 0x20;
constexpr uint32_t kMaxDescriptorLength = (1u << 28) - 1;  // four 7-bit groups
constexpr uint8_t kDecSpecificInfoTag = 5;

}  // namespace

uint32_t ESDBox::SizeOfLength(uint32_t length)
{
    if (length < (1u << 7))
        return 1;
    if (length < (1u << 14))
        return 2;
    if (length < (1u << 21))
        return 3;
    return 4;
}

void ESDBox::WriteLength(std::ostream& os, uint32_t length)
{
    if (length > kMaxDescriptorLength)
        QVX_THROW("Descriptor length %u too large for box 'esds'", length);
    for (uint32_t n = SizeOfLength(length); n > 0; --n) {
        uint8_t group = static_cast<uint8_t>((length >> (7 * (n - 1))) & 0x7F);
        WriteU8(os, n > 1 ? static_cast<uint8_t>(group | 0x80) : group);
    }
}

uint32_t ESDBox::ReadLength(BoxInput& in, const char* what)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t b = in.u8(what);
        value = value << 7 | (b & 0x7F);
        if ((b & 0x80) == 0)
            break;
    }
    return value;
}

namespace {

// objectTypeIndication, streamType byte, bufferSizeDB, two bit rates, then the DecoderSpecificInfo
uint32_t DecoderConfigLengthFor(uint32_t infoLength) { return 13 + 1 + ESDBox::SizeOfLength(infoLength) + infoLength; }

// ES_ID, flags, then the DecoderConfigDescriptor and the one-byte SLConfigDescriptor
uint32_t EsLengthFor(uint32_t infoLength)
{
    uint32_t dc = DecoderConfigLengthFor(infoLength);
    return 3 + 1 + ESDBox::SizeOfLength(dc) + dc + 1 + 1 + 1;
}

}  // namespace

void ESDBox::ComputeLengths()
{
    decSpecificInfoLength = static_cast<uint32_t>(decSpecificInfo.size());
    decSpecificInfoSize = decSpecificInfoLength;
    slConfigLength = 1;
    decoderConfigLength = DecoderConfigLengthFor(decSpecificInfoLength);
    esLength = EsLengthFor(decSpecificInfoLength);
}

void ESDBox::SetDecoderConfig(uint32_t length, const uint8_t* data)
{
    if (length > kMaxDescriptorLength - 64)
        QVX_THROW("Decoder specific information of %u bytes too large for box 'esds'", length);
    decSpecificInfo.assign(data, data + length);
    ComputeLengths();
}

uint32_t ESDBox::CalcSize() const
{
    // The lengths follow from what is held, not from what was read.
    uint32_t es = EsLengthFor(static_cast<uint32_t>(decSpecificInfo.size()));
    return 12 + 1 + SizeOfLength(es) + es;
}

// ES_Descriptor { tag 3, length, ES_ID(16), flags(8),
//   DecoderConfigDescriptor { tag 4, length, objectTypeIndication(8), streamType(8),
//     bufferSizeDB(24), maxBitrate(32), avgBitrate(32), DecoderSpecificInfo { tag 5, length, bytes } }
//   SLConfigDescriptor { tag 6, length, predefined(8) } }
// Lengths take one byte below 128 and the expandable multi-byte form above.
std::ostream& ESDBox::Write(std::ostream& os)
{
    ComputeLengths();
    FullBox::Write(os);
    WriteU8(os, ES_DescrTag);
    WriteLength(os, esLength);
    WriteBe16(os, ES_ID);
    WriteU8(os, esFlags & 0x1F);  // no optional fields follow
    WriteU8(os, DecoderConfigDescrTag);
    WriteLength(os, decoderConfigLength);
    WriteU8(os, objectTypeIndication);
    WriteU8(os, streamTypeByte);
    WriteRaw(os, bufferSizeDB, sizeof bufferSizeDB);
    WriteBe32(os, maxBitrate);
    WriteBe32(os, avgBitrate);
    WriteU8(os, DecSpecificInfoTag);
    WriteLength(os, decSpecificInfoLength);
    WriteRaw(os, decSpecificInfo.data(), decSpecificInfo.size());
    WriteU8(os, SLConfigDescrTag);
    WriteLength(os, slConfigLength);
    WriteU8(os, predefined);
    return os;
}

void ESDBox::Read(BoxInput& in)
{
    FullBox::Read(in);
    ES_DescrTag = in.u8("ES_DescrTag");
    esLength = ReadLength(in, "ES_Descriptor length");
    ES_ID = in.be16("ES_ID");
    esFlags = in.u8("ES_Descriptor flags");
    if (esFlags & 0x80)
        in.skip(2, "dependsOn_ES_ID");
    if (esFlags & 0x40)
        in.skip(in.u8("URLlength"), "URLstring");
    if (esFlags & 0x20)
        in.skip(2, "OCR_ES_Id");
    DecoderConfigDescrTag = in.u8("DecoderConfigDescrTag");
    decoderConfigLength = ReadLength(in, "DecoderConfigDescriptor length");
    objectTypeIndication = in.u8("objectTypeIndication");
    if (objectTypeIndication != kObjectTypeMpeg4Visual) {
        // Callers rely on exit code 1 and this text for a 3GP file of another video codec.
        throw FatalInputError("Bad 3GP file, only MP4 Video codec accepted in mp4v box\n");
    }
    streamTypeByte = in.u8("streamType");
    std::span<const uint8_t> buffer = in.bytes(3, "bufferSizeDB");
    std::copy(buffer.begin(), buffer.end(), bufferSizeDB);
    maxBitrate = in.be32("maxBitrate");
    avgBitrate = in.be32("avgBitrate");
    decSpecificInfo.clear();
    decSpecificInfoLength = 0;
    uint8_t tag = in.u8("descriptor tag");
    // A DecoderConfigDescriptor need not carry decoder specific information.
    if (tag == kDecSpecificInfoTag) {
        DecSpecificInfoTag = tag;
        decSpecificInfoLength = ReadLength(in, "DecoderSpecificInfo length");
        std::span<const uint8_t> info = in.bytes(decSpecificInfoLength, "DecoderSpecificInfo");
        decSpecificInfo.assign(info.begin(), info.end());
        tag = in.empty() ? SLConfigDescrTag : in.u8("SLConfigDescrTag");
    }
    decSpecificInfoSize = decSpecificInfoLength;
    SLConfigDescrTag = tag;
    if (!in.empty()) {
        slConfigLength = ReadLength(in, "SLConfigDescriptor length");
        if (!in.empty())
            predefined = in.u8("predefined");
    }
}

}  // namespace Krvn3gp
