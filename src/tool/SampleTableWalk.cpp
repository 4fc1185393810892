#include "tool/SampleTableWalk.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "core/FileIo.h"
#include "core/Log.h"

namespace {

// The stsc entry that applies to chunk `chunk` (from 0), given the one that
// applied to the chunk before: at most one step a chunk.
size_t StscIndexFor(const std::vector<Krvn3gp::StscBox::Entry>& entries, size_t index, size_t chunk)
{
    if (index + 1 < entries.size() && chunk + 1 >= entries[index + 1].first_chunk)
        ++index;
    return index;
}

// Samples the chunks hold, without the 32-bit limit of the result of
// CountSamples. Chunks before the first stsc entry hold none.
uint64_t CountChunkSamples(const Krvn3gp::StscBox& stsc, size_t chunks)
{
    uint64_t total = 0;
    size_t index = 0;
    for (size_t i = 0; i < chunks && !stsc.entries.empty(); ++i) {
        index = StscIndexFor(stsc.entries, index, i);
        total += stsc.entries[index].samples_per_chunk;
    }
    return total;
}

template <typename T>
const T& RequireTable(const Krvn3gp::BoxSlot<T>& slot, const std::string& message)
{
    if (!slot)
        QVX_THROW("%s", message.c_str());
    return *slot;
}

}  // namespace

uint32_t CountSamples(const Krvn3gp::StblBox& stbl)
{
    if (!stbl.stsc || !stbl.stco)
        return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(CountChunkSamples(*stbl.stsc, stbl.stco->entries.size()), UINT32_MAX));
}

double ComputeBitrate(const Krvn3gp::StblBox& stbl, uint32_t durationMs)
{
    if (durationMs == 0 || !stbl.stsz)
        return 0.0;
    const Krvn3gp::StszBox& stsz = *stbl.stsz;
    // 64 bits: a track of more than 4 GiB of samples must not wrap.
    uint64_t bytes = 0;
    if (stsz.sample_size != 0) {
        bytes = uint64_t{stsz.sample_size} * stsz.sample_count;
    } else {
        for (uint32_t size : stsz.sizes)
            bytes += size;
    }
    return static_cast<double>(bytes) * 8.0 / durationMs * 1000.0;
}

uint32_t NextSampleDelta(const std::vector<Krvn3gp::SttsBox::Entry>& entries, size_t& entry, uint32_t& countInEntry)
{
    // An entry of no samples is stepped over, not given one.
    while (entry < entries.size() && countInEntry >= entries[entry].sample_count) {
        countInEntry = 0;
        ++entry;
    }
    if (entry >= entries.size())
        return 0;
    ++countInEntry;
    return entries[entry].sample_delta;
}

SampleTableWalk::SampleTableWalk(const Krvn3gp::StblBox& stbl, std::istream& input, uint64_t fileSize,
                                 std::string corruptedMessage)
    : m_stsc(RequireTable(stbl.stsc, corruptedMessage)),
      m_stsz(RequireTable(stbl.stsz, corruptedMessage)),
      m_stco(RequireTable(stbl.stco, corruptedMessage)),
      m_stts(RequireTable(stbl.stts, corruptedMessage)),
      m_input(input),
      m_fileSize(fileSize),
      m_corrupted(std::move(corruptedMessage))
{
    Validate();
    m_sampleCount = static_cast<uint32_t>(CountChunkSamples(m_stsc, m_stco.entries.size()));
}

void SampleTableWalk::Corrupted() const { QVX_THROW("%s", m_corrupted.c_str()); }

