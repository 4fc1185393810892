#include "core/H263SourceFormat.h"
#include "h263/H263Decoder.h"

namespace {

constexpr uint32_t kMaxHeight = 1152;

// CPFMT (Annex P of version 2's picture layer): PAR, PWI, a bit that keeps
// the start code from being emulated, PHI.
int ParseCustomFormat(H263DecoderState& state)
{
    state.aspectRatio = h263GetBits(state, 4);
    uint32_t pwi = h263GetBits(state, 9);
    h263FlushBits(state, 1);
    uint32_t phi = h263GetBits(state, 9);
    state.customWidth = (pwi + 1) * 4;
    state.customHeight = phi * 4;
    if (state.aspectRatio == 15) {
        state.parWidth = h263GetBits(state, 8);
        state.parHeight = h263GetBits(state, 8);
        if (state.parWidth == 0 || state.parHeight == 0)
            return kH263BadHeader;
    }
    // A height of 0 is forbidden, and more than 1152 lines would overrun
    // the per-row state (72 macroblock rows).
    if (state.customHeight == 0 || state.customHeight > kMaxHeight)
        return kH263BadHeader;
    return kH263Ok;
}

uint32_t SizeRelation(const H263DecoderState& state, const H263LayerStore& reference)
{
    bool sameWidth = state.width == reference.width;
    bool sameHeight = state.height == reference.height;
    if (sameWidth && sameHeight)
        return state.pictureType == H263_PICTURE_B ? 1 : 2;
    if (sameHeight)
        return 3;
    if (sameWidth)
        return 4;
    return 5;
}

void ResolveSize(H263DecoderState& state)
{
    if (state.sourceFormat == 6) {
        state.width = state.customWidth;
        state.height = state.customHeight;
    } else {
        const H263PictureSize size = H263SourceFormatSize(state.sourceFormat);
        state.width = size.width;
        state.height = size.height;
    }
}

// ELNUM and RLNUM of a scalable picture, and its size relation to the
// reference layer. Layer numbers start at 1, the base layer, so ELNUM 0 is
// refused; a UFEP 0 header keeps the reference layer its layer last named.
int ParseLayerNumbers(H263DecoderState& state)
{
    if (state.pictureType < H263_PICTURE_B || state.pictureType > H263_PICTURE_EP) {
        state.elnum = 1;
        return kH263Ok;
    }
    state.elnum = h263GetBits(state, 4);
    if (state.elnum == 0)
        return kH263BadHeader;
    if (state.ufep == 1) {
        state.rlnum = h263GetBits(state, 4);
        ResolveSize(state);
        state.sizeRelation = SizeRelation(state, state.layers[state.rlnum % kH263MaxLayers]);
    } else {
        state.rlnum = state.layers[state.elnum % kH263MaxLayers].referenceLayer;
    }
    return kH263Ok;
}

// Reference picture selection fields (Annex N). A back-channel message
// (BCI 1) is not read: the fields after it would be taken from its bits, so
// the picture is refused.
int ParseReferenceSelection(H263DecoderState& state)
{
    if (state.ufep == 1) {
        state.rpsmf = h263GetBits(state, 3);
        if (state.rpsmf < 4)
            return kH263BadHeader;
    }
    state.trpi = h263GetBit(state);
    if (state.trpi)
        state.trp = h263GetBits(state, 10);
    if (h263GetBit(state))
        return kH263BadHeader;
    if (!h263GetBit(state))
        return kH263BadHeader;
    return kH263Ok;
}

// Reference picture resampling parameters (Annex P): an EP picture carries
// 8 bits that refine its reference layer's vectors, the others four warping
// vectors and a fill mode.
int ParseResampling(H263DecoderState& state)
{
    H263Resampling& r = state.resampling;
    r.accuracy = h263GetBits(state, 2);
    if (r.accuracy < 2)
        return kH263BadHeader;
    r.accuracy &= 1;
    if (state.pictureType == H263_PICTURE_EP) {
        h263FlushBits(state, 8);
        return kH263Ok;
    }
    for (auto& warp : r.warp) {
        int32_t x = 0;
        int32_t y = 0;
        if (h263DecodeMVDUmv(state, x, y) != kH263Ok)
            return kH263BadHeader;
        warp[0] = x;
        warp[1] = y;
    }
    r.fillMode = h263GetBits(state, 2);
    if (r.fillMode == 0) {
        r.fill[0] = h263GetBits(state, 8);
        r.fill[1] = h263GetBits(state, 9) & 0xFF;
        r.fill[2] = h263GetBits(state, 9) & 0xFF;
    }
    return kH263Ok;
}

// UFEP, OPPTYPE, MPPTYPE and CPM: the optional modes the picture uses.
int ParsePlusTypes(H263DecoderState& state)
{
    state.ufep = h263GetBits(state, 3) ? 1 : 0;
    for (auto& option : state.options)
        option = 0;
    if (state.ufep == 1) {
        state.sourceFormat = h263GetBits(state, 3);
        if (state.sourceFormat == 0 || state.sourceFormat == 7)
            return kH263BadHeader;
        state.customPcf = h263GetBit(state);
        for (auto& option : state.options)
            option = static_cast<uint8_t>(h263GetBit(state));
        h263FlushBits(state, 4);
    }
    state.pictureType = h263GetBits(state, 3);
    if (state.pictureType > H263_PICTURE_EP)
        return kH263BadHeader;
    state.rpr = h263GetBit(state);
    state.rru = h263GetBit(state);
    state.roundingType = h263GetBit(state);
    h263FlushBits(state, 3);
    state.cpm = h263GetBit(state);
    if (state.cpm)
        state.psbi = h263GetBits(state, 2);
    return kH263Ok;
}

// CPFMT, CPCFC, ETR, UUI and SSS: fields present only when UFEP or the
// modes just read announce them.
int ParseFormatFields(H263DecoderState& state)
{
    if (state.ufep == 1) {
        if (state.sourceFormat == 6) {
            if (int rc = ParseCustomFormat(state); rc != kH263Ok)
                return rc;
        }
        if (state.customPcf) {
            state.clockConversion = h263GetBit(state);
            state.clockDivisor = h263GetBits(state, 7);
            if (state.clockDivisor == 0)
                return kH263BadHeader;
        }
    }
    if (state.customPcf)
        state.temporalReference |= h263GetBits(state, 2) << 8;
    if (state.ufep == 1 && state.options[H263_OPT_UMV]) {
        if (h263GetBit(state))
            state.uui = 1;
        else if (h263GetBit(state))
            state.uui = 2;
        else
            return kH263BadHeader;
    }
    if (state.ufep == 1 && state.options[H263_OPT_SS])
        state.sss = h263GetBits(state, 2);
    return kH263Ok;
}

// A UFEP 1 header leaves its options and format for its layer; a UFEP 0
// header carries neither and takes them from there.
int StoreOrRestoreLayer(H263DecoderState& state)
{
    H263LayerStore& layer = state.layers[state.elnum % kH263MaxLayers];
    if (state.ufep == 1) {
        layer.valid = true;
        for (uint32_t i = 0; i < H263_OPT_COUNT; ++i)
            layer.options[i] = state.options[i];
        layer.sourceFormat = state.sourceFormat;
        layer.aspectRatio = state.aspectRatio;
        layer.customWidth = state.customWidth;
        layer.customHeight = state.customHeight;
        layer.sizeRelation = state.sizeRelation;
        layer.referenceLayer = state.rlnum;
    } else {
        // Without an earlier UFEP 1 header of the layer (and a parse never
        // sees one) the picture has no size and no options.
        if (!layer.valid)
            return kH263BadHeader;
        for (uint32_t i = 0; i < H263_OPT_COUNT; ++i)
            state.options[i] = layer.options[i];
        state.sourceFormat = layer.sourceFormat;
        state.aspectRatio = layer.aspectRatio;
        state.customWidth = layer.customWidth;
        state.customHeight = layer.customHeight;
        state.sizeRelation = layer.sizeRelation;
    }
    ResolveSize(state);
    layer.width = state.width;
    layer.height = state.height;
    return kH263Ok;
}

// PLUSPTYPE and the fields it announces, in the order they are coded.
int ParsePlusPtype(H263DecoderState& state)
{
    if (int rc = ParsePlusTypes(state); rc != kH263Ok)
        return rc;
    if (int rc = ParseFormatFields(state); rc != kH263Ok)
        return rc;
    if (int rc = ParseLayerNumbers(state); rc != kH263Ok)
        return rc;
    if (state.options[H263_OPT_RPS]) {
        if (int rc = ParseReferenceSelection(state); rc != kH263Ok)
            return rc;
    }
    if (state.rpr) {
        if (int rc = ParseResampling(state); rc != kH263Ok)
            return rc;
    }
    return StoreOrRestoreLayer(state);
}

// Modes that cannot apply to the picture type are switched off, so that a
// stray option bit does not change how the macroblocks are read.
void SwitchOffModes(H263DecoderState& state)
{
    switch (state.pictureType) {
    case H263_PICTURE_EI:
        state.options[H263_OPT_SAC] = 0;
        state.ptypeSac = 0;
        [[fallthrough]];
    case H263_PICTURE_I:
        state.ptypeAp = 0;
        state.ptypeUmv = 0;
        state.options[H263_OPT_AP] = 0;
        state.options[H263_OPT_UMV] = 0;
        state.options[H263_OPT_AIV] = 0;
        state.rpr = 0;
        state.rru = 0;
        break;
    case H263_PICTURE_B:
        state.ptypeAp = 0;
        state.options[H263_OPT_AP] = 0;
        state.options[H263_OPT_DF] = 0;
        state.options[H263_OPT_SAC] = 0;
        break;
    case H263_PICTURE_EP:
        state.ptypeAp = 0;
        state.options[H263_OPT_AP] = 0;
        state.options[H263_OPT_SAC] = 0;
        break;
    default:
        break;
    }
}

}  // namespace

