#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "media/video/RtpPayloadChunk.h"

// RTP payloads of one 3GP H.264 sample (length-prefixed NAL units): single NAL
// unit packets up to 1400 bytes, FU-A fragments of 1398 data bytes beyond.
struct H264PacketisedSample {
    std::vector<RtpPayloadChunk> packets;
    bool isIFrame = false;  // the sample holds an IDR slice
};

// The sample is checked whole first: a length field running past its end is
// refused, empty NAL units are skipped. The first IDR slice, when no sequence
// parameter set precedes it in the sample, gets the parameter sets of `dci`
// in front of it.
[[nodiscard]] H264PacketisedSample PacketiseH264Sample(std::span<const uint8_t> sample, uint32_t lengthSize,
                                                       std::span<const uint8_t> dci);

// The parameter sets of a stored decoder configuration: the runs behind each
// 00 00 00 01 start code; the last ends at four zero bytes or the end.
[[nodiscard]] std::vector<std::span<const uint8_t>> SplitH264ParameterSets(std::span<const uint8_t> dci);
