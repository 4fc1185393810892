#include "h263/H263Decoder.h"

#include "h263/H263VlcTable.h"

namespace {

struct Code {
    const char* bits;
    uint8_t a;
    uint8_t b;
};

// Table 7: MCBPC of I pictures (type, CBPC).
constexpr Code kMcbpcIntra[] = {
    {"1", 3, 0},      {"001", 3, 1},    {"010", 3, 2},    {"011", 3, 3},         {"0001", 4, 0},
    {"000001", 4, 1}, {"000010", 4, 2}, {"000011", 4, 3}, {"000000001", 255, 0},
};

// Table 8: MCBPC of P pictures (type, CBPC), with the INTER4V+Q codes.
constexpr Code kMcbpcInter[] = {
    {"1", 0, 0},           {"0011", 0, 1},          {"0010", 0, 2},          {"000101", 0, 3},
    {"011", 1, 0},         {"0000111", 1, 1},       {"0000110", 1, 2},       {"000000101", 1, 3},
    {"010", 2, 0},         {"0000101", 2, 1},       {"0000100", 2, 2},       {"00000101", 2, 3},
    {"00011", 3, 0},       {"00000100", 3, 1},      {"00000011", 3, 2},      {"0000011", 3, 3},
    {"000100", 4, 0},      {"000000100", 4, 1},     {"000000011", 4, 2},     {"000000010", 4, 3},
    {"000000001", 255, 0}, {"00000000010", 5, 0},   {"0000000001100", 5, 1}, {"0000000001110", 5, 2},
    {"0000000001111", 5, 3},
};

// Table 12: CBPY, the value as coded for intra macroblocks.
constexpr Code kCbpy[] = {
    {"0011", 0, 0},  {"00101", 1, 0}, {"00100", 2, 0}, {"1001", 3, 0},   {"00011", 4, 0},  {"0111", 5, 0},
    {"000010", 6, 0}, {"1011", 7, 0}, {"00010", 8, 0}, {"000011", 9, 0}, {"0101", 10, 0}, {"1010", 11, 0},
    {"0100", 12, 0}, {"1000", 13, 0}, {"0110", 14, 0}, {"11", 15, 0},
};

// Table 14: MVD magnitude in half samples; a sign bit follows a non-zero one.
constexpr Code kMvd[] = {
    {"1", 0, 0},           {"01", 1, 0},          {"001", 2, 0},         {"0001", 3, 0},
    {"000011", 4, 0},      {"0000101", 5, 0},     {"0000100", 6, 0},     {"0000011", 7, 0},
    {"000001011", 8, 0},   {"000001010", 9, 0},   {"000001001", 10, 0},  {"0000010001", 11, 0},
    {"0000010000", 12, 0}, {"0000001111", 13, 0}, {"0000001110", 14, 0}, {"0000001101", 15, 0},
    {"0000001100", 16, 0}, {"0000001011", 17, 0}, {"0000001010", 18, 0}, {"0000001001", 19, 0},
    {"0000001000", 20, 0}, {"0000000111", 21, 0}, {"0000000110", 22, 0}, {"0000000101", 23, 0},
    {"0000000100", 24, 0}, {"00000000111", 25, 0}, {"00000000110", 26, 0}, {"00000000101", 27, 0},
    {"00000000100", 28, 0}, {"00000000011", 29, 0}, {"00000000010", 30, 0}, {"000000000011", 31, 0},
    {"000000000010", 32, 0},
};

// Annex M MODB: (B mode, CBPB flag); mode 9 (forward) carries MVDB.
constexpr Code kModbImproved[] = {
    {"0", 7, 0}, {"10", 7, 1}, {"110", 9, 0}, {"1110", 9, 1}, {"11110", 8, 0}, {"11111", 8, 1},
};

// Which code of a table a window begins with; length 0 where none does.
struct CodeRef {
    uint8_t length = 0;
    uint8_t index = 0;
};

template <uint32_t Bits, size_t N>
constexpr H263VlcTable<Bits, CodeRef> Lookup(const Code (&codes)[N])
{
    H263VlcTable<Bits, CodeRef> table;
    // Backwards, so that where two codes claim a window the one listed first
    // keeps it, as when the codes are tried in order.
    for (size_t i = N; i-- > 0;)
        table.Fill(codes[i].bits, CodeRef{static_cast<uint8_t>(std::char_traits<char>::length(codes[i].bits)),
                                          static_cast<uint8_t>(i)});
    return table;
}

constexpr auto kMcbpcIntraLookup = Lookup<9>(kMcbpcIntra);
constexpr auto kMcbpcInterLookup = Lookup<13>(kMcbpcInter);
constexpr auto kCbpyLookup = Lookup<6>(kCbpy);
constexpr auto kMvdLookup = Lookup<12>(kMvd);
constexpr auto kModbImprovedLookup = Lookup<5>(kModbImproved);

// Finds the code at the reader and consumes it; -1 when none matches.
template <uint32_t Bits>
int Match(H263DecoderState& state, const H263VlcTable<Bits, CodeRef>& table)
{
    const CodeRef& code = table.Look(h263ShowBits(state, Bits));
    if (code.length == 0)
        return -1;
    h263FlushBits(state, code.length);
    return code.index;
}

// Annex T: the quantiser change for DQUANT 10 and 11, by the prior QUANT.
int32_t ModifiedStep(uint32_t quant, uint32_t second)
{
    if (quant <= 1)
        return second ? 1 : 2;
    if (quant <= 10)
        return second ? 1 : -1;
    if (quant <= 20)
        return second ? 2 : -2;
    if (quant <= 28)
        return second ? 3 : -3;
    if (quant == 29)
        return second ? 2 : -3;
    if (quant == 30)
        return second ? 1 : -3;
    return second ? -5 : -3;
}

int DecodeMvdComponent(H263DecoderState& state, int32_t& value)
{
    int i = Match(state, kMvdLookup);
    if (i < 0)
        return kH263BadMacroblock;
    value = kMvd[i].a;
    if (value != 0 && h263GetBit(state))
        value = -value;
    return kH263Ok;
}

// Annex D reversible code: 1 is 0; otherwise 0, then (bit, continue) pairs
// building the magnitude from a leading 1, the last pair's bit the sign.
int DecodeUmvComponent(H263DecoderState& state, int32_t& value)
{
    if (h263GetBit(state)) {
        value = 0;
        return kH263Ok;
    }
    uint32_t magnitude = 1;
    for (;;) {
        uint32_t bit = h263GetBit(state);
        if (!h263GetBit(state)) {
            value = bit ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
            return kH263Ok;
        }
        magnitude = (magnitude << 1) | bit;
        if (magnitude >= (1u << 15))
            return kH263BadMacroblock;
    }
}

}  // namespace

