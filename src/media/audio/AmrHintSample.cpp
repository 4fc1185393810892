#include "media/audio/AmrHintSample.h"

#include "core/SimpleException.h"
#include "media/CHintPacket.h"
#include "media/CHintSample.h"

namespace {

constexpr uint16_t kAmrRtpHeaderBits = 0x8061;  // version 2, payload type 97

}  // namespace

void BuildAmrHintSample(CHintSample& hint, uint8_t cmr, const uint8_t* frame, uint32_t size, uint16_t sequence,
                        uint32_t sampleNumber)
{
    if (size > 0xFFFF)
        QVX_THROW("AMR frame of %u bytes does not fit in one RTP packet", size);
    hint.Clear();
    CHintPacket& packet = hint.AddPacket();
    packet.rtpHeaderBits = kAmrRtpHeaderBits;
    packet.sequenceNumber = sequence;
    if (size == 0) {
        packet.AddImmediate(&cmr, 1);
        return;
    }
    const uint8_t header[2] = {cmr, frame[0]};  // CMR and table-of-contents bytes
    packet.AddImmediate(header, 2);
    if (size > 1)
        packet.AddSample(sampleNumber, 1, static_cast<uint16_t>(size - 1));
}
