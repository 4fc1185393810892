#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/FileIo.h"
#include "core/RecordFields.h"

// Whole-record I/O for the little-endian records of the proprietary files,
// each described by its fields (core/RecordFields.h). A record's bytes are
// read or written in one piece; a short read or write throws with the
// record's size.
template <typename R>
void ReadRecord(std::FILE* file, R& record)
{
    uint8_t bytes[R::kSize];
    ReadExact(file, bytes, R::kSize);
    ReadFields(bytes, record);
}

template <typename R>
void WriteRecord(std::FILE* file, const R& record)
{
    uint8_t bytes[R::kSize];
    WriteFields(bytes, record);
    WriteExact(file, bytes, R::kSize);
}

// Appends the record's bytes to a block that is written in one piece later.
template <typename R>
void AppendRecord(std::vector<uint8_t>& block, const R& record)
{
    const size_t at = block.size();
    block.resize(at + R::kSize);
    WriteFields(block.data() + at, record);
}

// Zero bytes that align a header or a frame to 32-bit words (PadSize,
// FramePad): never more than four.
inline constexpr uint32_t kMaxPadBytes = 4;
// A header's or a frame's size with its padding.
constexpr uint32_t RoundUpToWord(uint32_t size) { return (size + 3) & ~3u; }
// Writes n zero bytes; more than kMaxPadBytes is refused as "<refusal>: n".
void WritePadding(std::FILE* file, uint32_t n, const char* refusal = "Invalid padding size found");

// Where a sequence of records comes from: an open file at its position, or
// a block already in memory.
struct FileRecordSource {
    std::FILE* file;
    template <typename R>
    void Read(R& record)
    {
        ReadRecord(file, record);
    }
    void Skip(uint32_t n, const char* what);
};

struct CursorRecordSource {
    ReadCursor& in;
    template <typename R>
    void Read(R& record)
    {
        // Whole or not at all, as a record read from a file.
        in.need(R::kSize, R::kName);
        ReadFields(in, record);
    }
    void Skip(uint32_t n, const char* what) { in.skip(n, what); }
};