int h263DecodeMCBPCIntra(H263DecoderState& state, uint32_t& type, uint32_t& cbpc)
{
    int i = Match(state, kMcbpcIntraLookup);
    if (i < 0)
        return kH263BadMacroblock;
    type = kMcbpcIntra[i].a;
    cbpc = kMcbpcIntra[i].b;
    return kH263Ok;
}

int h263DecodeMCBPCInter(H263DecoderState& state, uint32_t& type, uint32_t& cbpc)
{
    int i = Match(state, kMcbpcInterLookup);
    if (i < 0)
        return kH263BadMacroblock;
    type = kMcbpcInter[i].a;
    cbpc = kMcbpcInter[i].b;
    return kH263Ok;
}

int h263DecodeCBPY(H263DecoderState& state, uint32_t& cbpy)
{
    int i = Match(state, kCbpyLookup);
    if (i < 0)
        return kH263BadMacroblock;
    cbpy = kCbpy[i].a;
    return kH263Ok;
}

int h263DecodeMODBImprovedPB(H263DecoderState& state, int32_t& mode, bool& cbpbFlag, bool& mvdbFlag)
{
    int i = Match(state, kModbImprovedLookup);
    if (i < 0)
        return kH263BadMacroblock;
    mode = kModbImproved[i].a;
    cbpbFlag = kModbImproved[i].b != 0;
    if (mode == 9)
        mvdbFlag = true;
    return kH263Ok;
}

uint32_t h263DecodeIntraMode(H263DecoderState& state)
{
    if (!h263GetBit(state))
        return 0;
    return h263GetBit(state) ? 1 : 2;
}

void h263DecodeDQUANT(H263DecoderState& state)
{
    static constexpr int32_t kSteps[4] = {-1, -2, 1, 2};
    int32_t q = static_cast<int32_t>(state.quant) + kSteps[h263GetBits(state, 2)];
    state.quant = static_cast<uint32_t>(q < 1 ? 1 : (q > 31 ? 31 : q));
}

uint32_t h263ChromaQuant(uint32_t quant)
{
    static constexpr uint8_t kChroma[32] = {0,  1,  2,  3,  4,  5,  6,  6,  7,  8,  9,  9,  10, 10, 11, 11,
                                            12, 12, 12, 13, 13, 13, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15};
    return quant < 32 ? kChroma[quant] : quant;
}

uint32_t h263ChromaQuantFor(const H263DecoderState& state, uint32_t quant)
{
    return state.options[H263_OPT_MQ] ? h263ChromaQuant(quant) : quant;
}

uint32_t h263DecodeDQUANTModified(H263DecoderState& state)
{
    if (h263GetBit(state)) {
        int32_t q = static_cast<int32_t>(state.quant) + ModifiedStep(state.quant, h263GetBit(state));
        state.quant = static_cast<uint32_t>(q < 0 ? 0 : q);
    } else {
        state.quant = h263GetBits(state, 5);
    }
    return h263ChromaQuant(state.quant);
}

int h263DecodeMVDPair(H263DecoderState& state, int32_t& x, int32_t& y)
{
    if (DecodeMvdComponent(state, x) != kH263Ok || DecodeMvdComponent(state, y) != kH263Ok)
        return kH263BadMacroblock;
    return kH263Ok;
}

int h263DecodeMVDUmv(H263DecoderState& state, int32_t& x, int32_t& y)
{
    if (DecodeUmvComponent(state, x) != kH263Ok || DecodeUmvComponent(state, y) != kH263Ok)
        return kH263BadMacroblock;
    // The pair (1, 1) is followed by a 1 that keeps it from starting a
    // start code.
    if (x == 1 && y == 1)
        h263FlushBits(state, 1);
    return kH263Ok;
}

int h263DecodeMVDAny(H263DecoderState& state, int32_t& x, int32_t& y)
{
    if (state.plusPtype && state.options[H263_OPT_UMV])
        return h263DecodeMVDUmv(state, x, y);
    return h263DecodeMVDPair(state, x, y);
}
