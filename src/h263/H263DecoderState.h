#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Results of the h263 decoder functions.
inline constexpr int kH263Ok = 0;
inline constexpr int kH263NoMemory = -1;
inline constexpr int kH263BadHeader = -4;
inline constexpr int kH263BadMacroblock = -5;

// Picture types as stored: the MPPTYPE codes, and 6 for a PB picture
// signalled in PTYPE.
enum H263PictureType : uint32_t {
    H263_PICTURE_I = 0,
    H263_PICTURE_P = 1,
    H263_PICTURE_IMPROVED_PB = 2,
    H263_PICTURE_B = 3,
    H263_PICTURE_EI = 4,
    H263_PICTURE_EP = 5,
    H263_PICTURE_PB = 6,
};

// Macroblock types as the MCBPC decoders deliver them.
enum H263MacroblockType : uint8_t {
    H263_MB_INTER = 0,
    H263_MB_INTER_Q = 1,
    H263_MB_INTER4V = 2,
    H263_MB_INTRA = 3,
    H263_MB_INTRA_Q = 4,
    H263_MB_INTER4V_Q = 5,
    H263_MB_STUFFING = 255,
};
inline constexpr uint8_t kH263NotCoded = 0xFF;

// The ten OPPTYPE options, in their bit order.
enum H263Option : uint32_t {
    H263_OPT_UMV = 0,   // Annex D
    H263_OPT_SAC = 1,   // Annex E
    H263_OPT_AP = 2,    // Annex F
    H263_OPT_AIC = 3,   // Annex I
    H263_OPT_DF = 4,    // Annex J
    H263_OPT_SS = 5,    // Annex K
    H263_OPT_RPS = 6,   // Annex N
    H263_OPT_ISD = 7,   // Annex R
    H263_OPT_AIV = 8,   // Annex S
    H263_OPT_MQ = 9,    // Annex T
    H263_OPT_COUNT = 10,
};

// The largest picture the per-row flags hold: 16CIF, 1152 lines.
inline constexpr uint32_t kH263MaxRows = 72;
inline constexpr uint32_t kH263MaxLayers = 16;

struct H263MotionVector {
    int16_t x = 0;
    int16_t y = 0;
};

// The component-wise median that predicts a vector from three neighbours.
constexpr H263MotionVector h263Median(H263MotionVector a, H263MotionVector b, H263MotionVector c)
{
    auto median = [](int16_t p, int16_t q, int16_t r) {
        return std::max(std::min(p, q), std::min(std::max(p, q), r));
    };
    return {median(a.x, b.x, c.x), median(a.y, b.y, c.y)};
}

// One per macroblock, raster order. All four vectors are always written,
// so a four-vector neighbour never reads a stale one.
struct H263MacroblockInfo {
    H263MotionVector mv[4];
    uint8_t type = 0;
    uint8_t quant = 0;

    // The word the recorder keeps: x in the low half, y in the high half.
    uint32_t FirstVectorWord() const
    {
        return static_cast<uint16_t>(mv[0].x) | (static_cast<uint32_t>(static_cast<uint16_t>(mv[0].y)) << 16);
    }
};

// What a UFEP 1 header leaves for the later pictures of its layer.
struct H263LayerStore {
    bool valid = false;
    uint8_t options[H263_OPT_COUNT] = {};
    uint32_t sourceFormat = 0;
    uint32_t aspectRatio = 0;
    uint32_t customWidth = 0;
    uint32_t customHeight = 0;
    uint32_t sizeRelation = 0;
    uint32_t referenceLayer = 0;
    uint32_t lastPictureType = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Annex P resampling parameters; read so that the bits after them are found.
struct H263Resampling {
    uint32_t accuracy = 0;
    int32_t warp[4][2] = {};
    uint32_t fillMode = 0;
    uint32_t fill[3] = {};
};

// Everything one picture's parse needs. One state per picture, value-
// initialised; nothing carries from one picture to the next.
struct H263DecoderState {
    // Bit reader: a byte offset rather than a pointer, so that reading past
    // the data never forms a pointer outside it.
    const uint8_t* dataStart = nullptr;
    uint32_t dataSize = 0;
    uint32_t bytePos = 0;
    uint32_t bitIndex = 0;

    // Picture header.
    uint32_t temporalReference = 0;
    uint32_t prevTemporalReference = 0;
    uint32_t splitScreen = 0;
    uint32_t documentCamera = 0;
    uint32_t freezeRelease = 0;
    uint32_t sourceFormat = 0;
    uint32_t pictureType = 0;
    uint32_t plusPtype = 0;
    uint32_t ptypeUmv = 0;
    uint32_t ptypeSac = 0;
    uint32_t ptypeAp = 0;
    uint32_t ptypePb = 0;
    uint32_t rpr = 0;
    uint32_t rru = 0;
    uint8_t options[H263_OPT_COUNT] = {};
    uint32_t aspectRatio = 0;
    uint32_t parWidth = 0;
    uint32_t parHeight = 0;
    uint32_t customWidth = 0;
    uint32_t customHeight = 0;
    uint32_t sizeRelation = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t ufep = 0;
    uint32_t customPcf = 0;
    uint32_t clockConversion = 0;
    uint32_t clockDivisor = 0;
    uint32_t prevCustomPcf = 0;
    uint32_t prevClockConversion = 0;
    uint32_t prevClockDivisor = 0;
    uint32_t roundingType = 0;
    uint32_t cpm = 0;
    uint32_t psbi = 0;
    uint32_t uui = 0;
    uint32_t sss = 0;
    uint32_t elnum = 1;
    uint32_t rlnum = 0;
    uint32_t rpsmf = 0;
    uint32_t trpi = 0;
    uint32_t trp = 0;
    uint32_t trb = 0;
    uint32_t dbquant = 0;
    H263Resampling resampling;

    // Macroblock grid.
    uint32_t mbColumns = 0;
    uint32_t mbRows = 0;
    uint32_t gobCount = 0;
    uint32_t rowsPerGob = 0;

    // Running values.
    uint32_t quant = 0;
    uint32_t gn = 0;
    uint32_t gsbi = 0;
    uint32_t gfid = 0;

    H263LayerStore layers[kH263MaxLayers];

    // Macroblock records: columns x rows, raster order, zeroed on allocation.
    std::vector<H263MacroblockInfo> macroblocks;

    // Read only by a deblocking filter; kept because the pictures set them.
    uint8_t rowFlags[kH263MaxRows] = {};

    uint32_t clock = 0;
    uint32_t picturesDecoded = 0;
};
