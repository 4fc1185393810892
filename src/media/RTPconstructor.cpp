#include "media/RTPconstructor.h"

#include "media/WriteBigEndian.h"

std::ostream& RTPconstructor::Write(std::ostream& out) const
{
    return WriteSerialised(out, [this](std::vector<uint8_t>& bytes) { Serialise(bytes); });
}

void RTPconstructor::Serialise(std::vector<uint8_t>& out) const { AppendBigEndian(out, constructorType, 1); }
