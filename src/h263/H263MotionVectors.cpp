#include "h263/H263Decoder.h"

namespace {

// Where a candidate vector comes from: a macroblock offset and its block.
struct Candidate {
    int dx;
    int dy;
    int block;
};

// Annex F candidates (MV1 left, MV2 above, MV3 above right) of each luma
// block of a four-vector macroblock.
constexpr Candidate kCandidates4[4][3] = {
    {{-1, 0, 1}, {0, -1, 2}, {1, -1, 2}},
    {{0, 0, 0}, {0, -1, 3}, {1, -1, 2}},
    {{-1, 0, 3}, {0, 0, 0}, {0, 0, 1}},
    {{0, 0, 2}, {0, 0, 0}, {0, 0, 1}},
};

H263MotionVector Fetch(const H263DecoderState& state, const H263MacroblockInfo& current, uint32_t row,
                       uint32_t column, const Candidate& c)
{
    if (c.dx == 0 && c.dy == 0)
        return current.mv[c.block];
    size_t index = static_cast<size_t>(row + c.dy) * state.mbColumns + (column + c.dx);
    return state.macroblocks[index].mv[c.block];
}

// The median prediction with the picture and GOB edge rules: left of
// column 0 is (0, 0); in the first row of a GOB with a header the
// prediction is MV1 alone; right of the last column MV3 is (0, 0).
H263MotionVector Predict(const H263DecoderState& state, const H263MacroblockInfo& current, uint32_t firstRowOfGob,
                         uint32_t row, uint32_t column, const Candidate (&cand)[3])
{
    H263MotionVector mv[3];
    bool top = row == firstRowOfGob || row == 0;
    for (int i = 0; i < 3; ++i) {
        const Candidate& c = cand[i];
        if ((c.dx < 0 && column == 0) || (c.dx > 0 && column + 1 >= state.mbColumns))
            mv[i] = H263MotionVector{};
        else if (c.dy < 0 && top)
            mv[i] = H263MotionVector{};
        else
            mv[i] = Fetch(state, current, row, column, c);
    }
    if (top && (cand[1].dy < 0))
        return mv[0];
    return h263Median(mv[0], mv[1], mv[2]);
}

int32_t Wrap(const H263DecoderState& state, int32_t v)
{
    if (state.plusPtype && state.options[H263_OPT_UMV])
        return v;
    int32_t low = state.ptypeUmv ? -63 : -32;
    int32_t high = state.ptypeUmv ? 63 : 31;
    if (v < low)
        v += 64;
    else if (v > high)
        v -= 64;
    return v;
}

int DecodeOne(H263DecoderState& state, H263MacroblockInfo& record, uint32_t firstRowOfGob, uint32_t row,
              uint32_t column, const Candidate (&cand)[3], int block)
{
    H263MotionVector pred = Predict(state, record, firstRowOfGob, row, column, cand);
    int32_t dx = 0;
    int32_t dy = 0;
    if (h263DecodeMVDAny(state, dx, dy) != kH263Ok)
        return kH263BadMacroblock;
    record.mv[block].x = static_cast<int16_t>(Wrap(state, pred.x + dx));
    record.mv[block].y = static_cast<int16_t>(Wrap(state, pred.y + dy));
    return kH263Ok;
}

}  // namespace

int h263DecodeMV(H263DecoderState& state, H263MacroblockInfo& record, uint32_t firstRowOfGob, uint32_t row,
                 uint32_t column, bool fourVector)
{
    // The neighbours' blocks next to this macroblock, as in four-vector mode,
    // whether or not the picture announced it: every record holds four
    // vectors, so this equals block 0 for one-vector neighbours, and
    // encoders that send INTER4V without advanced prediction (ffmpeg's
    // +mv4 without OBMC) predict from exactly these blocks.
    (void)fourVector;
    return DecodeOne(state, record, firstRowOfGob, row, column, kCandidates4[0], 0);
}

int h263DecodeMV4(H263DecoderState& state, H263MacroblockInfo& record, uint32_t firstRowOfGob, uint32_t row,
                  uint32_t column)
{
    for (int block = 0; block < 4; ++block) {
        if (DecodeOne(state, record, firstRowOfGob, row, column, kCandidates4[block], block) != kH263Ok)
            return kH263BadMacroblock;
    }
    return kH263Ok;
}

int h263ComputePBVectors(H263DecoderState& state, bool mvdbFlag)
{
    if (!mvdbFlag)
        return kH263Ok;
    int32_t dx = 0;
    int32_t dy = 0;
    return h263DecodeMVDAny(state, dx, dy);
}
