#include "media/video/RtpHeaderTemplate.h"

#include <cmath>

#include "core/Log.h"
#include "media/MediaFormats.h"
#include "media/video/PlatformRandom.h"

namespace {

void InitRtpHeaderTemplate(RtpHeaderTemplate& rtp, uint8_t payloadType)
{
    rtp = RtpHeaderTemplate{};
    rtp.version = 2;
    rtp.payloadType = payloadType;
    // The order of the draws fixes which value lands where; stored files rely on it.
    PlatformRandom& random = PlatformRandom::Instance();
    rtp.timestamp = random.Next();
    rtp.ssrc = random.Next();
    rtp.sequenceNumber = static_cast<uint16_t>(random.Next());
    rtp.payloadSize = 0;
}

uint32_t ComposeRtpHeaderWord(const RtpHeaderTemplate& rtp)
{
    const uint32_t word = uint32_t(rtp.version & 0x3) << 30 | uint32_t(rtp.padding & 0x1) << 29 |
                          uint32_t(rtp.extension & 0x1) << 28 | uint32_t(rtp.csrcCount & 0xF) << 24 |
                          uint32_t(rtp.marker & 0x1) << 23 | uint32_t(rtp.payloadType & 0x7F) << 16 |
                          rtp.sequenceNumber;
    QVX_DBG2("PktHead: 0x%x", word);
    return word;
}

}  // namespace

void InitRtpHeaderTemplateMPEG4(RtpHeaderTemplate& rtp) { InitRtpHeaderTemplate(rtp, kRtpPayloadTypeMpeg4); }
void InitRtpHeaderTemplateH264(RtpHeaderTemplate& rtp) { InitRtpHeaderTemplate(rtp, kRtpPayloadTypeH264); }

uint32_t ComposeRtpHeaderWordMPEG4(const RtpHeaderTemplate& rtp) { return ComposeRtpHeaderWord(rtp); }
uint32_t ComposeRtpHeaderWordH264(const RtpHeaderTemplate& rtp) { return ComposeRtpHeaderWord(rtp); }

uint32_t RtpTimestampFromSeconds(double seconds)
{
    const double ticks = std::floor(seconds * double(kVideoClockRate) + 0.5);
    if (!(ticks > 0.0))  // negative, zero or NaN
        return 0;
    // Keep the low 32 bits, as the RTP timestamp wraps.
    return static_cast<uint32_t>(static_cast<uint64_t>(std::fmod(ticks, 4294967296.0)));
}
