#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// A reader over bytes that cannot run past its end: every read checks what
// remains first, and a failed read throws a SimpleException naming what was
// being read. sub(n) hands out a child limited to n bytes, so a nested record
// can never read into its sibling.
class ReadCursor {
public:
    ReadCursor() = default;
    explicit ReadCursor(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    size_t size() const { return m_bytes.size(); }
    size_t position() const { return m_pos; }
    size_t remaining() const { return m_bytes.size() - m_pos; }
    bool empty() const { return remaining() == 0; }
    const uint8_t* current() const { return m_bytes.data() + m_pos; }

    uint8_t u8(const char* what = "byte");
    uint16_t be16(const char* what = "16-bit field");
    uint32_t be24(const char* what = "24-bit field");
    uint32_t be32(const char* what = "32-bit field");
    uint64_t be64(const char* what = "64-bit field");
    uint16_t le16(const char* what = "16-bit field");
    uint32_t le32(const char* what = "32-bit field");
    std::string fourcc(const char* what = "four-character code");
    std::span<const uint8_t> bytes(size_t n, const char* what = "bytes");
    void skip(size_t n, const char* what = "bytes");
    ReadCursor sub(size_t n, const char* what = "record");
    void seek(size_t pos, const char* what = "position");

    // For bytes that are all a file holds of what should follow: a read
    // past them is then the file's short read, reported as a read of the
    // file reports it ("Unable to read N bytes from file", N what the read
    // needed), and a skip or seek past them stops at their end, as a seek
    // past the end of a file does.
    void MarkFileEnd() { m_fileEnd = true; }

    // Fails as a read of n bytes would, without moving.
    void need(size_t n, const char* what = "bytes") const;

    // True when `count` entries of `entrySize` bytes each fit in what remains;
    // a division, so a hostile count cannot overflow the test.
    bool fits(uint64_t count, size_t entrySize) const { return entrySize == 0 || count <= remaining() / entrySize; }

private:
    const uint8_t* take(size_t n, const char* what);

    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    bool m_fileEnd = false;
};
