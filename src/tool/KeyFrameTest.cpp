#include "tool/KeyFrameTest.h"

#include "media/MediaFormats.h"
#include "media/video/H264NalUnits.h"
#include "media/video/Mpeg4Payload.h"

namespace {

// Bits [first, first + count) of the sample, most significant first; -1
// when the sample ends before them.
int32_t Bits(std::span<const uint8_t> sample, uint32_t first, uint32_t count)
{
    if (first + count > sample.size() * 8)
        return -1;
    int32_t value = 0;
    for (uint32_t i = first; i < first + count; ++i)
        value = value << 1 | ((sample[i / 8] >> (7 - i % 8)) & 1);
    return value;
}

// An H.263 sample is a whole picture from its start code on (ITU-T H.263
// 5.1): PSC (22 bits), TR (8), PTYPE. With the extended source format
// (PLUSPTYPE) the picture type is the first field of MPPTYPE, after UFEP and,
// when UFEP is 001, the 18 bits of OPPTYPE; otherwise PTYPE bit 9 is the
// picture coding type.
bool IsH263KeyFrame(std::span<const uint8_t> sample)
{
    constexpr uint32_t kPtype = 30;
    if (Bits(sample, 0, 22) != 0x20 || Bits(sample, kPtype, 2) != 0x2)
        return false;
    const int32_t format = Bits(sample, kPtype + 5, 3);
    if (format != 0x7)
        return Bits(sample, kPtype + 8, 1) == 0;
    const int32_t ufep = Bits(sample, kPtype + 8, 3);
    const uint32_t mpptype = kPtype + 11 + (ufep == 1 ? 18 : 0);
    return (ufep == 0 || ufep == 1) && Bits(sample, mpptype, 3) == 0;
}

bool HasIdrUnit(std::span<const uint8_t> sample, uint32_t lengthSize)
{
    if (lengthSize != 1 && lengthSize != 2 && lengthSize != 4)
        return false;
    size_t at = 0;
    while (sample.size() - at > lengthSize) {
        const uint32_t length = LoadNalLength(sample.data() + at, lengthSize);
        at += lengthSize;
        if (length == 0 || length > sample.size() - at)
            return false;
        if (NalType(sample[at]) == kNalTypeIdr)
            return true;
        at += length;
    }
    return false;
}

}  // namespace

bool IsKeyFrameSample(uint32_t codecId, std::span<const uint8_t> sample, uint32_t nalLengthSize)
{
    switch (codecId) {
    case VIDEO_CODEC_H263:
    case VIDEO_CODEC_H263_1998:
        return IsH263KeyFrame(sample);
    case VIDEO_CODEC_MPEG4:
        return Mpeg4IsIFrame(sample.data(), static_cast<uint32_t>(sample.size()));
    case VIDEO_CODEC_H264:
        return HasIdrUnit(sample, nalLengthSize);
    default:
        return false;
    }
}
