#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "core/ByteOrder.h"
#include "core/Log.h"
#include "framework/QVXMediaData.h"
#include "media/video/PlatformRandom.h"
#include "media/video/QVXVideoFileH263.h"
#include "media/video/QVXVideoFileH264.h"
#include "media/video/QVXVideoFileMPEG4.h"
#include "media/video/VideoCodecTestFiles.h"

namespace {

using namespace testvideo;

// One RTP packet as the H.263 compressor hands it over.
struct CompressorPacket {
    explicit CompressorPacket(const Bytes& payload, bool marker, uint32_t frameTimeMs, uint8_t payloadType = 34)
        : data(12 + payload.size())
    {
        uint8_t* p = data.GetBufferPointer();
        p[0] = 0x80;
        p[1] = uint8_t((marker ? 0x80 : 0) | payloadType);
        StoreBe16(p + 2, 0x1234);
        StoreBe32(p + 4, 0xDEAD);  // replaced by the frame time
        StoreBe32(p + 8, 0xBEEF);  // replaced by 0x3333, not stored
        std::memcpy(p + 12, payload.data(), payload.size());
        (void)data.SetDataSize(12 + payload.size());
        (void)data.SetFrameTimeTs(frameTimeMs);
        (void)data.SetTimescale(1000);
    }
    QVXMediaData data;
};

class CodecFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedLevel = g_logLevel;
        g_logLevel = 1;  // refused frames print errors by design
        PlatformRandom::Instance().Reset();
        params = VideoParams{};
        params.pictureWidth = 176;
        params.pictureHeight = 144;
        params.frameRate = 15.0;
    }
    void TearDown() override
    {
        g_logLevel = m_savedLevel;
        std::remove(path.c_str());
    }

    VideoParams params;
    std::string path = TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name());

private:
    uint32_t m_savedLevel = 0;
};

TEST_F(CodecFileTest, H263PacketsGatherIntoPaddedFrames)
{
    struct Case {
        std::vector<size_t> payloads;
        uint32_t frameSize, pad;
    };
    const Case cases[] = {{{1000, 1000, 200}, 2280, 0}, {{1000, 201}, 1264, 3}};
    for (const Case& c : cases) {
        params.codecId = 0;
        auto file = CreateForWriting<QVXVideoFileH263>(path, params);
        for (size_t i = 0; i < c.payloads.size(); ++i) {
            CompressorPacket packet(i == 0 ? H263Picture(true, c.payloads[i]) : H263Slice(c.payloads[i]),
                                    i + 1 == c.payloads.size(), 1000);
            EXPECT_TRUE(file->PutVideoFrame(&packet.data));
        }
        EXPECT_EQ(file->m_vidHeaders.CodecInfo.ImageWidth, 176u);  // SRC 2 of the first packet
        EXPECT_EQ(file->m_vidHeaders.CodecInfo.ImageHeight, 144u);
        EXPECT_TRUE(file->Close());
        const std::vector<StoredFrame> frames = ReadStoredFrames(path);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].frameSize, c.frameSize);
        EXPECT_EQ(frames[0].pad, c.pad);
        EXPECT_TRUE(frames[0].iframe);
        ASSERT_EQ(frames[0].packets.size(), c.payloads.size());
        EXPECT_EQ(frames[0].packets[0].header.PktRTPHeader2, 90000u);
        EXPECT_EQ(frames[0].packets[0].header.PktRTPHeader1, 0x80221234u);
    }
}

TEST_F(CodecFileTest, H263PacketOfAnotherPayloadTypeIsNotStored)
{
    auto file = CreateForWriting<QVXVideoFileH263>(path, params);
    CompressorPacket packet(H263Picture(true, 100), true, 0, 96);
    EXPECT_TRUE(file->PutVideoFrame(&packet.data));
    EXPECT_TRUE(file->m_packets.empty());
    EXPECT_TRUE(file->Close());
    EXPECT_TRUE(ReadStoredFrames(path).empty());
}