void h263SetGrid(H263DecoderState& state)
{
    uint32_t size = state.rru ? 32 : 16;
    state.mbColumns = (state.width + size - 1) / size;
    state.mbRows = (state.height + size - 1) / size;
    uint32_t rowsPerGob = 1;
    if (state.rru)
        rowsPerGob = state.height > 800 ? 2 : 1;
    else if (state.height > 800)
        rowsPerGob = 4;
    else if (state.height > 400)
        rowsPerGob = 2;
    state.rowsPerGob = rowsPerGob;
    state.gobCount = (state.mbRows + rowsPerGob - 1) / rowsPerGob;
}

int h263PictureSourceFormat(const uint8_t* data, uint32_t size)
{
    H263DecoderState state;
    h263SetData(state, data, size);
    if (!h263SeekPictureStartCode(state))
        return -1;
    h263FlushBits(state, 22 + 8 + 5);  // PSC, TR, PTYPE bits 1 to 5
    return static_cast<int>(h263GetBits(state, 3));
}

int h263ParsePictureHeader(H263DecoderState& state)
{
    h263FlushBits(state, 22);
    state.prevTemporalReference = state.temporalReference;
    state.temporalReference = h263GetBits(state, 8);
    if (h263GetBits(state, 2) != 2)
        return kH263BadHeader;
    state.splitScreen = h263GetBit(state);
    state.documentCamera = h263GetBit(state);
    state.freezeRelease = h263GetBit(state);
    state.sourceFormat = h263GetBits(state, 3);
    if (state.sourceFormat == 0 || state.sourceFormat == 6)
        return kH263BadHeader;
    state.prevCustomPcf = state.customPcf;
    state.prevClockConversion = state.clockConversion;
    state.prevClockDivisor = state.clockDivisor;
    state.customPcf = 0;
    state.clockConversion = 0;
    state.clockDivisor = 0;

    state.plusPtype = state.sourceFormat == 7;
    if (!state.plusPtype) {
        state.pictureType = h263GetBit(state);
        state.ptypeUmv = h263GetBit(state);
        state.ptypeSac = h263GetBit(state);
        state.ptypeAp = h263GetBit(state);
        state.ptypePb = h263GetBit(state);
        if (state.ptypePb)
            state.pictureType = H263_PICTURE_PB;
        for (auto& option : state.options)
            option = 0;
        state.layers[1] = H263LayerStore{};
        ResolveSize(state);
    } else if (int rc = ParsePlusPtype(state); rc != kH263Ok) {
        return rc;
    }
    SwitchOffModes(state);

    // Arithmetic coding and slices change the macroblock layer's syntax,
    // which is read here only in its variable-length, GOB-by-GOB form.
    if (state.ptypeSac || state.options[H263_OPT_SAC] || state.options[H263_OPT_SS])
        return kH263BadHeader;

    state.quant = h263GetBits(state, 5);
    if (!state.plusPtype) {
        state.cpm = h263GetBit(state);
        if (state.cpm)
            state.psbi = h263GetBits(state, 2);
    }
    if (state.pictureType == H263_PICTURE_PB || state.pictureType == H263_PICTURE_IMPROVED_PB) {
        state.trb = h263GetBits(state, state.customPcf ? 5 : 3);
        state.dbquant = h263GetBits(state, 2);
    }
    // PEI/PSUPP; past the data the reader sees zeros, so this ends.
    while (h263GetBit(state))
        h263FlushBits(state, 8);
    h263SetGrid(state);
    return kH263Ok;
}

int h263ParseGOBHeader(H263DecoderState& state)
{
    uint32_t next = h263ShowBits(state, 17);
    if (next > 1)
        return 0;
    if (next == 1) {
        h263FlushBits(state, 17);
    } else {
        // Zero stuffing up to a byte boundary, then a byte-aligned GBSC.
        uint64_t boundary = state.bytePos + (state.bitIndex ? 1u : 0u);
        uint64_t third = boundary + 2;
        uint8_t byte = third < state.dataSize ? state.dataStart[third] : 0;
        if (!(byte & 0x80))
            return -1;
        state.bytePos = static_cast<uint32_t>(third);
        state.bitIndex = 1;
    }
    state.gn = h263GetBits(state, 5);
    if (state.gn > 30)
        return 1;
    if (state.cpm)
        state.gsbi = h263GetBits(state, 2);
    state.gfid = h263GetBits(state, 2);
    state.quant = h263GetBits(state, 5);
    // Annex N puts reference selection fields into GOB headers; they are
    // not read, so the rest of the GOB would be misparsed.
    if (state.options[H263_OPT_RPS])
        return -1;
    return 1;
}