void SampleTableWalk::Validate() const
{
    const size_t chunks = m_stco.entries.size();
    if (chunks == 0)
        return;
    const std::vector<Krvn3gp::StscBox::Entry>& stsc = m_stsc.entries;
    if (stsc.empty() || stsc[0].first_chunk != 1) {
        QVX_DBG("stsc has no entry for the first chunk");
        Corrupted();
    }
    for (size_t i = 1; i < stsc.size(); ++i) {
        if (stsc[i].first_chunk <= stsc[i - 1].first_chunk) {
            QVX_DBG("stsc entry %zu does not start after the one before it", i + 1);
            Corrupted();
        }
    }
    const uint64_t samples = CountChunkSamples(m_stsc, chunks);
    const uint64_t sized = m_stsz.sample_size != 0 ? m_stsz.sample_count : m_stsz.sizes.size();
    if (samples > sized) {
        QVX_DBG("The chunks hold %" PRIu64 " samples, stsz gives %" PRIu64 " of them a size", samples, sized);
        Corrupted();
    }
    // Every sample inside the file; in 64 bits, so no sum can wrap.
    uint64_t sample = 0;
    size_t index = 0;
    for (size_t i = 0; i < chunks; ++i) {
        index = StscIndexFor(stsc, index, i);
        const uint32_t count = stsc[index].samples_per_chunk;
        uint64_t end = m_stco.entries[i];
        if (m_stsz.sample_size != 0) {
            end += uint64_t{m_stsz.sample_size} * count;
            sample += count;
        } else {
            for (uint32_t k = 0; k < count; ++k)
                end += m_stsz.sizes[sample++];
        }
        if (end > m_fileSize) {
            QVX_DBG("Chunk %zu ends at %" PRIu64 ", past the end of the file at %" PRIu64, i + 1, end, m_fileSize);
            Corrupted();
        }
    }
}

void SampleTableWalk::EnterChunk()
{
    m_stscIndex = StscIndexFor(m_stsc.entries, m_stscIndex, m_chunk);
    m_leftInChunk = m_stsc.entries[m_stscIndex].samples_per_chunk;
    m_readPosition = m_stco.entries[m_chunk];
    ++m_chunk;
}

void SampleTableWalk::ReadAt(uint64_t at, uint32_t size)
{
    const auto fill = [this](uint64_t from, char* to, uint64_t n) {
        m_input.clear();
        m_input.seekg(static_cast<std::streamoff>(from));
        m_input.read(to, static_cast<std::streamsize>(n));
        return m_input.good() && static_cast<uint64_t>(m_input.gcount()) == n;
    };
    if (size == 0)
        return;
    // A sample larger than a block is read on its own, the block left as it is.
    if (size > kLargeFileBuffer) {
        if (!fill(at, reinterpret_cast<char*>(m_buffer.data()), size))
            Corrupted();
        return;
    }
    if (at < m_blockStart || at - m_blockStart > m_block.size() || size > m_block.size() - (at - m_blockStart)) {
        // Validate put every sample inside the file, so the block starting
        // at it holds it whole.
        const uint64_t n = std::min<uint64_t>(kLargeFileBuffer, m_fileSize - std::min(at, m_fileSize));
        m_block.resize(kLargeFileBuffer);
        m_block.resize(fill(at, reinterpret_cast<char*>(m_block.data()), n) ? n : 0);
        m_blockStart = at;
        if (size > m_block.size())
            Corrupted();
    }
    std::memcpy(m_buffer.data(), m_block.data() + (at - m_blockStart), size);
}

bool SampleTableWalk::Next()
{
    while (m_leftInChunk == 0) {
        if (m_chunk >= m_stco.entries.size())
            return false;
        EnterChunk();
    }
    const uint32_t size = SizeOf(m_sample);
    if (m_buffer.size() < size)
        m_buffer.resize(size);
    ReadAt(m_readPosition, size);
    m_size = size;
    m_position = m_readPosition;
    m_decodeTime = m_nextDecodeTime;
    m_delta = NextSampleDelta(m_stts.entries, m_sttsEntry, m_countInEntry);
    m_nextDecodeTime += m_delta;
    m_readPosition += size;
    ++m_sample;
    --m_leftInChunk;
    return true;
}
