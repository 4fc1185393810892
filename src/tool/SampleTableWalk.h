#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <vector>

#include "box/StblBox.h"
#include "box/SttsBox.h"

// Samples of a 3GP track, chunk by chunk. stco lists each chunk's offset
// and stsc how many samples it holds (an entry applies from its first_chunk
// until the next entry's): 0 when stco has no entries.
uint32_t CountSamples(const Krvn3gp::StblBox& stbl);

// Bits per second of a track: its sample bytes * 8 over its length in ms;
// 0 for a length of 0.
double ComputeBitrate(const Krvn3gp::StblBox& stbl, uint32_t durationMs);

// The decode delta of the next sample from the stts entries: `entry` and
// `countInEntry` are the cursor, moved past that sample. 0 once the table is
// used up.
uint32_t NextSampleDelta(const std::vector<Krvn3gp::SttsBox::Entry>& entries, size_t& entry, uint32_t& countInEntry);

// Walks the samples of one track in file order, reading each into one buffer
// that grows to the largest sample. The file is read in large blocks, so
// samples that lie close together (those of a chunk, and the chunks of
// interleaved tracks) cost no seek and no read of their own. The tables are
// checked whole before the first read: every sample must have a size and lie
// inside the file, so nothing is sized or read from a table that does not
// hold together; a table that does not is refused with `corruptedMessage`.
class SampleTableWalk {
public:
    SampleTableWalk(const Krvn3gp::StblBox& stbl, std::istream& input, uint64_t fileSize,
                    std::string corruptedMessage);

    // Reads the next sample; false once every sample has been handed out.
    [[nodiscard]] bool Next();

    // The codec classes take frames by non-const pointer.
    std::span<uint8_t> Sample() { return {m_buffer.data(), m_size}; }
    uint32_t Size() const { return m_size; }
    uint64_t Position() const { return m_position; }
    // The sample's decode time in track timescale units, and its own stts delta.
    uint64_t DecodeTime() const { return m_decodeTime; }
    uint32_t Delta() const { return m_delta; }
    // Of the current sample, counted from 1.
    uint32_t ChunkNumber() const { return static_cast<uint32_t>(m_chunk); }
    size_t SttsEntry() const { return m_sttsEntry; }
    uint32_t SampleCount() const { return m_sampleCount; }

private:
    void Validate() const;
    // Moves to chunk `m_chunk` (from 0): its offset and how many samples it holds.
    void EnterChunk();
    uint32_t SizeOf(uint64_t sample) const { return m_stsz.sample_size != 0 ? m_stsz.sample_size : m_stsz.sizes[sample]; }
    [[noreturn]] void Corrupted() const;
    // Copies `size` bytes at file position `at` into the sample buffer.
    void ReadAt(uint64_t at, uint32_t size);

    const Krvn3gp::StscBox& m_stsc;
    const Krvn3gp::StszBox& m_stsz;
    const Krvn3gp::StcoBox& m_stco;
    const Krvn3gp::SttsBox& m_stts;
    std::istream& m_input;
    uint64_t m_fileSize;
    std::string m_corrupted;
    uint32_t m_sampleCount = 0;

    size_t m_chunk = 0;          // the next chunk to enter
    size_t m_stscIndex = 0;
    uint32_t m_leftInChunk = 0;  // samples of the current chunk not yet read
    uint64_t m_readPosition = 0;
    uint64_t m_sample = 0;       // samples read so far
    size_t m_sttsEntry = 0;
    uint32_t m_countInEntry = 0;
    uint64_t m_nextDecodeTime = 0;

    std::vector<uint8_t> m_buffer;
    std::vector<uint8_t> m_block;  // file bytes from m_blockStart on
    uint64_t m_blockStart = 0;
    uint32_t m_size = 0;
    uint64_t m_position = 0;
    uint64_t m_decodeTime = 0;
    uint32_t m_delta = 0;
};
