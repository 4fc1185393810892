#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

// One constructor of an RTP hint packet (ISO/IEC 14496-12): it tells the
// server where the bytes of a part of the packet come from. Every kind is
// 16 bytes on disk.
class RTPconstructor {
public:
    static constexpr uint32_t kSize = 16;
    static constexpr uint8_t kImmediate = 1;
    static constexpr uint8_t kSample = 2;

    explicit RTPconstructor(uint8_t type) : constructorType(type) {}
    RTPconstructor(const RTPconstructor&) = delete;
    RTPconstructor& operator=(const RTPconstructor&) = delete;
    virtual ~RTPconstructor() = default;

    // Writes what Serialise appends.
    std::ostream& Write(std::ostream& out) const;
    // Appends constructorType; the derived kinds append their own fields after it.
    virtual void Serialise(std::vector<uint8_t>& out) const;

    uint8_t constructorType;
};
