#include "speech/AmrFraming.h"

#include <array>
#include <cstdio>

namespace {

// Speech-bit bytes per frame type, SID last (3GPP TS 26.101 and 26.201).
constexpr std::array<int32_t, 9> kNbBytes = {12, 13, 15, 17, 19, 20, 26, 31, 5};
constexpr std::array<int32_t, 10> kWbBytes = {17, 23, 32, 36, 40, 46, 50, 58, 60, 5};

uint32_t g_lastSpeechBitRate = 0;

std::span<const uint32_t> Rates(AmrBand band)
{
    if (band == AmrBand::kWide)
        return kAmrWbBitRates;
    return kAmrNbBitRates;
}

std::span<const int32_t> Bytes(AmrBand band)
{
    if (band == AmrBand::kWide)
        return kWbBytes;
    return kNbBytes;
}

}  // namespace

uint32_t AmrSidFrameType(AmrBand band) { return band == AmrBand::kWide ? 9 : 8; }

int32_t AmrSpeechBytes(AmrBand band, uint32_t frameType)
{
    if (frameType == kAmrNoDataFrameType)
        return 0;
    auto bytes = Bytes(band);
    return frameType < bytes.size() ? bytes[frameType] : -1;
}

int32_t AmrStoredFrameBytes(AmrBand band, uint32_t frameType)
{
    if (band == AmrBand::kWide && frameType == kAmrWbSpeechLostFrameType)
        return 1;
    const int32_t speech = AmrSpeechBytes(band, frameType);
    return speech < 0 ? -1 : 1 + speech;
}

uint32_t AmrFrameTypeBitRate(AmrBand band, uint32_t frameType)
{
    auto rates = Rates(band);
    return frameType < rates.size() ? rates[frameType] : 0;
}

int32_t AmrFrameTypeOfBitRate(AmrBand band, uint32_t bitRate)
{
    auto rates = Rates(band);
    for (size_t i = 0; i < rates.size(); ++i)
        if (rates[i] == bitRate)
            return static_cast<int32_t>(i);
    return -1;
}

AmrPreProcess DecoderPreProcessFrame(AmrBand band, const uint8_t* in, uint32_t inBytes, UscBitstream& out)
{
    if (inBytes < 1)
        return AmrPreProcess::kTooShort;
    const uint32_t frameType = (in[0] >> 3) & 0x0F;
    const bool quality = (in[0] & 0x04) != 0;
    out.buffer = const_cast<uint8_t*>(in + 1);
    const int32_t length = AmrSpeechBytes(band, frameType);
    if (length < 0) {
        std::printf("Invalid Frame Type in Decode Preprocess: %d\n", static_cast<int>(frameType));
        std::fflush(stdout);
        out.frametype = AmrCodecFrameType::kBadSid;
        out.nbytes = 0;
        out.bitrate = g_lastSpeechBitRate;
        return AmrPreProcess::kInvalidType;
    }
    if (inBytes - 1 < static_cast<uint32_t>(length))
        return AmrPreProcess::kTooShort;
    out.nbytes = length;
    if (frameType < AmrSidFrameType(band)) {
        out.bitrate = AmrFrameTypeBitRate(band, frameType);
        g_lastSpeechBitRate = out.bitrate;
        out.frametype = quality ? AmrCodecFrameType::kGoodSpeech : AmrCodecFrameType::kBadSpeech;
    } else if (frameType == AmrSidFrameType(band)) {
        out.bitrate = g_lastSpeechBitRate;
        out.frametype = quality ? AmrCodecFrameType::kGoodSid : AmrCodecFrameType::kBadSid;
    } else {
        out.bitrate = g_lastSpeechBitRate;
        out.frametype = AmrCodecFrameType::kNoData;
    }
    return AmrPreProcess::kOk;
}

int32_t EncoderPostProcessFrame(AmrBand band, uint8_t* out, int32_t codecBytes)
{
    uint32_t frameType = 0;
    if (codecBytes == 0) {
        // A no-data frame (possible with VAD on) is stored as its
        // table-of-contents byte alone.
        frameType = kAmrNoDataFrameType;
    } else {
        auto bytes = Bytes(band);
        size_t i = 0;
        while (i < bytes.size() && bytes[i] != codecBytes)
            ++i;
        if (i == bytes.size())
            return -1;
        frameType = static_cast<uint32_t>(i);
    }
    out[0] = static_cast<uint8_t>(frameType << 3 | 0x04);  // F = 0, FT, Q = 1
    return codecBytes + 1;
}

void ResetAmrFramingState() { g_lastSpeechBitRate = 0; }
