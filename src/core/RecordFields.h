#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include "core/ByteOrder.h"
#include "core/ReadCursor.h"

// A little-endian record described once, as a list of its fields in file
// order (the way a protocol dissector registers each field once), from which
// reading, writing and dumping all follow. A record type R has kSize, kName
// (the dump's title) and
//
//   template <class Self, class F> static constexpr void Fields(Self& r, F&& f)
//
// calling f(Field{...}, member) for each field in order; Self is R or const R.
// A member is a uint8_t, uint16_t or uint32_t, a char or uint8_t array (bytes
// as stored), ZeroBytes<N> (read past, written as zeros) or UsedBytes (an
// array of which a count field says how many bytes are in use). A record may
// have `void AfterRead()`, run once its fields are read, to bound what later
// users of a field rely on.

// How a dump line shows a field's value.
enum class FieldShow : uint8_t {
    kSigned,    // as the 32-bit platform's int
    kUnsigned,
    kHex,       // 0x, no leading zeros
    kHex4,      // 0x and at least four digits
    kHex8,      // 0x and eight digits
    kText,      // the stored bytes as text, never past the field
    kHexBlock,  // a title line, then the bytes in use, sixteen to a line
    kHidden,    // not dumped
};

struct Field {
    const char* name;
    FieldShow show = FieldShow::kSigned;
    const char* label = nullptr;  // dump label where it is not the name
    const char* note = "";        // printed after the value
    uint8_t dumpGroup = 0;        // dumped after fields of lower groups; file order within a group
    // Prints what a coded value stands for, after the value.
    void (*explain)(std::FILE* out, uint32_t value) = nullptr;
};

template <size_t N>
struct ZeroBytes {};

// bytes[0 .. used) of a fixed array; read and written whole.
template <class Bytes, class Count>
struct UsedBytes {
    Bytes& bytes;
    Count& used;
};
template <class Bytes, class Count>
UsedBytes(Bytes&, Count&) -> UsedBytes<Bytes, Count>;

namespace record_detail {

template <class T>
constexpr size_t WidthOf(const T&)
{
    return sizeof(T);
}
template <class T, size_t N>
constexpr size_t WidthOf(const T (&)[N])
{
    return N * sizeof(T);
}
template <size_t N>
constexpr size_t WidthOf(const ZeroBytes<N>&)
{
    return N;
}
template <class B, class C>
constexpr size_t WidthOf(const UsedBytes<B, C>& u)
{
    return WidthOf(u.bytes);
}

inline void ReadField(ReadCursor& in, const Field& f, uint8_t& v) { v = in.u8(f.name); }
inline void ReadField(ReadCursor& in, const Field& f, uint16_t& v) { v = in.le16(f.name); }
inline void ReadField(ReadCursor& in, const Field& f, uint32_t& v) { v = in.le32(f.name); }
template <class T, size_t N>
void ReadField(ReadCursor& in, const Field& f, T (&v)[N])
{
    static_assert(sizeof(T) == 1);
    std::memcpy(v, in.bytes(N, f.name).data(), N);
}
template <size_t N>
void ReadField(ReadCursor& in, const Field& f, ZeroBytes<N>)
{
    in.skip(N, f.name);
}
template <class B, class C>
void ReadField(ReadCursor& in, const Field& f, UsedBytes<B, C> u)
{
    ReadField(in, f, u.bytes);
}

inline uint8_t* WriteField(uint8_t* p, uint8_t v)
{
    *p = v;
    return p + 1;
}
inline uint8_t* WriteField(uint8_t* p, uint16_t v)
{
    StoreLe16(p, v);
    return p + 2;
}
inline uint8_t* WriteField(uint8_t* p, uint32_t v)
{
    StoreLe32(p, v);
    return p + 4;
}
template <class T, size_t N>
uint8_t* WriteField(uint8_t* p, const T (&v)[N])
{
    static_assert(sizeof(T) == 1);
    std::memcpy(p, v, N);
    return p + N;
}
template <size_t N>
uint8_t* WriteField(uint8_t* p, ZeroBytes<N>)
{
    std::memset(p, 0, N);
    return p + N;
}
template <class B, class C>
uint8_t* WriteField(uint8_t* p, UsedBytes<B, C> u)
{
    return WriteField(p, u.bytes);
}

void DumpLabel(std::FILE* out, const Field& f);
void DumpValue(std::FILE* out, const Field& f, uint32_t value);
void DumpText(std::FILE* out, const Field& f, const char* text, size_t n);
void DumpHexBlock(std::FILE* out, const Field& f, const uint8_t* bytes, size_t n);

inline void DumpField(std::FILE* out, const Field& f, uint32_t v) { DumpValue(out, f, v); }
template <size_t N>
void DumpField(std::FILE* out, const Field& f, const char (&v)[N])
{
    DumpText(out, f, v, N);
}
template <size_t N>
void DumpField(std::FILE* out, const Field& f, const uint8_t (&v)[N])
{
    DumpHexBlock(out, f, v, N);
}
template <size_t N>
void DumpField(std::FILE*, const Field&, ZeroBytes<N>)
{
}
template <class B, class C>
void DumpField(std::FILE* out, const Field& f, UsedBytes<B, C> u)
{
    DumpHexBlock(out, f, u.bytes, std::min<size_t>(u.used, WidthOf(u.bytes)));
}

constexpr uint8_t kDumpGroups = 3;

}  // namespace record_detail

// The bytes the fields of R take; each record checks it against its kSize.
template <class R>
constexpr size_t FieldBytes()
{
    R r{};
    size_t n = 0;
    R::Fields(r, [&](const Field&, auto&& member) { n += record_detail::WidthOf(member); });
    return n;
}

template <class R>
void ReadFields(ReadCursor& in, R& r)
{
    R::Fields(r, [&](const Field& f, auto&& member) { record_detail::ReadField(in, f, member); });
    if constexpr (requires { r.AfterRead(); })
        r.AfterRead();
}

// Reads from exactly R::kSize bytes at p.
template <class R>
void ReadFields(const uint8_t* p, R& r)
{
    ReadCursor in(std::span<const uint8_t>(p, R::kSize));
    ReadFields(in, r);
}

// Writes exactly R::kSize bytes at p.
template <class R>
void WriteFields(uint8_t* p, const R& r)
{
    R::Fields(r, [&](const Field&, auto&& member) { p = record_detail::WriteField(p, member); });
}

// "Title:", "  sizeof():" and one line per shown field, in the order of its
// dump group, then of the file.
template <class R>
void DumpFields(std::FILE* out, const R& r)
{
    std::fprintf(out, "%s:\n", R::kName);
    record_detail::DumpValue(out, Field{"sizeof()"}, static_cast<uint32_t>(R::kSize));
    for (uint8_t group = 0; group < record_detail::kDumpGroups; ++group)
        R::Fields(r, [&](const Field& f, auto&& member) {
            if (f.dumpGroup == group && f.show != FieldShow::kHidden)
                record_detail::DumpField(out, f, member);
        });
}
