#include "h263/H263Coefficients.h"

#include "h263/H263Decoder.h"
#include "h263/H263VlcTable.h"

namespace {

struct TcoefCode {
    uint8_t last;
    uint8_t run;
    uint8_t level;
    const char* code;  // without the sign bit
};

// ITU-T H.263 Table 16, VLC table for TCOEF; each code is followed by the
// sign bit s. ESCAPE is 0000 011.
constexpr TcoefCode kTable16[] = {
    {0, 0, 1, "10"},           {0, 0, 2, "1111"},         {0, 0, 3, "010101"},       {0, 0, 4, "0010111"},
    {0, 0, 5, "00011111"},     {0, 0, 6, "000100101"},    {0, 0, 7, "000100100"},    {0, 0, 8, "0000100001"},
    {0, 0, 9, "0000100000"},   {0, 0, 10, "00000000111"}, {0, 0, 11, "00000000110"}, {0, 0, 12, "00000100000"},
    {0, 1, 1, "110"},          {0, 1, 2, "010100"},       {0, 1, 3, "00011110"},     {0, 1, 4, "0000001111"},
    {0, 1, 5, "00000100001"},  {0, 1, 6, "000001010000"}, {0, 2, 1, "1110"},         {0, 2, 2, "00011101"},
    {0, 2, 3, "0000001110"},   {0, 2, 4, "000001010001"}, {0, 3, 1, "01101"},        {0, 3, 2, "000100011"},
    {0, 3, 3, "0000001101"},   {0, 4, 1, "01100"},        {0, 4, 2, "000100010"},    {0, 4, 3, "000001010010"},
    {0, 5, 1, "01011"},        {0, 5, 2, "0000001100"},   {0, 5, 3, "000001010011"}, {0, 6, 1, "010011"},
    {0, 6, 2, "0000001011"},   {0, 6, 3, "000001010100"}, {0, 7, 1, "010010"},       {0, 7, 2, "0000001010"},
    {0, 8, 1, "010001"},       {0, 8, 2, "0000001001"},   {0, 9, 1, "010000"},       {0, 9, 2, "0000001000"},
    {0, 10, 1, "0010110"},     {0, 10, 2, "000001010101"}, {0, 11, 1, "0010101"},    {0, 12, 1, "0010100"},
    {0, 13, 1, "00011100"},    {0, 14, 1, "00011011"},    {0, 15, 1, "000100001"},   {0, 16, 1, "000100000"},
    {0, 17, 1, "000011111"},   {0, 18, 1, "000011110"},   {0, 19, 1, "000011101"},   {0, 20, 1, "000011100"},
    {0, 21, 1, "000011011"},   {0, 22, 1, "000011010"},   {0, 23, 1, "00000100010"}, {0, 24, 1, "00000100011"},
    {0, 25, 1, "000001010110"}, {0, 26, 1, "000001010111"},
    {1, 0, 1, "0111"},         {1, 0, 2, "000011001"},    {1, 0, 3, "00000000101"},  {1, 1, 1, "001111"},
    {1, 1, 2, "00000000100"},  {1, 2, 1, "001110"},       {1, 3, 1, "001101"},       {1, 4, 1, "001100"},
    {1, 5, 1, "0010011"},      {1, 6, 1, "0010010"},      {1, 7, 1, "0010001"},      {1, 8, 1, "0010000"},
    {1, 9, 1, "00011010"},     {1, 10, 1, "00011001"},    {1, 11, 1, "00011000"},    {1, 12, 1, "00010111"},
    {1, 13, 1, "00010110"},    {1, 14, 1, "00010101"},    {1, 15, 1, "00010100"},    {1, 16, 1, "00010011"},
    {1, 17, 1, "000011000"},   {1, 18, 1, "000010111"},   {1, 19, 1, "000010110"},   {1, 20, 1, "000010101"},
    {1, 21, 1, "000010100"},   {1, 22, 1, "000010011"},   {1, 23, 1, "000010010"},   {1, 24, 1, "000010001"},
    {1, 25, 1, "0000000111"},  {1, 26, 1, "0000000110"},  {1, 27, 1, "0000000101"},  {1, 28, 1, "0000000100"},
    {1, 29, 1, "00000100100"}, {1, 30, 1, "00000100101"}, {1, 31, 1, "00000100110"}, {1, 32, 1, "00000100111"},
    {1, 33, 1, "000001011000"}, {1, 34, 1, "000001011001"}, {1, 35, 1, "000001011010"}, {1, 36, 1, "000001011011"},
    {1, 37, 1, "000001011100"}, {1, 38, 1, "000001011101"}, {1, 39, 1, "000001011110"}, {1, 40, 1, "000001011111"},
};
static_assert(std::size(kTable16) == 102);

constexpr uint32_t kLookupBits = 12;  // the longest code without its sign
constexpr uint8_t kInvalid = 0;
constexpr uint8_t kEscape = 0xFF;

struct Entry {
    uint8_t length = kInvalid;  // code length without the sign bit
    uint8_t last = 0;
    uint8_t run = 0;
};

using Lookup = H263VlcTable<kLookupBits, Entry>;

// Table I.2 uses the codewords of Table 16 with the same LAST but other RUN
// and LEVEL meanings. Only the code lengths and LAST move the reader; its
// runs are counted as 0, which can only under-count the positions of a block.
constexpr Lookup Build(bool intra)
{
    Lookup table;
    for (const TcoefCode& c : kTable16) {
        const auto length = static_cast<uint8_t>(std::char_traits<char>::length(c.code));
        table.Fill(c.code, Entry{length, c.last, intra ? uint8_t{0} : c.run});
    }
    table.Fill("0000011", Entry{kEscape, 0, 0});
    return table;
}

constexpr Lookup kInterLookup = Build(false);  // Table 16: inter blocks
constexpr Lookup kIntraLookup = Build(true);   // Annex I (Table I.2)

}  // namespace

