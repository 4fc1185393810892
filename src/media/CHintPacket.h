#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "media/RTPconstructor.h"

class RTPimmediateconstructor;
class RTPsampleconstructor;

// One RTP packet of a hint sample: the RTP header fields the server cannot
// derive, then the constructors that rebuild the payload.
class CHintPacket {
public:
    static constexpr uint32_t kHeaderSize = 12;
    static constexpr uint16_t kExtraInfoFlag = 4;

    CHintPacket() = default;
    CHintPacket(const CHintPacket&) = delete;
    CHintPacket& operator=(const CHintPacket&) = delete;
    virtual ~CHintPacket();

    // 12 + 16 per constructor, plus 4 + extraInfoLength with the extra-info flag.
    uint32_t GetSize() const;
    // Writes what Serialise appends.
    std::ostream& Write(std::ostream& out) const;
    virtual void Serialise(std::vector<uint8_t>& out) const;
    // Drops every constructor and sets every other member to 0.
    void ClearConstructors();

    // Append a constructor and keep entryCount equal to their number.
    RTPimmediateconstructor& AddImmediate(const uint8_t* bytes, uint32_t n);
    RTPsampleconstructor& AddSample(uint32_t samplenumber, uint32_t sampleoffset, uint16_t length);

    int32_t relativeTime = 0;
    uint16_t rtpHeaderBits = 0;
    uint16_t sequenceNumber = 0;
    uint16_t flags = 0;
    uint16_t entryCount = 0;
    uint32_t extraInfoLength = 0;
    std::vector<std::unique_ptr<RTPconstructor>> constructors;
};
