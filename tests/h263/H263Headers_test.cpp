#include <gtest/gtest.h>

#include <vector>

#include "h263/H263TestSupport.h"

using namespace h263test;

namespace {

struct HeaderResult {
    int rc;
    H263DecoderState state;
};

HeaderResult ParseHeader(const BitWriter& w)
{
    HeaderResult r{0, H263DecoderState{}};
    h263SetData(r.state, w.Bytes().data(), static_cast<uint32_t>(w.Bytes().size()));
    r.rc = h263ParsePictureHeader(r.state);
    r.state.dataStart = nullptr;
    return r;
}

TEST(H263PictureHeader, QcifBaselineEndsAtBit50WithItsGrid)
{
    BitWriter w;
    PutBaselineHeader(w, 2, 0, 10);
    w.Put(0xFF, 8);
    auto r = ParseHeader(w);
    ASSERT_EQ(r.rc, kH263Ok);
    EXPECT_EQ(h263BitOffset(r.state), 50u);
    EXPECT_EQ(r.state.mbColumns, 11u);
    EXPECT_EQ(r.state.mbRows, 9u);
    EXPECT_EQ(r.state.rowsPerGob, 1u);
    EXPECT_EQ(r.state.gobCount, 9u);
    EXPECT_EQ(r.state.quant, 10u);
}

TEST(H263PictureHeader, LargeFormatsGroupRowsIntoGobs)
{
    struct Case {
        uint32_t format, columns, rows, rowsPerGob, gobs;
    } cases[] = {{1, 8, 6, 1, 6}, {3, 22, 18, 1, 18}, {4, 44, 36, 2, 18}, {5, 88, 72, 4, 18}};
    for (const Case& c : cases) {
        BitWriter w;
        PutBaselineHeader(w, c.format, 1, 10);
        auto r = ParseHeader(w);
        ASSERT_EQ(r.rc, kH263Ok);
        EXPECT_EQ(r.state.mbColumns, c.columns);
        EXPECT_EQ(r.state.mbRows, c.rows);
        EXPECT_EQ(r.state.rowsPerGob, c.rowsPerGob);
        EXPECT_EQ(r.state.gobCount, c.gobs);
    }
}

TEST(H263PictureHeader, PeiAndPsuppAreSkipped)
{
    // A QCIF I picture whose PEI 1, PSUPP, PEI 0 take ten bits, not one.
    BitWriter v;
    v.Put(0x20, 22);
    v.Put(0, 8);
    v.Put("1000001000000");
    v.Put(10, 5);
    v.Put(0, 1);
    v.Put("1 10101010 0");
    auto r = ParseHeader(v);
    ASSERT_EQ(r.rc, kH263Ok);
    EXPECT_EQ(h263BitOffset(r.state), 59u);
}

TEST(H263PictureHeader, CustomFormatSizes)
{
    PlusHeader h;
    h.format = 6;
    BitWriter w;
    PutPlusHeader(w, h);
    auto r = ParseHeader(w);
    ASSERT_EQ(r.rc, kH263Ok);
    EXPECT_EQ(r.state.width, 352u);
    EXPECT_EQ(r.state.height, 144u);
    EXPECT_EQ(r.state.mbColumns, 22u);
    EXPECT_EQ(r.state.mbRows, 9u);

    h.phi = 288;  // 1152 lines, the most the standard allows
    BitWriter tall;
    PutPlusHeader(tall, h);
    EXPECT_EQ(ParseHeader(tall).rc, kH263Ok);
}

// Refused headers, each one change from a good one. A custom height of 0 or
// above 1152 lines used to size the picture past the 72 per-row flags.
TEST(H263PictureHeader, RefusesWhatItCannotRead)
{
    struct Case {
        const char* name;
        PlusHeader header;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, auto change) {
        PlusHeader h;
        change(h);
        cases.push_back({name, h});
    };
    add("custom height 0", [](PlusHeader& h) { h.format = 6, h.phi = 0; });
    add("custom height 1156", [](PlusHeader& h) { h.format = 6, h.phi = 289; });
    add("OPPTYPE format 0", [](PlusHeader& h) { h.format = 0; });
    add("OPPTYPE format 7", [](PlusHeader& h) { h.format = 7; });
    add("MPPTYPE type 6", [](PlusHeader& h) { h.type = 6; });
    add("UFEP 0 without an earlier header", [](PlusHeader& h) { h.ufep = 0; });
    add("arithmetic coding", [](PlusHeader& h) { h.options[H263_OPT_SAC] = true; });
    add("slice structure", [](PlusHeader& h) { h.options[H263_OPT_SS] = true; });
    add("back-channel message", [](PlusHeader& h) { h.options[H263_OPT_RPS] = true, h.bci = 1; });
    for (const Case& c : cases) {
        BitWriter w;
        PutPlusHeader(w, c.header);
        EXPECT_EQ(ParseHeader(w).rc, kH263BadHeader) << c.name;
    }

    PlusHeader rps;
    rps.options[H263_OPT_RPS] = true;
    BitWriter good;
    PutPlusHeader(good, rps);
    EXPECT_EQ(ParseHeader(good).rc, kH263Ok);

    for (uint32_t bad : {0u, 6u}) {  // PTYPE source formats
        BitWriter w;
        PutBaselineHeader(w, bad, 0, 10);
        EXPECT_EQ(ParseHeader(w).rc, kH263BadHeader) << bad;
    }
    BitWriter marker;
    marker.Put(0x20, 22);
    marker.Put(0, 8);
    marker.Put("1100001000000");  // PTYPE bit 2 set
    EXPECT_EQ(ParseHeader(marker).rc, kH263BadHeader);
    BitWriter sac;
    sac.Put(0x20, 22);
    sac.Put(0, 8);
    sac.Put("1000001000100");  // SAC in PTYPE
    sac.Put(0, 7);
    EXPECT_EQ(ParseHeader(sac).rc, kH263BadHeader);
}

// What the conversion looks at before anything is written: PTYPE's source
// format of the first picture, found after leading bytes, 7 for a version 2
// header whatever format its OPPTYPE names, and none without a start code.
TEST(H263PictureHeader, SourceFormatOfTheFirstPicture)
{
    auto format = [](const std::vector<uint8_t>& bytes) {
        return h263PictureSourceFormat(bytes.data(), static_cast<uint32_t>(bytes.size()));
    };
    BitWriter qcif;
    PutBaselineHeader(qcif, 2, 0, 10);
    qcif.AlignZero();
    EXPECT_EQ(format(qcif.Bytes()), 2);
    BitWriter big;
    big.Put(0x12345678, 32);
    PutBaselineHeader(big, 5, 1, 10);
    big.AlignZero();
    EXPECT_EQ(format(big.Bytes()), 5);
    BitWriter plus;
    PutPlusHeader(plus, PlusHeader{});
    plus.AlignZero();
    EXPECT_EQ(format(plus.Bytes()), 7);
    EXPECT_EQ(format(SplitPictures(ReadFile(DataPath("p_slices.263"))).at(0)), 7);
    EXPECT_EQ(format(std::vector<uint8_t>(40, 0x55)), -1);
    EXPECT_EQ(format({0x00, 0x00, 0x80}), -1);
    EXPECT_EQ(h263PictureSourceFormat(nullptr, 0), -1);
}

H263DecoderState GobReader(const std::vector<uint8_t>& bytes, uint32_t bit)
{
    H263DecoderState s{};
    h263SetData(s, bytes.data(), static_cast<uint32_t>(bytes.size()));
    h263FlushBits(s, bit);
    return s;
}

TEST(H263GobHeader, ReadsPlainAndZeroStuffedHeaders)
{
    BitWriter w;
    PutGobHeader(w, 3, 17);
    auto s = GobReader(w.Bytes(), 0);
    ASSERT_EQ(h263ParseGOBHeader(s), 1);
    EXPECT_EQ(s.gn, 3u);
    EXPECT_EQ(s.quant, 17u);
    EXPECT_EQ(h263BitOffset(s), 29u);

    BitWriter stuffed;
    stuffed.Put("101");
    stuffed.AlignZero();  // five stuffing zeros
    PutGobHeader(stuffed, 4, 9);
    auto t = GobReader(stuffed.Bytes(), 3);
    ASSERT_EQ(h263ParseGOBHeader(t), 1);
    EXPECT_EQ(t.gn, 4u);
    EXPECT_EQ(h263BitOffset(t), 8u + 29u);
}

TEST(H263GobHeader, NoHeaderOutOfSyncAndEndCode)
{
    const std::vector<uint8_t> data = {0x80, 0x00};
    auto none = GobReader(data, 0);
    EXPECT_EQ(h263ParseGOBHeader(none), 0);
    EXPECT_EQ(h263BitOffset(none), 0u);

    const std::vector<uint8_t> zeros = {0x00, 0x00, 0x40, 0xFF};
    auto lost = GobReader(zeros, 0);
    EXPECT_EQ(h263ParseGOBHeader(lost), -1);

    BitWriter end;
    end.Put(1, 17);
    end.Put(31, 5);
    end.Put(0xFF, 8);
    auto e = GobReader(end.Bytes(), 0);
    EXPECT_EQ(h263ParseGOBHeader(e), 1);
    EXPECT_EQ(e.gn, 31u);
    EXPECT_EQ(h263BitOffset(e), 22u);
}

// Annex N adds fields to GOB headers that are not read; taking the GOB's
// data from them would shift every later mark.
TEST(H263GobHeader, RefusedInReferenceSelectionPictures)
{
    BitWriter w;
    PutGobHeader(w, 1, 8);
    auto s = GobReader(w.Bytes(), 0);
    s.options[H263_OPT_RPS] = 1;
    EXPECT_EQ(h263ParseGOBHeader(s), -1);
}

}  // namespace