int h263DecodeBlockCoeffs(H263DecoderState& state, H263CoefTable table, uint32_t firstPosition, bool modifiedQuant)
{
    const Lookup& lookup = table == H263CoefTable::kInter ? kInterLookup : kIntraLookup;
    // The reader's position as one local bit count, kept in a register over
    // the block and stored back only when the whole block has been read.
    const uint8_t* const data = state.dataStart;
    const uint32_t size = state.dataSize;
    uint64_t bit = h263BitOffset(state);
    auto show = [&](uint32_t n) { return (h263WindowAt(data, size, bit >> 3) << (bit & 7)) >> (32 - n); };
    uint32_t position = firstPosition;
    for (;;) {
        const Entry& e = lookup.Look(show(kLookupBits));
        uint32_t last = 0;
        uint32_t run = 0;
        if (e.length == kInvalid) {
            break;
        } else if (e.length == kEscape) {
            // ESCAPE (7), LAST (1), RUN (6), LEVEL (8)
            const uint32_t fields = show(22);
            bit += 22;
            last = (fields >> 14) & 1;
            run = (fields >> 8) & 63;
            const uint32_t level = fields & 255;
            if (level == 0)
                break;
            if (level == 0x80) {
                // Annex T: an 11-bit EXTENDED-LEVEL follows; otherwise -128
                // is not a level.
                if (!modifiedQuant)
                    break;
                bit += 11;
            }
        } else {
            bit += e.length + 1u;
            last = e.last;
            run = e.run;
        }
        position += run;
        if (position > 63)
            break;
        ++position;
        if (last) {
            state.bytePos = static_cast<uint32_t>(bit >> 3);
            state.bitIndex = static_cast<uint32_t>(bit & 7);
            return kH263Ok;
        }
    }
    return kH263BadMacroblock;
}
