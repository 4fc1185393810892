#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "media/CHintPacket.h"

// One RTP hint sample (ISO/IEC 14496-12): the packets a streaming server
// sends for one media sample, in send order. Serialised big-endian.
class CHintSample {
public:
    static constexpr uint32_t kHeaderSize = 4;

    CHintSample() = default;
    CHintSample(const CHintSample&) = delete;
    CHintSample& operator=(const CHintSample&) = delete;
    virtual ~CHintSample();

    // 4 + the size of every packet; equals the bytes Write produces.
    uint32_t GetSize() const;
    // Writes what Serialise appends, in one write.
    std::ostream& Write(std::ostream& out) const;
    // Appends the sample's bytes: GetSize of them.
    virtual void Serialise(std::vector<uint8_t>& out) const;
    // Drops every packet and sets entryCount and reserved to 0.
    void Clear();

    // Appends an empty packet and keeps entryCount equal to their number.
    CHintPacket& AddPacket();

    uint16_t entryCount = 0;
    uint16_t reserved = 0;
    std::vector<std::unique_ptr<CHintPacket>> packets;
};