TEST_F(CodecFileTest, H263PacketsShorterThanTheirHeadersAreRefused)
{
    auto file = CreateForWriting<QVXVideoFileH263>(path, params);
    QVXMediaData tooShort(8);
    (void)tooShort.SetDataSize(8);
    EXPECT_FALSE(file->PutVideoFrame(&tooShort));
    CompressorPacket modeB(Bytes{0x80, 0x40, 0, 0, 0}, true, 0);  // mode B needs 8 header bytes
    EXPECT_FALSE(file->PutVideoFrame(&modeB.data));
    EXPECT_TRUE(file->Close());
    EXPECT_TRUE(ReadStoredFrames(path).empty());
}

TEST_F(CodecFileTest, OversizedFrameIsRefusedAndNotCountedUnlessTheCheckIsOff)
{
    params.codecId = 2;
    for (bool check : {true, false}) {
        params.frameSizeCheck = check;
        auto file = CreateForWriting<QVXVideoFileMPEG4>(path, params);
        const Bytes sample(150000, 0x11);
        EXPECT_EQ(file->PutNextVideoFrame(sample.data(), uint32_t(sample.size()), 0.0, 0, 0), !check);
        EXPECT_EQ(file->m_propHeader.nFrames, check ? 0u : 1u);
        EXPECT_TRUE(file->Close());
    }
}

Bytes Counting(size_t n, uint8_t start = 0)
{
    Bytes b(n);
    std::iota(b.begin(), b.end(), start);
    return b;
}

TEST_F(CodecFileTest, Mpeg4SamplesAreCutAt1400BytesWithContinuousSequenceNumbers)
{
    params.codecId = 2;
    auto file = CreateForWriting<QVXVideoFileMPEG4>(path, params);
    Bytes pvop = {0x00, 0x00, 0x01, 0xB6, 0x50};
    pvop.resize(3000, 0x22);
    EXPECT_TRUE(file->PutNextVideoFrame(pvop.data(), uint32_t(pvop.size()), 21504.0 / 15360.0, 0, 0));
    pvop.resize(2800);
    EXPECT_TRUE(file->PutNextVideoFrame(pvop.data(), uint32_t(pvop.size()), 1.5, 0, 0));
    EXPECT_TRUE(file->Close());
    const std::vector<StoredFrame> frames = ReadStoredFrames(path);
    ASSERT_EQ(frames.size(), 2u);
    const std::vector<size_t> sizes[2] = {{1400, 1400, 200}, {1400, 1400}};
    uint32_t sequence = 6334;  // the first the never-seeded generator gives
    for (size_t f = 0; f < 2; ++f) {
        ASSERT_EQ(frames[f].packets.size(), sizes[f].size());
        for (size_t i = 0; i < sizes[f].size(); ++i) {
            const StoredPacket& p = frames[f].packets[i];
            EXPECT_EQ(p.payload.size(), sizes[f][i]);
            EXPECT_EQ(p.marker(), i + 1 == sizes[f].size());
            EXPECT_EQ(p.payloadType(), 102u);
            EXPECT_EQ(p.sequence(), sequence++);
        }
    }
    EXPECT_EQ(frames[0].packets[0].header.PktRTPHeader2, 126000u);  // rounded, not 125999
    EXPECT_EQ(frames[1].packets[0].header.PktRTPHeader2, 135000u);
    EXPECT_EQ(frames[1].packets[0].header.PktArriavalTimeOffset, 9000u);
}

