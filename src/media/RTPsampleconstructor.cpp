#include "media/RTPsampleconstructor.h"

#include "media/WriteBigEndian.h"

void RTPsampleconstructor::Serialise(std::vector<uint8_t>& out) const
{
    RTPconstructor::Serialise(out);
    AppendBigEndian(out, static_cast<uint8_t>(trackrefindex), 1);  // trackrefindex
    AppendBigEndian(out, length, 2);                                // length
    AppendBigEndian(out, samplenumber, 4);                          // samplenumber
    AppendBigEndian(out, sampleoffset, 4);                          // sampleoffset
    AppendBigEndian(out, bytesperblock, 2);                         // bytesperblock
    AppendBigEndian(out, samplesperblock, 2);                       // samplesperblock
}
