#include "core/ReadCursor.h"

#include "core/ByteOrder.h"
#include "core/SimpleException.h"

void ReadCursor::need(size_t n, const char* what) const
{
    if (n <= remaining())
        return;
    if (m_fileEnd)
        QVX_THROW("Unable to read %d bytes from file", static_cast<int>(n));
    QVX_THROW("Truncated data: %s needs %zu bytes, %zu left", what, n, remaining());
}

const uint8_t* ReadCursor::take(size_t n, const char* what)
{
    need(n, what);
    const uint8_t* p = current();
    m_pos += n;
    return p;
}

uint8_t ReadCursor::u8(const char* what) { return *take(1, what); }
uint16_t ReadCursor::be16(const char* what) { return LoadBe16(take(2, what)); }
uint32_t ReadCursor::be24(const char* what) { return LoadBe24(take(3, what)); }
uint32_t ReadCursor::be32(const char* what) { return LoadBe32(take(4, what)); }
uint64_t ReadCursor::be64(const char* what) { return LoadBe64(take(8, what)); }
uint16_t ReadCursor::le16(const char* what) { return LoadLe16(take(2, what)); }
uint32_t ReadCursor::le32(const char* what) { return LoadLe32(take(4, what)); }

std::string ReadCursor::fourcc(const char* what)
{
    const uint8_t* p = take(4, what);
    return std::string(reinterpret_cast<const char*>(p), 4);
}

std::span<const uint8_t> ReadCursor::bytes(size_t n, const char* what) { return {take(n, what), n}; }

void ReadCursor::skip(size_t n, const char* what)
{
    if (m_fileEnd && n > remaining())
        m_pos = size();
    else
        take(n, what);
}

ReadCursor ReadCursor::sub(size_t n, const char* what) { return ReadCursor(bytes(n, what)); }

void ReadCursor::seek(size_t pos, const char* what)
{
    if (m_fileEnd && pos > size())
        pos = size();
    if (pos > size())
        QVX_THROW("Truncated data: %s at %zu lies past the end (%zu)", what, pos, size());
    m_pos = pos;
}