TEST_F(CodecFileTest, Mpeg4IFrameCarriesTheConfigurationInBand)
{
    Bytes dci = {0x00, 0x00, 0x01, 0xB0, 0x08};
    dci.resize(20, 0x44);
    params.dci = dci.data();
    params.dciSize = uint32_t(dci.size());
    params.codecId = 2;
    auto file = CreateForWriting<QVXVideoFileMPEG4>(path, params);
    EXPECT_EQ(file->m_vidHeaders.MPEG4CodecConfig.profilelevelID, 8u);

    // Without a VOS of its own the I-VOP gets the stored configuration in front.
    Bytes ivop = {0x00, 0x00, 0x01, 0xB6, 0x10};
    ivop.resize(1390, 0x33);
    EXPECT_TRUE(file->PutNextVideoFrame(ivop.data(), uint32_t(ivop.size()), 0.0, 0, 0));
    // With one, its VOS-to-VOP bytes become the configuration.
    Bytes withVos = {0x00, 0x00, 0x01, 0xB0, 0x09, 0x00, 0x00, 0x01, 0xB5, 0x77};
    withVos.insert(withVos.end(), ivop.begin(), ivop.end());
    EXPECT_TRUE(file->PutNextVideoFrame(withVos.data(), uint32_t(withVos.size()), 0.1, 0, 0));
    EXPECT_EQ(file->m_vidHeaders.MPEG4CodecConfig.dciSize, 10u);
    EXPECT_TRUE(file->Close());

    const std::vector<StoredFrame> frames = ReadStoredFrames(path);
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(frames[0].packets.size(), 2u);
    EXPECT_EQ(Bytes(frames[0].packets[0].payload.begin(), frames[0].packets[0].payload.begin() + 20), dci);
    EXPECT_EQ(frames[0].packets[0].payload.size() + frames[0].packets[1].payload.size(), 1410u);
    EXPECT_TRUE(frames[0].iframe);
    ASSERT_EQ(frames[1].packets.size(), 1u);
    EXPECT_EQ(frames[1].packets[0].payload, withVos);

    auto reread = OpenForReading<QVXVideoFile>(path);
    EXPECT_EQ(reread->m_vidHeaders.MPEG4CodecConfig.dciSize, 10u);
    EXPECT_EQ(reread->m_vidHeaders.IndxInfo.nIndex, 2u);
    reread->Close();
}

Bytes Nal(uint8_t header, size_t size)
{
    Bytes nal = Counting(size, 1);
    nal[0] = header;
    return nal;
}

Bytes LengthPrefixed(const std::vector<Bytes>& units, uint32_t L = 4)
{
    Bytes sample;
    for (const Bytes& unit : units) {
        for (uint32_t i = 0; i < L; ++i)
            sample.push_back(uint8_t(unit.size() >> (8 * (L - 1 - i))));
        sample.insert(sample.end(), unit.begin(), unit.end());
    }
    return sample;
}

class H264FileTest : public CodecFileTest {
protected:
    void SetUp() override
    {
        CodecFileTest::SetUp();
        dci = {0, 0, 0, 1};
        const Bytes sps = Nal(0x67, 9), pps = Nal(0x68, 4);
        dci.insert(dci.end(), sps.begin(), sps.end());
        dci.insert(dci.end(), {0, 0, 0, 1});
        dci.insert(dci.end(), pps.begin(), pps.end());
        params.codecId = 3;
        params.dci = dci.data();
        params.dciSize = uint32_t(dci.size());
    }
    Bytes dci;
};

TEST_F(H264FileTest, IdrGetsParameterSetsAndFuAFragments)
{
    auto file = CreateForWriting<QVXVideoFileH264>(path, params);
    EXPECT_EQ(file->m_vidHeaders.H264CodecConfig.profile, dci[5]);
    EXPECT_EQ(file->m_vidHeaders.H264CodecConfig.nalUnitLengthSize, 4);
    const Bytes idr = LengthPrefixed({Nal(0x65, 3000)});
    EXPECT_TRUE(file->PutNextVideoFrame(idr.data(), uint32_t(idr.size()), 0.0, 0, 0));
    // The sequence number wraps at 65535 and runs on across frames.
    file->m_rtpTemplate.sequenceNumber = 65535;
    const Bytes slice = LengthPrefixed({Nal(0x41, 50), Nal(0x41, 60)});
    EXPECT_TRUE(file->PutNextVideoFrame(slice.data(), uint32_t(slice.size()), 0.04, 0, 0));
    EXPECT_TRUE(file->Close());

    const std::vector<StoredFrame> frames = ReadStoredFrames(path);
    ASSERT_EQ(frames.size(), 2u);
    const std::vector<StoredPacket>& p = frames[0].packets;
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].payload, Nal(0x67, 9));
    EXPECT_EQ(p[1].payload, Nal(0x68, 4));
    const size_t fragment[] = {1398, 1398, 203};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(p[i].payloadType(), 103u);
        EXPECT_EQ(p[i].sequence(), 6334 + i);
        EXPECT_EQ(p[i].marker(), i == 4);
        if (i >= 2) {
            EXPECT_EQ(p[i].payload.size(), 2 + fragment[i - 2]);
        }
    }
    EXPECT_EQ(p[4].payload[1], 0x45);  // end bit, type 5
    ASSERT_EQ(frames[1].packets.size(), 2u);
    EXPECT_EQ(frames[1].packets[0].sequence(), 65535u);
    EXPECT_EQ(frames[1].packets[1].sequence(), 0u);
    EXPECT_EQ(frames[1].packets[1].header.PktRTPHeader2, 3600u);
}

