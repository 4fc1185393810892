#pragma once

#include <cstdint>

// The RTP header of the next packet a sample packetiser builds.
struct RtpHeaderTemplate {
    uint8_t version = 0;      // 2 bits
    uint8_t padding = 0;      // 1 bit
    uint8_t extension = 0;    // 1 bit
    uint8_t csrcCount = 0;    // 4 bits
    uint8_t marker = 0;       // 1 bit
    uint8_t payloadType = 0;  // 7 bits
    uint16_t sequenceNumber = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    uint32_t payloadSize = 0;  // payload bytes of the packet last built
};

inline constexpr uint8_t kRtpPayloadTypeH263 = 34;
inline constexpr uint8_t kRtpPayloadTypeMpeg4 = 102;
inline constexpr uint8_t kRtpPayloadTypeH264 = 103;
// Largest RTP payload the sample packetisers write.
inline constexpr uint32_t kMaxRtpPayload = 1400;

void InitRtpHeaderTemplateMPEG4(RtpHeaderTemplate& rtp);
void InitRtpHeaderTemplateH264(RtpHeaderTemplate& rtp);

// The first RTP header word, as the packet header stores it.
[[nodiscard]] uint32_t ComposeRtpHeaderWordMPEG4(const RtpHeaderTemplate& rtp);
[[nodiscard]] uint32_t ComposeRtpHeaderWordH264(const RtpHeaderTemplate& rtp);

// A sample time in seconds on the 90 kHz RTP clock, rounded to the nearest
// tick and kept to 32 bits. Truncating instead loses a tick whenever the
// product lands just below an integer, and that loss compounds with every
// round trip through a 3GP file.
[[nodiscard]] uint32_t RtpTimestampFromSeconds(double seconds);
