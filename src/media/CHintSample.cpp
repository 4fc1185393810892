#include "media/CHintSample.h"

#include "media/WriteBigEndian.h"

CHintSample::~CHintSample() { Clear(); }

uint32_t CHintSample::GetSize() const
{
    uint32_t size = kHeaderSize;
    for (const auto& packet : packets)
        size += packet->GetSize();
    return size;
}

// entryCount(2) reserved(2) packets
std::ostream& CHintSample::Write(std::ostream& out) const
{
    return WriteSerialised(out, [this](std::vector<uint8_t>& bytes) { Serialise(bytes); });
}

void CHintSample::Serialise(std::vector<uint8_t>& out) const
{
    AppendBigEndian(out, entryCount, 2);  // entryCount
    AppendBigEndian(out, reserved, 2);    // reserved
    for (const auto& packet : packets)
        packet->Serialise(out);
}

void CHintSample::Clear()
{
    packets.clear();
    entryCount = 0;
    reserved = 0;
}

CHintPacket& CHintSample::AddPacket()
{
    packets.push_back(std::make_unique<CHintPacket>());
    entryCount = static_cast<uint16_t>(packets.size());
    return *packets.back();
}
