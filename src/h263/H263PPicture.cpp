#include "h263/H263Decoder.h"
#include "h263/H263Dumper.h"

namespace {

// What one P, PB or improved PB picture derives once.
struct InterPicture {
    bool fourVector = false;
    bool pb = false;
    bool improvedPb = false;
    uint32_t firstRowOfGob = 0;
    uint32_t quantC = 0;
    uint32_t bquant = 0;
    uint32_t bquantC = 0;
};

void ComputeQuantisers(const H263DecoderState& state, InterPicture& pic)
{
    pic.quantC = h263ChromaQuantFor(state, state.quant);
    uint32_t bquant = ((state.dbquant + 5) * state.quant) >> 2;
    pic.bquant = bquant > 31 ? 31 : bquant;
    pic.bquantC = h263ChromaQuantFor(state, pic.bquant);
}

void SetAll(H263MacroblockInfo& record, H263MotionVector mv)
{
    for (auto& v : record.mv)
        v = mv;
}

// What MODB announces for the B part of a PB or improved PB macroblock.
struct BPart {
    int32_t mode = -1;  // improved PB: 7 bidirectional, 8 backward, 9 forward
    bool mvdb = false;
    uint32_t cbpb = 0;
};

// MODB and CBPB: the B part of a PB or improved PB macroblock.
int DecodeModb(H263DecoderState& state, const InterPicture& pic, BPart& b)
{
    bool cbpbFlag = false;
    if (pic.pb) {
        if (h263GetBit(state)) {
            b.mvdb = true;
            cbpbFlag = h263GetBit(state) != 0;
        }
    } else if (pic.improvedPb) {
        if (h263DecodeMODBImprovedPB(state, b.mode, cbpbFlag, b.mvdb) != kH263Ok)
            return kH263BadMacroblock;
    }
    b.cbpb = cbpbFlag ? h263GetBits(state, 6) : 0;
    return kH263Ok;
}

// The P part's vectors. Every record gets all four vectors, so that later
// prediction reads a defined vector whatever the macroblock's type.
int DecodeVectors(H263DecoderState& state, const InterPicture& pic, const BPart& b, H263MacroblockInfo& record,
                  uint32_t row, uint32_t column)
{
    uint32_t type = record.type;
    if (type == H263_MB_INTER4V || type == H263_MB_INTER4V_Q)
        return h263DecodeMV4(state, record, pic.firstRowOfGob, row, column);
    bool intra = type == H263_MB_INTRA || type == H263_MB_INTRA_Q;
    if (intra && !(pic.pb || (pic.improvedPb && b.mode == 7))) {
        SetAll(record, H263MotionVector{});
        if (pic.fourVector)
            record.type |= 0x80;
        return kH263Ok;
    }
    if (h263DecodeMV(state, record, pic.firstRowOfGob, row, column, pic.fourVector) != kH263Ok)
        return kH263BadMacroblock;
    SetAll(record, record.mv[0]);
    return kH263Ok;
}

// An inter macroblock from COD to its coefficients; the mark is taken by
// the caller.
int DecodeInterMacroblock(H263DecoderState& state, InterPicture& pic, H263MacroblockInfo& record, uint32_t row,
                          uint32_t column)
{
    uint32_t type = H263_MB_STUFFING;
    uint32_t cbpc = 0;
    while (type == H263_MB_STUFFING) {
        if (h263PastEnd(state))
            return kH263BadMacroblock;
        if (h263GetBit(state)) {  // COD 1: not coded
            SetAll(record, H263MotionVector{});
            record.type = kH263NotCoded;
            return kH263Ok;
        }
        if (h263DecodeMCBPCInter(state, type, cbpc) != kH263Ok)
            return kH263BadMacroblock;
    }
    record.type = static_cast<uint8_t>(type);
    bool intra = type == H263_MB_INTRA || type == H263_MB_INTRA_Q;
    bool aic = state.options[H263_OPT_AIC] != 0;
    uint32_t intraMode = intra && aic ? h263DecodeIntraMode(state) : 0;
    BPart b;
    if (DecodeModb(state, pic, b) != kH263Ok)
        return kH263BadMacroblock;
    uint32_t cbpy = 0;
    if (h263DecodeCBPY(state, cbpy) != kH263Ok)
        return kH263BadMacroblock;
    if (!intra && !(state.options[H263_OPT_AIV] && cbpc == 3))
        cbpy = 15 - cbpy;
    if (type == H263_MB_INTER_Q || type == H263_MB_INTRA_Q || type == H263_MB_INTER4V_Q) {
        if (state.options[H263_OPT_MQ])
            (void)h263DecodeDQUANTModified(state);
        else
            h263DecodeDQUANT(state);
        ComputeQuantisers(state, pic);
    }
    record.quant = static_cast<uint8_t>(state.quant);
    if (DecodeVectors(state, pic, b, record, row, column) != kH263Ok)
        return kH263BadMacroblock;
    if ((pic.pb || pic.improvedPb) && b.mode != 8 && h263ComputePBVectors(state, b.mvdb) != kH263Ok)
        return kH263BadMacroblock;

    uint32_t cbp = cbpy * 4 + cbpc;
    int rc = kH263Ok;
    if (intra)
        rc = aic ? h263DecodeIntraMBAdvanced(state, cbp, state.quant, pic.quantC, intraMode)
                 : h263DecodeIntraMB(state, cbp, state.quant, pic.quantC);
    else
        rc = h263DecodeInterBlocks(state, state.quant, pic.quantC, cbp);
    if (rc == kH263Ok && (pic.pb || pic.improvedPb))
        rc = h263DecodeInterBlocks(state, pic.bquant, pic.bquantC, b.cbpb);
    return rc == kH263Ok ? kH263Ok : kH263BadMacroblock;
}

}  // namespace

