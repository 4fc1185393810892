#pragma once

#include <cstdint>

#include "media/RTPconstructor.h"

// Refers to `length` bytes of media sample `samplenumber` (from 1), starting
// at `sampleoffset`, in the track the hint track references.
class RTPsampleconstructor : public RTPconstructor {
public:
    RTPsampleconstructor() : RTPconstructor(kSample) {}

    void Serialise(std::vector<uint8_t>& out) const override;

    int8_t trackrefindex = 0;
    uint16_t length = 0;
    uint32_t samplenumber = 0;
    uint32_t sampleoffset = 0;
    uint16_t bytesperblock = 1;
    uint16_t samplesperblock = 1;
};
