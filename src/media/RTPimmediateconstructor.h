#pragma once

#include <cstdint>

#include "media/RTPconstructor.h"

// Carries up to 14 bytes of the packet itself, typically the payload-format
// header that the media sample does not hold.
class RTPimmediateconstructor : public RTPconstructor {
public:
    static constexpr uint32_t kMaxData = 14;

    RTPimmediateconstructor() : RTPconstructor(kImmediate) {}

    // Copies n bytes into data; more than 14 do not fit the constructor.
    void SetData(const uint8_t* bytes, uint32_t n);

    void Serialise(std::vector<uint8_t>& out) const override;

    uint8_t count = 0;
    uint8_t data[kMaxData] = {};
};
