#include <gtest/gtest.h>

#include <vector>

#include "H263TestSupport.h"
#include "h263/SimpleVideoEncoder.h"
#include "media/video/VideoParams.h"

namespace {

using namespace h263test;

UMC::SimpleEncoderParams ParamsOf(int32_t width, int32_t height)
{
    UMC::SimpleEncoderParams p;
    p.m_width = width;
    p.m_height = height;
    return p;
}

std::vector<uint8_t> FirstPicture(const char* name) { return SplitPictures(ReadFile(DataPath(name))).at(0); }

// An I picture of empty intra macroblocks; with `endAfter` the picture
// stops with an end-of-sequence code after that many.
std::vector<uint8_t> IntraPicture(uint32_t format, uint32_t macroblocks, int endAfter = -1)
{
    BitWriter w;
    PutBaselineHeader(w, format, 0, 10);
    for (uint32_t mb = 0; mb < macroblocks; ++mb) {
        if (int(mb) == endAfter) {
            w.Put(1, 17);
            w.Put(31, 5);  // EOS
            break;
        }
        w.Put("1 0011");  // MCBPC intra, CBPY 0
        for (int b = 0; b < 6; ++b)
            w.Put(0x80 | b, 8);  // INTRADC
    }
    w.AlignZero();
    return w.Bytes();
}

struct Frame {
    std::vector<uint8_t> bytes;
    UMC::MediaData in, out;
    explicit Frame(std::vector<uint8_t> b) : bytes(std::move(b))
    {
        (void)in.SetBufferPointer(bytes.data(), bytes.size());
        (void)in.SetDataSize(bytes.size());
        (void)in.SetTime(1.25, 9.0);
    }
};

TEST(SimpleVideoEncoder, InitRefusesWhatTheArraysCannotHold)
{
    struct Case {
        const char* name;
        int32_t width, height;
        UMC::Status expected;
        int32_t columns, rows;
    };
    const Case cases[] = {
        {"QCIF", 176, 144, UMC::UMC_OK, 11, 9},
        {"odd size rounds up", 170, 130, UMC::UMC_OK, 11, 9},
        {"4CIF, 1584 macroblocks", 704, 576, UMC::UMC_OK, 44, 36},
        {"16CIF", 1408, 1152, UMC::UMC_ERR_FAILED, 0, 0},
        {"one row too many", 704, 592, UMC::UMC_ERR_FAILED, 0, 0},
        {"width 0", 0, 144, UMC::UMC_ERR_FAILED, 0, 0},
        {"height 0", 176, 0, UMC::UMC_ERR_FAILED, 0, 0},
        {"negative", -16, 144, UMC::UMC_ERR_FAILED, 0, 0},
        {"huge", 0x7FFFFFF0, 16, UMC::UMC_ERR_FAILED, 0, 0},
    };
    for (const Case& c : cases) {
        UMC::SimpleVideoEncoder encoder;
        UMC::SimpleEncoderParams params = ParamsOf(c.width, c.height);
        EXPECT_EQ(encoder.Init(&params), c.expected) << c.name;
        EXPECT_EQ(encoder.Analysis().columns, c.columns) << c.name;
        EXPECT_EQ(encoder.Analysis().rows, c.rows) << c.name;
        EXPECT_EQ(encoder.Analysis().errorState, c.expected == UMC::UMC_OK ? 0 : 1) << c.name;
    }
}

TEST(SimpleVideoEncoder, FrameworkOperations)
{
    UMC::SimpleVideoEncoder encoder;
    Frame f(FirstPicture("qcif.263"));
    EXPECT_EQ(encoder.GetFrame(&f.in, &f.out), UMC::UMC_ERR_NOT_INITIALIZED);
    UMC::SimpleEncoderParams info;
    EXPECT_EQ(encoder.GetInfo(&info), UMC::UMC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(encoder.Close(), UMC::UMC_ERR_NOT_INITIALIZED);

    UMC::VideoEncoderParams otherKind;
    EXPECT_EQ(encoder.Init(&otherKind), UMC::UMC_ERR_NULL_PTR);
    EXPECT_EQ(encoder.Init(nullptr), UMC::UMC_ERR_NULL_PTR);
    UMC::SimpleEncoderParams params = ParamsOf(176, 144);
    params.m_bitRate = 64000;
    params.m_spare = 7;
    ASSERT_EQ(encoder.Init(&params), UMC::UMC_OK);
    EXPECT_EQ(encoder.GetFrame(&f.in, nullptr), UMC::UMC_ERR_NULL_PTR);
    EXPECT_EQ(encoder.GetInfo(&otherKind), UMC::UMC_ERR_NULL_PTR);
    ASSERT_EQ(encoder.GetInfo(&info), UMC::UMC_OK);
    EXPECT_EQ(info.m_width, 176);
    EXPECT_EQ(info.m_bitRate, 64000);
    EXPECT_EQ(info.m_spare, 7);
    EXPECT_EQ(encoder.Reset(), UMC::UMC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(encoder.SetParams(&params), UMC::UMC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(encoder.SetParams(nullptr), UMC::UMC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(encoder.Close(), UMC::UMC_OK);
    EXPECT_EQ(encoder.GetFrame(&f.in, &f.out), UMC::UMC_ERR_NOT_INITIALIZED);
}

TEST(SimpleVideoEncoder, GetFrameHandsTheInputOnAndRecordsThePicture)
{
    UMC::SimpleVideoEncoder encoder;
    UMC::SimpleEncoderParams params = ParamsOf(176, 144);
    ASSERT_EQ(encoder.Init(&params), UMC::UMC_OK);
    Frame f(FirstPicture("qcif.263"));
    ASSERT_EQ(encoder.GetFrame(&f.in, &f.out), UMC::UMC_OK);
    EXPECT_EQ(f.out.GetDataPointer(), f.bytes.data());
    EXPECT_EQ(f.out.GetDataSize(), f.bytes.size());
    double start = 0, end = 0;
    (void)f.out.GetTime(start, end);
    EXPECT_EQ(start, 1.25);
    EXPECT_EQ(end, 0.0);
    EXPECT_EQ(f.in.GetDataSize(), 0u);

    const UMC::H263AnalysisState& a = encoder.Analysis();
    EXPECT_EQ(a.markCount, 100u);
    EXPECT_EQ(a.vectorCount, 0u);
    EXPECT_EQ(a.pictureColumns, 11u);
    EXPECT_EQ(a.pictureRows, 9u);
    EXPECT_EQ(a.rowsPerGob, 1u);
    const PacketizerInput in = encoder.PictureMarks(f.bytes);
    EXPECT_TRUE(MarksUsable(in));
    EXPECT_EQ(in.end, a.marks[99]);
}

// A picture recorded fewer marks than a good one before it: the counts are
// this picture's, so the earlier marks cannot pass for its own.
TEST(SimpleVideoEncoder, StaleMarksOfAnEarlierPictureAreNotReported)
{
    UMC::SimpleVideoEncoder encoder;
    UMC::SimpleEncoderParams params = ParamsOf(176, 144);
    ASSERT_EQ(encoder.Init(&params), UMC::UMC_OK);
    Frame full(IntraPicture(2, 99));
    ASSERT_EQ(encoder.GetFrame(&full.in, &full.out), UMC::UMC_OK);
    EXPECT_EQ(encoder.Analysis().markCount, 100u);
    Frame stopped(IntraPicture(2, 99, 33));
    ASSERT_EQ(encoder.GetFrame(&stopped.in, &stopped.out), UMC::UMC_OK);
    EXPECT_EQ(encoder.Analysis().markCount, 34u);
    EXPECT_FALSE(MarksUsable(encoder.PictureMarks(stopped.bytes)));
}

TEST(SimpleVideoEncoder, AFailedPictureFailsEveryLaterOneUntilInit)
{
    UMC::SimpleVideoEncoder encoder;
    UMC::SimpleEncoderParams params = ParamsOf(176, 144);
    ASSERT_EQ(encoder.Init(&params), UMC::UMC_OK);
    Frame garbage(std::vector<uint8_t>(40, 0x55));
    EXPECT_EQ(encoder.GetFrame(&garbage.in, &garbage.out), UMC::UMC_ERR_INVALID_STREAM);
    EXPECT_EQ(encoder.Analysis().errorState, 3);
    EXPECT_EQ(garbage.out.GetDataPointer(), nullptr);
    EXPECT_EQ(garbage.in.GetDataSize(), 40u);
    Frame good(FirstPicture("qcif.263"));
    EXPECT_EQ(encoder.GetFrame(&good.in, &good.out), UMC::UMC_ERR_INVALID_STREAM);
    ASSERT_EQ(encoder.Init(&params), UMC::UMC_OK);
    EXPECT_EQ(encoder.GetFrame(&good.in, &good.out), UMC::UMC_OK);

    // A 16CIF picture does not fit the arrays: a header failure.
    BitWriter w;
    PutBaselineHeader(w, 5, 0, 10);
    w.Put(0, 32);
    Frame big(w.Bytes());
    EXPECT_EQ(encoder.GetFrame(&big.in, &big.out), UMC::UMC_ERR_INVALID_STREAM);
    EXPECT_EQ(encoder.Analysis().markCount, 0u);
}

// Each refused picture keeps why, for the caller's message; a good picture
// and a new Init clear it.
TEST(SimpleVideoEncoder, AFailedPictureKeepsWhy)
{
    auto header = [](uint32_t format) {
        BitWriter w;
        PutBaselineHeader(w, format, 0, 10);
        w.Put(0, 32);
        return w.Bytes();
    };
    std::vector<uint8_t> badCodes = IntraPicture(2, 99);
    badCodes.resize(6);
    badCodes.insert(badCodes.end(), 8, 0x00);  // an MCBPC of zeros is no code
    std::vector<uint8_t> lostGob = IntraPicture(2, 11);  // the first GOB,
    lostGob.insert(lostGob.end(), 8, 0x00);               // then zeros and no GOB start code
    struct Case {
        const char* name;
        std::vector<uint8_t> picture;
        UMC::H263PictureFault fault;
    };
    const Case cases[] = {
        {"no start code", std::vector<uint8_t>(40, 0x55), UMC::H263_FAULT_NO_START_CODE},
        {"source format 0", header(0), UMC::H263_FAULT_HEADER},
        {"16CIF", header(5), UMC::H263_FAULT_TOO_LARGE},
        {"GOB header out of sync", lostGob, UMC::H263_FAULT_GOB_HEADER},
        {"invalid macroblock code", badCodes, UMC::H263_FAULT_MACROBLOCK},
        {"picture ends early", IntraPicture(2, 50), UMC::H263_FAULT_MACROBLOCK},
    };
    for (const Case& c : cases) {
        UMC::SimpleVideoEncoder encoder;
        UMC::SimpleEncoderParams params = ParamsOf(176, 144);
        ASSERT_EQ(encoder.Init(&params), UMC::UMC_OK);
        Frame good(FirstPicture("qcif.263"));
        ASSERT_EQ(encoder.GetFrame(&good.in, &good.out), UMC::UMC_OK);
        EXPECT_EQ(encoder.Analysis().fault, UMC::H263_FAULT_NONE) << c.name;
        Frame bad(c.picture);
        EXPECT_EQ(encoder.GetFrame(&bad.in, &bad.out), UMC::UMC_ERR_INVALID_STREAM) << c.name;
        EXPECT_EQ(encoder.Analysis().fault, c.fault) << c.name;
        ASSERT_EQ(encoder.Init(&params), UMC::UMC_OK);
        EXPECT_EQ(encoder.Analysis().fault, UMC::H263_FAULT_NONE) << c.name;
    }
    EXPECT_STREQ(UMC::H263PictureFaultText(UMC::H263_FAULT_MACROBLOCK), "macroblock layer error");
}

// The conversion refuses a track by this test before the wrapper exists.
TEST(SimpleVideoEncoder, GridFitsUpTo4cifMacroblocks)
{
    EXPECT_TRUE(UMC::SimpleVideoEncoder::GridFits(704, 576));
    EXPECT_TRUE(UMC::SimpleVideoEncoder::GridFits(0, 0));
    EXPECT_TRUE(UMC::SimpleVideoEncoder::GridFits(1408, 100));  // 88 x 7 macroblocks
    EXPECT_FALSE(UMC::SimpleVideoEncoder::GridFits(720, 576));
    EXPECT_FALSE(UMC::SimpleVideoEncoder::GridFits(1408, 1152));
    EXPECT_FALSE(UMC::SimpleVideoEncoder::GridFits(65535, 65535));
}

TEST(SimpleEncoderParams, FrameInfoTakesOnlyNonZeroValues)
{
    UMC::SimpleEncoderParams p = ParamsOf(176, 144);
    p.m_bitRate = 1000;
    VideoParams block;
    block.width = 0;
    block.height = 288;
    block.bitRate = 0;
    EXPECT_EQ(p.SetFrameInfo(block), UMC::UMC_OK);
    EXPECT_EQ(p.m_width, 176);
    EXPECT_EQ(p.m_height, 288);
    EXPECT_EQ(p.m_bitRate, 1000);
    EXPECT_EQ(p.info.width, 176);
    EXPECT_EQ(p.info.height, 288);
    EXPECT_EQ(p.ReadParamFile("anything"), UMC::UMC_OK);
    EXPECT_EQ(p.m_width | p.m_height | p.m_bitRate, 0);
}

}  // namespace
