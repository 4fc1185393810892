#include "media/CHintPacket.h"

#include <algorithm>

#include "media/RTPimmediateconstructor.h"
#include "media/RTPsampleconstructor.h"
#include "media/WriteBigEndian.h"

CHintPacket::~CHintPacket() { ClearConstructors(); }

uint32_t CHintPacket::GetSize() const
{
    uint32_t size = kHeaderSize + RTPconstructor::kSize * static_cast<uint32_t>(constructors.size());
    if (flags & kExtraInfoFlag)
        size += 4 + extraInfoLength;
    return size;
}

// relativeTime(4) rtpHeaderBits(2) sequenceNumber(2) flags(2) entryCount(2)
// [extraInfoLength(4) zero(extraInfoLength)] constructors(16 each)
std::ostream& CHintPacket::Write(std::ostream& out) const
{
    return WriteSerialised(out, [this](std::vector<uint8_t>& bytes) { Serialise(bytes); });
}

void CHintPacket::Serialise(std::vector<uint8_t>& out) const
{
    AppendBigEndian(out, static_cast<uint32_t>(relativeTime), 4);  // relativeTime
    AppendBigEndian(out, rtpHeaderBits, 2);                        // V P X CC M PT
    AppendBigEndian(out, sequenceNumber, 2);                       // sequenceNumber
    AppendBigEndian(out, flags, 2);                                // flags
    AppendBigEndian(out, entryCount, 2);                           // entryCount
    if (flags & kExtraInfoFlag) {
        AppendBigEndian(out, extraInfoLength, 4);  // extraInfoLength
        out.insert(out.end(), extraInfoLength, 0);
    }
    for (const auto& constructor : constructors)
        constructor->Serialise(out);
}

void CHintPacket::ClearConstructors()
{
    constructors.clear();
    relativeTime = 0;
    rtpHeaderBits = 0;
    sequenceNumber = 0;
    flags = 0;
    entryCount = 0;
    extraInfoLength = 0;
}

RTPimmediateconstructor& CHintPacket::AddImmediate(const uint8_t* bytes, uint32_t n)
{
    auto constructor = std::make_unique<RTPimmediateconstructor>();
    constructor->SetData(bytes, n);
    RTPimmediateconstructor& added = *constructor;
    constructors.push_back(std::move(constructor));
    entryCount = static_cast<uint16_t>(constructors.size());
    return added;
}

RTPsampleconstructor& CHintPacket::AddSample(uint32_t samplenumber, uint32_t sampleoffset, uint16_t length)
{
    auto constructor = std::make_unique<RTPsampleconstructor>();
    constructor->samplenumber = samplenumber;
    constructor->sampleoffset = sampleoffset;
    constructor->length = length;
    RTPsampleconstructor& added = *constructor;
    constructors.push_back(std::move(constructor));
    entryCount = static_cast<uint16_t>(constructors.size());
    return added;
}