int h263DecodePPicture(H263DecoderState& state, H263Dumper& recorder)
{
    InterPicture pic;
    pic.fourVector = state.ptypeAp || state.options[H263_OPT_AP] || state.options[H263_OPT_DF];
    pic.pb = state.pictureType == H263_PICTURE_PB;
    pic.improvedPb = state.pictureType == H263_PICTURE_IMPROVED_PB;
    state.gn = 0;
    if (state.options[H263_OPT_DF]) {
        for (auto& flag : state.rowFlags)
            flag = 0;
    }
    for (uint32_t k = 0; k < state.gobCount; ++k) {
        state.gn = k;
        bool headerRead = false;
        if (k > 0) {
            int header = h263ParseGOBHeader(state);
            if (header < 0)
                return kH263BadHeader;
            headerRead = header == 1;
        }
        if (state.gn > 30)
            return kH263Ok;
        if (state.gn > k) {
            for (uint32_t row = k * state.rowsPerGob; row < state.gn * state.rowsPerGob && row < state.mbRows; ++row)
                state.rowFlags[row] = 127;
            k = state.gn;
            if (k >= state.gobCount)
                break;
        }
        if (headerRead) {
            pic.firstRowOfGob = k * state.rowsPerGob;
            state.rowFlags[pic.firstRowOfGob] = 1;
        }
        ComputeQuantisers(state, pic);
        uint32_t firstRow = k * state.rowsPerGob;
        uint32_t rows = state.rowsPerGob < state.mbRows - firstRow ? state.rowsPerGob : state.mbRows - firstRow;
        for (uint32_t row = firstRow; row < firstRow + rows; ++row) {
            for (uint32_t column = 0; column < state.mbColumns; ++column) {
                H263MacroblockInfo& record = state.macroblocks[static_cast<size_t>(row) * state.mbColumns + column];
                recorder.MarkPosition(state);
                if (int rc = DecodeInterMacroblock(state, pic, record, row, column); rc != kH263Ok)
                    return rc;
                recorder.AddMacroblockInfo(record);
            }
        }
    }
    h263ByteAlign(state);
    return kH263Ok;
}
