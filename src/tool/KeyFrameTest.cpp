#include "tool/KeyFrameTest.h"

#include <algorithm>
#include <array>

#include "media/MediaFormats.h"
#include "media/video/H263Payload.h"
#include "media/video/H264NalUnits.h"
#include "media/video/Mpeg4Payload.h"

namespace {

// An H.263 sample is a whole picture from its start code on. The RFC 2429
// test reads such a picture behind a payload header whose P bit stands for
// the start code's two zero bytes, so the sample is shown to it that way.
bool IsH263KeyFrame(std::span<const uint8_t> sample)
{
    if (sample.size() < 3 || sample[0] != 0 || sample[1] != 0)
        return false;
    std::array<uint8_t, 6> payload = {0x04, 0x00, 0, 0, 0, 0};  // P set, PLEN 0, PEBIT 0
    const size_t n = std::min<size_t>(sample.size(), payload.size());
    std::copy(sample.begin() + 2, sample.begin() + static_cast<std::ptrdiff_t>(n), payload.begin() + 2);
    return Rfc2429IsIFrame(static_cast<uint32_t>(n), payload.data());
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
