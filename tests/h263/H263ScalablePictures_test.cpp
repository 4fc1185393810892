#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "h263/H263TestSupport.h"

using namespace h263test;

namespace {

// LAST 1, RUN 0, LEVEL +1: a complete block in one code.
constexpr const char* kLastCoef = "01110";

void PutInterBlocks(BitWriter& w, int count)
{
    for (int i = 0; i < count; ++i)
        w.Put(kLastCoef);
}

// Baseline intra blocks: INTRADC for every block, a coefficient for the
// coded ones (bit 5 block 1 .. bit 0 block 6).
void PutIntraBlocks(BitWriter& w, uint32_t cbp)
{
    for (uint32_t block = 0; block < 6; ++block) {
        w.Put(0x40, 8);
        if (cbp & (32u >> block))
            w.Put(kLastCoef);
    }
}

PlusHeader ScalableHeader(uint32_t type, uint32_t pquant = 8)
{
    PlusHeader h;
    h.type = type;
    h.pquant = pquant;
    return h;
}

// A picture whose every macroblock from `done` on is not coded, with a GOB
// header before each later QCIF row.
void FinishQcif(BitWriter& w, uint32_t done)
{
    for (uint32_t mb = done; mb < 99; ++mb) {
        if (mb % 11 == 0 && mb > 0)
            PutGobHeader(w, mb / 11, 9);
        w.Put("1");
    }
    w.AlignZero();
}

void ExpectEndsExactly(const std::vector<uint8_t>& bytes, uint32_t type)
{
    Parsed p = ParsePicture(bytes);
    ASSERT_EQ(p.rc, kH263Ok);
    EXPECT_EQ(p.pictureType, type);
    ASSERT_EQ(p.marks.size(), 1u);  // the end offset alone
    EXPECT_EQ(p.marks[0], bytes.size() * 8);
    EXPECT_TRUE(p.vectors.empty());
}

// Not-coded macroblocks are direct ones, whose vectors would be scaled by
// the distance between the reference pictures, 0 here: they take one bit
// and nothing is computed for them.
TEST(H263BPicture, NotCodedMacroblocksTakeOneBitEach)
{
    BitWriter w;
    PutPlusHeader(w, ScalableHeader(H263_PICTURE_B));
    uint64_t header = w.BitCount();
    w.Put(0xFFFFFFFF, 32);
    w.Put(0xFFFFFFFF, 32);
    w.Put(0xFFFFFFFF, 32);
    w.Put(7, 3);
    w.AlignZero();
    Parsed p = ParsePicture(w.Bytes());
    ASSERT_EQ(p.rc, kH263Ok);
    ASSERT_EQ(p.marks.size(), 1u);
    EXPECT_EQ(p.marks[0], (header + 99 + 7) / 8 * 8);
}

// The first macroblocks of a B picture: every MBTYPE row, MBTYPE stuffing,
// and each element that a type announces (CBPC, CBPY in either reading,
// DQUANT, MVDFW, MVDBW, inter and intra blocks).
void PutBMacroblocks(BitWriter& w)
{
    w.Put("0 11 0 0011");  // direct; CBPY 0 read as 15
    PutInterBlocks(w, 4);
    w.Put("0 0001 10 11 10");  // direct+Q; block 6; DQUANT +1
    PutInterBlocks(w, 1);
    w.Put("0 100 010 1");  // forward, no texture: MVDFW (+1, 0)
    w.Put("0 101 111 11 1 1");  // forward; block 5
    PutInterBlocks(w, 1);
    w.Put("0 00110 0 11 01 1 011");  // forward+Q, DQUANT -2, MVDFW (0, -1)
    w.Put("0 010 1 1");  // backward, no texture
    w.Put("0 011 110 11 1 1");  // backward; blocks 5 and 6
    PutInterBlocks(w, 2);
    w.Put("0 00111 0 11 00 1 1");  // backward+Q
    w.Put("0 000000001");  // stuffing, then COD again
    w.Put("0 00100 1 1 1 1");  // bidirectional, no texture
    w.Put("1 1");  // not coded
    PutGobHeader(w, 1, 7);
    w.Put("0 00101 0 11 1 1 1 1");  // bidirectional
    w.Put("0 00001 0 11 11 1 1 1 1");  // bidirectional+Q
    w.Put("0 000001 0 0011");  // INTRA; CBPY as coded: nothing
    PutIntraBlocks(w, 0);
    w.Put("0 0000001 0 11 10");  // INTRA+Q; CBPY 15 as coded
    PutIntraBlocks(w, 0x3C);
}

// ESCAPE, LAST 1, RUN 0, LEVEL 1: the same in the inter and the Annex I
// intra tables.
constexpr const char* kEscapeLast = "0000011 1 000000 00000001";

// Unlimited vectors (Annex D codes, the (1, 1) pair and its extra bit),
// Annex S (CBPY as coded with CBPC 3) and Annex T (both DQUANT forms).
// libavcodec's decoder reads this picture to the same macroblock types.
TEST(H263BPicture, AnnexDSAndTSyntax)
{
    BitWriter w;
    PlusHeader h = ScalableHeader(H263_PICTURE_B);
    h.options[H263_OPT_UMV] = true;
    h.options[H263_OPT_AIV] = true;
    h.options[H263_OPT_MQ] = true;
    PutPlusHeader(w, h);
    w.Put("0 101 110 11 1 1");  // forward, CBPC 3, CBPY 15 as coded, MVDFW (0, 0)
    PutInterBlocks(w, 6);
    w.Put("0 00110 0 11 0 01010 1 1");  // forward+Q: QUANT 10 outright
    w.Put("0 010 000 000 1");  // backward: MVDBW (1, 1) and the bit after it
    w.Put("0 00100 010 1 1 010");  // bidirectional: (-1, 0), (0, -1)
    w.Put("0 0001 0 11 10");  // direct+Q: the Annex T step
    w.Put("0 000001 0 11");  // INTRA, luma coded
    for (int block = 0; block < 6; ++block) {
        w.Put(0x40, 8);
        if (block < 4)
            w.Put(kEscapeLast);
    }
    FinishQcif(w, 6);
    ExpectEndsExactly(w.Bytes(), H263_PICTURE_B);
}

// Annex I: INTRA_MODE right after MBTYPE, then CBPC and CBPY; intra blocks
// without INTRADC, with the alternative INTRA table.
TEST(H263ScalablePictures, AdvancedIntraCoding)
{
    struct Case {
        uint32_t type;
        const char* mb;  // up to CBPY (and DQUANT); CBPY 5: two luma blocks
    } cases[] = {
        {H263_PICTURE_B, "0 000001 10 0 0111"},
        {H263_PICTURE_B, "0 0000001 11 0 0111 00"},
        {H263_PICTURE_EP, "0 0000001 0 0 0111"},
        {H263_PICTURE_EP, "0 00000001 10 0 0111 11"},
        {H263_PICTURE_EI, "0 00000001 11 0111"},
        {H263_PICTURE_EI, "0 00001100 0 0111 01"},
    };
    for (const Case& c : cases) {
        BitWriter w;
        PlusHeader h = ScalableHeader(c.type);
        h.options[H263_OPT_AIC] = true;
        PutPlusHeader(w, h);
        w.Put(c.mb);
        w.Put(kEscapeLast);
        w.Put(kEscapeLast);
        FinishQcif(w, 1);
        SCOPED_TRACE(c.mb);
        ExpectEndsExactly(w.Bytes(), c.type);
    }
}

// The tallest picture has 72 macroblock rows in GOBs of four; taller ones
// are refused by the header, before any per-row state is touched.
TEST(H263ScalablePictures, TallestPictureAndBeyond)
{
    for (uint32_t type : {H263_PICTURE_B, H263_PICTURE_EI, H263_PICTURE_EP}) {
        for (uint32_t phi : {288u, 289u}) {
            BitWriter w;
            PlusHeader h = ScalableHeader(type);
            h.format = 6;
            h.pwi = 87;  // 352 samples: 22 columns
            h.phi = phi;  // 1152 or 1156 lines
            PutPlusHeader(w, h);
            for (uint32_t row = 0; row < 72; ++row) {
                if (row > 0 && row % 4 == 0)
                    PutGobHeader(w, row / 4, 9);
                for (int column = 0; column < 22; ++column)
                    w.Put("1");
            }
            w.AlignZero();
            SCOPED_TRACE(std::to_string(type) + " " + std::to_string(phi * 4));
            if (phi == 288) {
                ExpectEndsExactly(w.Bytes(), type);
            } else {
                EXPECT_EQ(ParsePicture(w.Bytes()).rc, kH263BadHeader);
            }
        }
    }
}

// Under Annex S the CBPY of an inter macroblock with CBPC 3 is taken as
// coded; without it, as 15 minus the coded value.
TEST(H263EPPicture, CbpyReadingFollowsTypeAndAlternativeInterVlc)
{
    struct Case {
        const char* mb;  // COD, MBTYPE, CBPC 3, CBPY 15 as coded
        bool aiv;
        int blocks;
    } cases[] = {
        {"0 1 110 11 1 1", false, 2},   // forward: luma 0, both chroma
        {"0 1 110 11 1 1", true, 6},    // forward under Annex S: as coded
        {"0 011 110 11", false, 6},     // upward: as coded
        {"0 011 110 11", true, 6},
        {"0 00011 110 11 1 1", false, 6},  // bidirectional: as coded
    };
    for (const Case& c : cases) {
        BitWriter w;
        PlusHeader h = ScalableHeader(H263_PICTURE_EP);
        h.options[H263_OPT_AIV] = c.aiv;
        PutPlusHeader(w, h);
        w.Put(c.mb);
        PutInterBlocks(w, c.blocks);
        FinishQcif(w, 1);
        SCOPED_TRACE(std::string(c.mb) + (c.aiv ? " AIV" : ""));
        ExpectEndsExactly(w.Bytes(), H263_PICTURE_EP);
    }
}

TEST(H263BPicture, DquantIsLimitedToOneToThirtyOne)
{
    struct Case {
        uint32_t pquant;
        const char* dquant;
        uint32_t quant;
    } cases[] = {{2, "01", 1}, {30, "11", 31}, {8, "00", 7}};
    for (const Case& c : cases) {
        BitWriter w;
        PutPlusHeader(w, ScalableHeader(H263_PICTURE_B, c.pquant));
        w.Put("0 0001 0 11");  // direct+Q, nothing coded
        w.Put(c.dquant);
        for (int mb = 1; mb < 99; ++mb)
            w.Put("1");
        w.AlignZero();
        Parsed p = ParsePicture(w.Bytes());
        ASSERT_EQ(p.rc, kH263Ok);
        EXPECT_EQ(p.header.quant, c.quant) << c.pquant << " " << c.dquant;
        EXPECT_EQ(p.marks.back(), w.Bytes().size() * 8);
    }
}

TEST(H263BPicture, EndCodeAndGobJumps)
{
    BitWriter end;
    PutPlusHeader(end, ScalableHeader(H263_PICTURE_B));
    for (int mb = 0; mb < 33; ++mb)
        end.Put("1");
    end.Put(1, 17);
    end.Put(31, 5);
    uint64_t afterGn = end.BitCount();
    end.Put(0xFFFF, 16);
    Parsed p = ParsePicture(end.Bytes());
    ASSERT_EQ(p.rc, kH263Ok);
    ASSERT_EQ(p.marks.size(), 1u);
    EXPECT_EQ(p.marks[0], afterGn);

    // GN 5 where GOB 2 would be: GOBs 2 to 4 are not in the data.
    BitWriter jump;
    PutPlusHeader(jump, ScalableHeader(H263_PICTURE_B));
    for (int mb = 0; mb < 22; ++mb)
        jump.Put("1");
    PutGobHeader(jump, 5, 10);
    for (int mb = 0; mb < 44; ++mb)
        jump.Put("1");
    jump.AlignZero();
    ExpectEndsExactly(jump.Bytes(), H263_PICTURE_B);

    // A jump beyond the last GOB ends the picture there.
    BitWriter past;
    PutPlusHeader(past, ScalableHeader(H263_PICTURE_B));
    for (int mb = 0; mb < 11; ++mb)
        past.Put("1");
    PutGobHeader(past, 20, 10);
    past.AlignZero();
    ExpectEndsExactly(past.Bytes(), H263_PICTURE_B);
}

void PutEIMacroblocks(BitWriter& w)
{
    // Upward, CBPC 0 .. 3; CBPY always as coded.
    w.Put("0 1 0011");  // nothing coded
    w.Put("0 001 0011");
    PutInterBlocks(w, 1);
    w.Put("0 010 0010 1");  // CBPY 1: block 4; block 5
    PutInterBlocks(w, 2);
    w.Put("0 011 11");  // all six
    PutInterBlocks(w, 6);
    // Upward+Q: DQUANT after CBPY.
    w.Put("0 0001 0011 10");
    w.Put("0 0000001 0011 01");
    PutInterBlocks(w, 1);
    w.Put("0 000000001");  // stuffing, then COD again
    w.Put("0 0000010 0011 00");
    PutInterBlocks(w, 1);
    w.Put("0 0000011 0011 11");
    PutInterBlocks(w, 2);
    // INTRA and INTRA+Q.
    w.Put("0 00000001 0011");
    PutIntraBlocks(w, 0);
    w.Put("0 00001001 0011");
    PutIntraBlocks(w, 0x01);
    w.Put("0 00001010 1001");  // CBPY 3: blocks 3 and 4
    PutIntraBlocks(w, 0x0E);
    PutGobHeader(w, 1, 9);
    w.Put("0 00001011 0011");
    PutIntraBlocks(w, 0x03);
    w.Put("0 00001100 0011 10");
    PutIntraBlocks(w, 0);
    w.Put("0 00001101 0011 01");
    PutIntraBlocks(w, 0x01);
    w.Put("0 00001110 0011 00");
    PutIntraBlocks(w, 0x02);
    w.Put("0 00001111 11 11");
    PutIntraBlocks(w, 0x3F);
}

// The code word 00001000 has no row; it used to be taken as an upward
// macroblock whose CBPY was then read from the code word's own bits.
TEST(H263EIPicture, CodeWordWithoutRowIsRefused)
{
    BitWriter w;
    PutPlusHeader(w, ScalableHeader(H263_PICTURE_EI));
    w.Put("0 00001000 0011");
    FinishQcif(w, 1);
    Parsed p = ParsePicture(w.Bytes());
    EXPECT_EQ(p.rc, kH263BadMacroblock);
    ASSERT_EQ(p.marks.size(), 1u);
}

void PutEPMacroblocks(BitWriter& w)
{
    w.Put("1");  // not coded
    w.Put("0 1 0 0011 011 1");  // forward: CBPY 0 read as 15; MVDFW (-1, 0)
    PutInterBlocks(w, 4);
    w.Put("0 001 10 11 01 1 1");  // forward+Q; block 6
    PutInterBlocks(w, 1);
    w.Put("0 010");  // upward, no texture
    w.Put("0 011 111 0011");  // upward; block 5
    PutInterBlocks(w, 1);
    w.Put("0 00001 0 1001 11");  // upward+Q; blocks 3 and 4
    PutInterBlocks(w, 2);
    w.Put("0 000000001");  // stuffing
    w.Put("0 00010 010 1");  // bidirectional, no texture: MVDFW (+1, 0)
    w.Put("0 00011 0 11 1 1");  // bidirectional; CBPY 15 as coded
    PutInterBlocks(w, 4);
    w.Put("0 000001 0 0011 00 1 1");  // bidirectional+Q
    w.Put("0 0000001 0 0011");  // INTRA: CBPC and CBPY always
    PutIntraBlocks(w, 0);
    w.Put("0 00000001 10 0011 10");  // INTRA+Q: DQUANT always
    PutIntraBlocks(w, 0x01);
}

// The parse with the decoder state kept, to look at the records.
struct KeptParse {
    int rc = 0;
    H263DecoderState state{};
};

void ParseKeepingState(const std::vector<uint8_t>& bytes, KeptParse& out)
{
    std::vector<uint32_t> marks(H263Dumper::kMarkCapacity);
    std::vector<uint32_t> vectors(H263Dumper::kVectorCapacity);
    H263Dumper dumper(marks.data(), vectors.data());
    h263SetData(out.state, bytes.data(), static_cast<uint32_t>(bytes.size()));
    out.rc = h263ParsePictureHeader(out.state);
    if (out.rc == kH263Ok)
        out.rc = h263InitDecoder(out.state, 0, 0);
    if (out.rc == kH263Ok)
        out.rc = h263DecodePicture(out.state, dumper);
}

TEST(H263EPPicture, EveryMacroblockTypeGetsItsVectors)
{
    BitWriter w;
    PutPlusHeader(w, ScalableHeader(H263_PICTURE_EP));
    PutEPMacroblocks(w);
    FinishQcif(w, 11);

    KeptParse k;
    ParseKeepingState(w.Bytes(), k);
    ASSERT_EQ(k.rc, kH263Ok);
    const auto& mb = k.state.macroblocks;
    EXPECT_EQ(mb[0].type, kH263NotCoded);
    EXPECT_EQ(mb[0].FirstVectorWord(), 0u);
    EXPECT_EQ(mb[1].mv[0].x, -1);  // predicted from the left (0, 0)
    EXPECT_EQ(mb[2].mv[0].x, -1);  // row 0: the left neighbour alone
    EXPECT_EQ(mb[3].FirstVectorWord(), 0u);  // upward
    EXPECT_EQ(mb[6].mv[0].x, 1);   // bidirectional: (0, 0) left, MVD +1
    EXPECT_EQ(mb[12].type, kH263NotCoded);
    EXPECT_EQ(mb[12].FirstVectorWord(), 0u);
    k.state.macroblocks.clear();
}

struct Builder {
    const char* name;
    uint32_t type;
    void (*put)(BitWriter&);
    uint32_t done;
};

std::vector<uint8_t> Build(const Builder& b)
{
    BitWriter w;
    PutPlusHeader(w, ScalableHeader(b.type));
    b.put(w);
    FinishQcif(w, b.done);
    return w.Bytes();
}

const Builder kBuilders[] = {
    {"B", H263_PICTURE_B, PutBMacroblocks, 15},
    {"EI", H263_PICTURE_EI, PutEIMacroblocks, 16},
    {"EP", H263_PICTURE_EP, PutEPMacroblocks, 11},
};

// Every macroblock type of each picture type, with and without texture and
// DQUANT, is read to the last bit of the picture and no further.
TEST(H263ScalablePictures, EveryMacroblockTypeParsesToTheEnd)
{
    for (const Builder& b : kBuilders) {
        SCOPED_TRACE(b.name);
        ExpectEndsExactly(Build(b), b.type);
    }
}

// ---- Damaged pictures fail cleanly ----

// Every cut of a picture fails: the data it needs is not there, and none
// of it is read from beyond the cut.
TEST(H263ScalableDamage, TruncatedPicturesFail)
{
    for (const Builder& b : kBuilders) {
        std::vector<uint8_t> full = Build(b);
        for (size_t size = 0; size < full.size(); ++size) {
            std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
            Parsed p = ParsePicture(cut);
            EXPECT_NE(p.rc, kH263Ok) << b.name << " cut to " << size;
            // A cut inside the header can turn the picture into another type.
            if (p.pictureType == b.type) {
                EXPECT_LE(p.marks.size(), 1u) << b.name << " cut to " << size;
            }
        }
    }
}

// Every single-bit change either fails or ends within the data.
TEST(H263ScalableDamage, CorruptedPicturesFailOrEndInside)
{
    for (const Builder& b : kBuilders) {
        std::vector<uint8_t> full = Build(b);
        for (size_t bit = 0; bit < full.size() * 8; ++bit) {
            std::vector<uint8_t> bad = full;
            bad[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
            Parsed p = ParsePicture(bad);
            if (p.rc == kH263Ok) {
                ASSERT_EQ(p.marks.size(), 1u) << b.name << " bit " << bit;
                EXPECT_LE(p.marks[0], bad.size() * 8) << b.name << " bit " << bit;
            }
        }
    }
}

// Layer numbers index a 16-entry layer store; 0 names no layer.
TEST(H263ScalableHeader, LayerNumberZeroIsRefusedAndFifteenIsBounded)
{
    struct Case {
        uint32_t elnum, rlnum;
        int rc;
    } cases[] = {{0, 1, kH263BadHeader}, {1, 1, kH263Ok}, {15, 15, kH263Ok}, {15, 0, kH263Ok}};
    for (const Case& c : cases) {
        BitWriter w;
        PlusHeader h = ScalableHeader(H263_PICTURE_B);
        h.elnum = c.elnum;
        h.rlnum = c.rlnum;
        PutPlusHeader(w, h);
        FinishQcif(w, 0);
        Parsed p = ParsePicture(w.Bytes());
        EXPECT_EQ(p.rc, c.rc) << c.elnum << "/" << c.rlnum;
        if (c.rc == kH263Ok) {
            EXPECT_EQ(p.header.elnum, c.elnum);
        }
    }
}

}  // namespace
