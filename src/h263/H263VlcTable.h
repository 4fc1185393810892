#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// A table of variable-length codes indexed by the next Bits bits of the
// stream, so that one peek finds a code instead of trying the codes one by
// one: every window that begins with a code holds that code's entry. Bits is
// the length of the longest code; windows that begin with no code keep
// Entry's default, which callers read as an invalid code. Built at compile
// time from the code strings of the standard's tables.
template <uint32_t Bits, typename Entry>
class H263VlcTable {
public:
    static constexpr uint32_t kBits = Bits;

    // Gives entry to every window that begins with code, a string of '0' and
    // '1' of at most Bits characters; a later fill overwrites an earlier one.
    constexpr void Fill(const char* code, const Entry& entry)
    {
        const uint32_t length = static_cast<uint32_t>(std::char_traits<char>::length(code));
        if (length > Bits)
            throw "code longer than the table's window";  // fails the constant evaluation
        uint32_t prefix = 0;
        for (uint32_t i = 0; i < length; ++i)
            prefix = (prefix << 1) | static_cast<uint32_t>(code[i] - '0');
        const uint32_t spare = Bits - length;
        for (uint32_t tail = 0; tail < (1u << spare); ++tail)
            m_entries[(prefix << spare) | tail] = entry;
    }

    constexpr const Entry& Look(uint32_t window) const { return m_entries[window]; }

private:
    std::array<Entry, size_t{1} << Bits> m_entries{};
};
