#include "h263/H263ScalableMacroblock.h"

#include <iterator>
#include <string_view>

#include "h263/H263Decoder.h"

namespace {

// One row of an MBTYPE table: the code word and what it announces.
struct TypeCode {
    std::string_view bits;
    uint8_t type;
    bool cbp;
    bool dquant;
};

// One row of the EI table, whose code words carry CBPC.
struct IntraCode {
    std::string_view bits;
    uint8_t type;
    uint8_t cbpc;
};

// The longest code word of these tables.
constexpr uint32_t kMaxCodeLength = 9;

uint32_t CodeValue(std::string_view bits)
{
    uint32_t value = 0;
    for (char c : bits)
        value = (value << 1) | static_cast<uint32_t>(c - '0');
    return value;
}

// Index of the row whose code word stands at the reader, which then moves
// past it; -1 (nothing consumed) when none does.
template <typename Row, size_t N>
int Match(H263DecoderState& state, const Row (&rows)[N])
{
    uint32_t window = h263ShowBitsShort(state, kMaxCodeLength);
    for (size_t i = 0; i < N; ++i) {
        uint32_t length = static_cast<uint32_t>(rows[i].bits.size());
        if ((window >> (kMaxCodeLength - length)) == CodeValue(rows[i].bits)) {
            h263FlushBits(state, length);
            return static_cast<int>(i);
        }
    }
    return -1;
}

// B pictures. Direct prediction without texture has no code: COD 1 is it.
constexpr TypeCode kMbTypeB[] = {
    {"11", H263_MB_DIRECT, true, false},
    {"0001", H263_MB_DIRECT, true, true},
    {"100", H263_MB_FORWARD, false, false},
    {"101", H263_MB_FORWARD, true, false},
    {"00110", H263_MB_FORWARD, true, true},
    {"010", H263_MB_BACKWARD, false, false},
    {"011", H263_MB_BACKWARD, true, false},
    {"00111", H263_MB_BACKWARD, true, true},
    {"00100", H263_MB_BIDIRECTIONAL, false, false},
    {"00101", H263_MB_BIDIRECTIONAL, true, false},
    {"00001", H263_MB_BIDIRECTIONAL, true, true},
    {"000001", H263_MB_INTRA, true, false},
    {"0000001", H263_MB_INTRA_Q, true, true},
    {"000000001", H263_MB_STUFFING, false, false},
};

// EP pictures. Forward prediction with a zero vector and no texture is
// COD 1. The intra rows announce nothing: their syntax is fixed.
constexpr TypeCode kMbTypeEP[] = {
    {"1", H263_MB_FORWARD, true, false},
    {"001", H263_MB_FORWARD, true, true},
    {"010", H263_MB_EP_UPWARD, false, false},
    {"011", H263_MB_EP_UPWARD, true, false},
    {"00001", H263_MB_EP_UPWARD, true, true},
    {"00010", H263_MB_BIDIRECTIONAL, false, false},
    {"00011", H263_MB_BIDIRECTIONAL, true, false},
    {"000001", H263_MB_BIDIRECTIONAL, true, true},
    {"0000001", H263_MB_INTRA, false, false},
    {"00000001", H263_MB_INTRA_Q, false, false},
    {"000000001", H263_MB_STUFFING, false, false},
};

// EI pictures. 00001000 has no row: it is refused rather than taken as an
// upward macroblock that would leave its bits to be read as CBPY.
constexpr IntraCode kMcbpcEI[] = {
    {"1", H263_MB_EI_UPWARD, 0},        {"001", H263_MB_EI_UPWARD, 1},      {"010", H263_MB_EI_UPWARD, 2},
    {"011", H263_MB_EI_UPWARD, 3},      {"0001", H263_MB_EI_UPWARD_Q, 0},   {"0000001", H263_MB_EI_UPWARD_Q, 1},
    {"0000010", H263_MB_EI_UPWARD_Q, 2}, {"0000011", H263_MB_EI_UPWARD_Q, 3}, {"00000001", H263_MB_INTRA, 0},
    {"00001001", H263_MB_INTRA, 1},     {"00001010", H263_MB_INTRA, 2},     {"00001011", H263_MB_INTRA, 3},
    {"00001100", H263_MB_INTRA_Q, 0},   {"00001101", H263_MB_INTRA_Q, 1},   {"00001110", H263_MB_INTRA_Q, 2},
    {"00001111", H263_MB_INTRA_Q, 3},   {"000000001", H263_MB_STUFFING, 0},
};

// Without unlimited vectors a vector stays within [-16, 15.5] samples.
int16_t Wrap(const H263DecoderState& state, int32_t v)
{
    if (!(state.plusPtype && state.options[H263_OPT_UMV])) {
        if (v < -32)
            v += 64;
        else if (v > 31)
            v -= 64;
    }
    return static_cast<int16_t>(v);
}

}  // namespace

int h263DecodeMBTypeB(H263DecoderState& state, uint32_t& type, bool& cbpFlag, bool& dquantFlag)
{
    int i = Match(state, kMbTypeB);
    if (i < 0)
        return kH263BadMacroblock;
    type = kMbTypeB[i].type;
    cbpFlag = kMbTypeB[i].cbp;
    dquantFlag = kMbTypeB[i].dquant;
    return kH263Ok;
}

int h263DecodeMBTypeEP(H263DecoderState& state, uint32_t& type, bool& cbpFlag, bool& dquantFlag)
{
    int i = Match(state, kMbTypeEP);
    if (i < 0)
        return kH263BadMacroblock;
    type = kMbTypeEP[i].type;
    if (type != H263_MB_INTRA && type != H263_MB_INTRA_Q) {
        cbpFlag = kMbTypeEP[i].cbp;
        dquantFlag = kMbTypeEP[i].dquant;
    }
    return kH263Ok;
}

int h263DecodeMCBPCEI(H263DecoderState& state, uint32_t& type, uint32_t& cbpc)
{
    int i = Match(state, kMcbpcEI);
    if (i < 0)
        return kH263BadMacroblock;
    type = kMcbpcEI[i].type;
    cbpc = kMcbpcEI[i].cbpc;
    return kH263Ok;
}

uint32_t h263DecodeCBPCB(H263DecoderState& state)
{
    // 0 -> 00, 10 -> 01, 111 -> 10, 110 -> 11.
    if (!h263GetBit(state))
        return 0;
    if (!h263GetBit(state))
        return 1;
    return h263GetBit(state) ? 2 : 3;
}

int h263DecodeMVB(H263DecoderState& state, std::vector<H263MotionVector>& vectorRow, uint32_t column, uint32_t row,
                  uint32_t firstRowOfGob)
{
    if (column >= vectorRow.size())
        return kH263BadMacroblock;
    H263MotionVector left = column > 0 ? vectorRow[column - 1] : H263MotionVector{};
    H263MotionVector pred = left;
    // Above a GOB with a header there is nothing to predict from; the
    // median of (left, left, 0) at the last column is left again.
    if (row != 0 && row != firstRowOfGob) {
        H263MotionVector above = vectorRow[column];
        H263MotionVector aboveRight = column + 1 < vectorRow.size() ? vectorRow[column + 1] : H263MotionVector{};
        pred = h263Median(left, above, aboveRight);
    }
    int32_t dx = 0;
    int32_t dy = 0;
    if (h263DecodeMVDAny(state, dx, dy) != kH263Ok)
        return kH263BadMacroblock;
    vectorRow[column] = H263MotionVector{Wrap(state, pred.x + dx), Wrap(state, pred.y + dy)};
    return kH263Ok;
}