// Its own parameter sets travel as they are, and the frame is still the key
// frame it is: flagged and indexed.
TEST_F(H264FileTest, SampleWithItsOwnSpsGetsNoInsertedParameterSets)
{
    auto file = CreateForWriting<QVXVideoFileH264>(path, params);
    const Bytes sample = LengthPrefixed({Nal(0x67, 8), Nal(0x68, 4), Nal(0x65, 100)});
    EXPECT_TRUE(file->PutNextVideoFrame(sample.data(), uint32_t(sample.size()), 0.0, 0, 0));
    EXPECT_TRUE(file->Close());
    const std::vector<StoredFrame> frames = ReadStoredFrames(path);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].packets.size(), 3u);
    EXPECT_EQ(frames[0].packets[0].payload, Nal(0x67, 8));
    EXPECT_TRUE(frames[0].iframe);
    auto reread = OpenForReading<QVXVideoFile>(path);
    EXPECT_EQ(reread->m_vidHeaders.IndxInfo.nIndex, 1u);
    reread->Close();
}

TEST_F(H264FileTest, DamagedSamplesStoreNothing)
{
    auto file = CreateForWriting<QVXVideoFileH264>(path, params);
    Bytes pastEnd = LengthPrefixed({Nal(0x41, 10)});
    pastEnd[3] = 11;
    EXPECT_FALSE(file->PutNextVideoFrame(pastEnd.data(), uint32_t(pastEnd.size()), 0.0, 0, 0));
    EXPECT_EQ(file->m_propHeader.nFrames, 0u);
    // An empty unit is skipped rather than written as a zero-byte packet.
    const Bytes withEmpty = LengthPrefixed({Nal(0x41, 10), Bytes{}});
    EXPECT_TRUE(file->PutNextVideoFrame(withEmpty.data(), uint32_t(withEmpty.size()), 0.0, 0, 0));
    EXPECT_TRUE(file->Close());
    const std::vector<StoredFrame> frames = ReadStoredFrames(path);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].packets.size(), 1u);
    EXPECT_TRUE(frames[0].packets[0].marker());
}

TEST_F(H264FileTest, NalLengthSizesOtherThanOneTwoAndFourAreRefused)
{
    params.nalUnitLengthSize = 3;
    auto file = std::make_unique<QVXVideoFileH264>();
    EXPECT_FALSE(file->Initialize(true, &params));
    params.nalUnitLengthSize = 2;
    EXPECT_TRUE(file->Initialize(true, &params));
}

}  // namespace

namespace {

TEST_F(CodecFileTest, StoredMpeg4ConfigurationLongerThanItsBufferIsCutWithAWarning)
{
    FileRecipe recipe;
    recipe.codec = "mp4v";
    Bytes bytes = Build(recipe);
    bytes[68 + 354] = 400 & 0xFF;  // dciSize
    bytes[68 + 355] = 400 >> 8;
    WriteTemp(::testing::UnitTest::GetInstance()->current_test_info()->name(), bytes);
    g_logLevel = 3;
    ::testing::internal::CaptureStderr();
    auto file = OpenForReading<QVXVideoFileMPEG4>(path);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(file->m_vidHeaders.MPEG4CodecConfig.dciSize, 350u);
    EXPECT_NE(err.find("WARN:"), std::string::npos) << err;
    file->Close();
}

}  // namespace
