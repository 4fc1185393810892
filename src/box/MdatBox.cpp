#include "box/MdatBox.h"

#include <cinttypes>

#include "box/BoxStream.h"
#include "core/SimpleException.h"
#include "media/CHintSample.h"

namespace Krvn3gp {

void MdatBox::WriteHeaderBytes(std::ostream& os)
{
    WriteBe32(os, CalcSize());
    WriteFourCC(os, type);
}

std::ostream& MdatBox::WriteHeader(std::ostream& os)
{
    if (start < 0)
        QVX_THROW("Box 'mdat' cannot be rewritten: it was never written");
    os.seekp(start);
    WriteHeaderBytes(os);
    return os;
}

void MdatBox::BeginSample(std::ostream& os, std::vector<ChunkDef>& list, uint32_t length)
{
    if (length > kMaxPayload - payloadSize)
        QVX_THROW("Media data box would exceed 4 GiB: %u bytes held, sample of %u bytes", payloadSize, length);
    if (!headerWritten) {
        start = TellOut(os);
        WriteHeaderBytes(os);
        headerWritten = true;
    }
    // Samples follow one another from the header on: where this one starts
    // is counted, not asked of the stream (a seek for every sample).
    const int64_t position = start + 8 + int64_t{payloadSize};
    // Chunk offsets are 32 bits: a sample must start below 4 GiB.
    if (position > static_cast<int64_t>(UINT32_MAX))
        QVX_THROW("Sample at file position %" PRId64 " lies past 4 GiB, beyond a 32-bit chunk offset", position);
    list.emplace_back(position, length);
    payloadSize += length;
}

std::ostream& MdatBox::AddSample(std::ostream& os, std::vector<ChunkDef>& list, const uint8_t* data,
                                 uint32_t length)
{
    BeginSample(os, list, length);
    WriteRaw(os, data, length);
    return os;
}

std::ostream& MdatBox::AddHintSample(std::ostream& os, std::vector<ChunkDef>& list, CHintSample* sample)
{
    // Gathered whole first: one write a sample, not one a field.
    m_hintBytes.clear();
    sample->Serialise(m_hintBytes);
    const uint32_t length = sample->GetSize();
    if (m_hintBytes.size() != length)
        QVX_THROW("Hint sample of %zu bytes, %u expected", m_hintBytes.size(), length);
    BeginSample(os, list, length);
    WriteRaw(os, m_hintBytes.data(), length);
    return os;
}

}  // namespace Krvn3gp
