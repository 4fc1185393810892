#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/Log.h"
#include "media/MediaFormats.h"
#include "media/video/QVXVideoFile.h"
#include "media/video/VideoFileBuilder.h"
#include "media/video/VideoLayout.h"
#include "media/video/VideoParams.h"
#include "media/video/VideoRecordIo.h"

namespace {

using namespace testvideo;

struct QuietLog {
    uint32_t saved = g_logLevel;
    explicit QuietLog(uint32_t level = 2) { g_logLevel = level; }
    ~QuietLog() { g_logLevel = saved; }
};

struct LayoutRow {
    uint32_t version;  // as stored
    const char* codec;
    uint32_t codecId;
    uint32_t headerSize;      // PROP_Header_Info.Size and first-frame offset
    uint32_t fileInfoOffset;  // 0: no VID_FileInfo
    uint32_t frameHeader;
    uint32_t packetHeader;
};

const LayoutRow kLayout[] = {
    {1, "s263", VIDEO_CODEC_H263, 76, 0, 12, 16},
    {8, "s263", VIDEO_CODEC_H263, 76, 0, 12, 16},
    {9, "s263", VIDEO_CODEC_H263, 76, 0, 16, 16},
    {10, "s263", VIDEO_CODEC_H263, 92, 76, 20, 20},
    {8, "s263+", VIDEO_CODEC_H263_1998, 76, 0, 12, 16},
    {10, "s263+", VIDEO_CODEC_H263_1998, 92, 76, 20, 20},
    {8, "mp4v", VIDEO_CODEC_MPEG4, 424, 0, 12, 16},
    {9, "mp4v", VIDEO_CODEC_MPEG4, 424, 0, 16, 16},
    {10, "mp4v", VIDEO_CODEC_MPEG4, 440, 424, 20, 20},
    {1, "s264", VIDEO_CODEC_H264, 436, 0, 12, 16},
    {9, "s264", VIDEO_CODEC_H264, 436, 0, 16, 16},
    {10, "s264", VIDEO_CODEC_H264, 452, 436, 20, 20},
    {8, "xvid", 4, 68, 0, 12, 16},
    {10, "xvid", 4, 84, 68, 20, 20},
};

class VideoLayout : public testing::TestWithParam<LayoutRow> {};

TEST_P(VideoLayout, SizesOffsetsAndPadding)
{
    QuietLog quiet;
    const LayoutRow& row = GetParam();
    EXPECT_EQ(VideoCodecFromName(row.codec), row.codecId);
    EXPECT_EQ(VideoTotalHeaderSize(row.version, row.codecId), row.headerSize);
    EXPECT_EQ(VideoHeaderPadding(row.version, row.codecId), 0u);
    EXPECT_EQ(VideoFrameHeaderSizeLogged(row.version), row.frameHeader);
    EXPECT_EQ(VideoPacketHeaderSize(row.version), row.packetHeader);
    if (row.fileInfoOffset != 0) {
        EXPECT_EQ(VideoFileInfoOffset(row.version, row.codecId), row.fileInfoOffset);
    }

    // A file laid out by hand opens with its first frame at Size and scans whole.
    FileRecipe recipe;
    recipe.version = row.version;
    recipe.codec = row.codec;
    recipe.frames = SampleFrames();
    const Bytes bytes = Build(recipe);
    ASSERT_EQ(GetLe32(bytes, 8), row.headerSize);
    // The first frame header's FrameSize counts the header, both packets and the pad.
    const uint32_t firstFrame = row.frameHeader + 2 * row.packetHeader + 501;
    EXPECT_EQ(GetLe32(bytes, row.headerSize), (firstFrame + 3) & ~3u);

    const std::string path = WriteTemp("layout", bytes);
    QVXVideoFile file;
    ASSERT_TRUE(file.Initialize(false, nullptr));
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.m_firstFrameOffset, row.headerSize);
    EXPECT_EQ(file.m_codecId, row.codecId);
    EXPECT_EQ(file.ScanFrames(), 4u);
    EXPECT_TRUE(file.Close());
}

// The writer path: placeholder headers, one frame, final headers and index
// at Close give exactly the bytes of the hand-made layout.
TEST_P(VideoLayout, WriterProducesTheSameBytes)
{
    QuietLog quiet;
    const LayoutRow& row = GetParam();
    FileRecipe recipe;
    recipe.version = row.version;
    recipe.codec = row.codec;
    recipe.frames = {SampleFrames()[0]};
    recipe.frames[0].iframe = false;
    recipe.mediaLengthMs = 1234;
    const Bytes expected = Build(recipe);

    VideoParams params;
    params.codecId = row.codecId;
    params.mediaLengthMs = 1234;
    const std::string path = TempPath("writer");
    QVXVideoFile file;
    file.SetVersion(row.version);
    ASSERT_TRUE(file.Initialize(true, &params));
    VID_Header_CodecInfo& info = file.m_vidHeaders.CodecInfo;
    std::memcpy(info.VideoCodecName, row.codec, std::strlen(row.codec));
    info.FrameRate = PackFrameRate(15.0);
    info.BitRate = 64000;
    info.ImageWidth = 176;
    info.ImageHeight = 144;
    info.SizeOfCodecConfig = ConfigSize(row.codec);
    file.m_vidHeaders.H263CodecConfig.level = 10;
    ASSERT_TRUE(file.Open(path.c_str()));
    file.WriteHeaders();

    uint32_t frameSize = VideoFrameHeaderSizeLogged(row.version);
    for (const Packet& p : recipe.frames[0].packets) {
        auto record = std::make_unique<VideoPacketRecord>();
        record->payloadSize = static_cast<uint32_t>(p.payload.size());
        std::memcpy(record->payload, p.payload.data(), p.payload.size());
        record->header = {VideoPacketHeaderSize(row.version) + record->payloadSize, p.arrival, p.word1, p.ts};
        frameSize += record->header.PacketSize;
        file.m_packets.push_back(std::move(record));
    }
    const uint32_t pad = (4 - frameSize % 4) % 4;
    VideoFrameSetSize(row.version, &file.m_frameHeader, frameSize + pad);
    VideoFrameSetPacketCount(row.version, &file.m_frameHeader, 2);
    VideoFrameSetPad(row.version, &file.m_frameHeader, pad);
    file.m_frameHeader.ExtDataSize = 4;
    file.WriteCurrentFrameHeader();
    file.WritePackets();
    WriteVideoFramePadding(file.m_file, pad);
    file.ClearPackets();
    file.m_propHeader.nFrames = 1;
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(path), expected);
}

INSTANTIATE_TEST_SUITE_P(ByVersionAndCodec, VideoLayout, testing::ValuesIn(kLayout));

TEST(VideoLayoutRules, PacketSizesByVersion)
{
    QuietLog quiet;
    EXPECT_EQ(VideoPacketHeaderSize(10) + 100, 120u);
    EXPECT_EQ(VideoPacketHeaderSize(9) + 100, 116u);
    EXPECT_EQ(VideoPayloadSize(10, 120), 100u);
    EXPECT_EQ(VideoPayloadSize(9, 116), 100u);
    // Unknown stored versions: below 9 read as 8, from 10 as 10.
    EXPECT_EQ(VideoFrameHeaderSizeLogged(5), 12u);
    EXPECT_EQ(VideoFrameHeaderSizeLogged(11), 20u);
    EXPECT_EQ(VideoPacketHeaderSize(11), 20u);
}

TEST(VideoLayoutRules, CodecNamesIncludeTheirTerminatingZero)
{
    struct Case {
        const char name[8];
        uint32_t id;
    };
    const Case cases[] = {
        {"s263+", 1}, {"s263", 0}, {"mp4v", 2}, {"s264", 3}, {"s263x", 4},
        {"S263", 4},  {"mp4vx", 4}, {"s2640", 4}, {"", 4},
        {{'s', '2', '6', '4', ' ', ' ', ' ', ' '}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoCodecFromName(c.name), c.id) << c.name;
}

TEST(VideoLayoutRules, VersionNames)
{
    EXPECT_STREQ(VideoVersionName(1), "Video Version 7");
    EXPECT_STREQ(VideoVersionName(8), "Video Version 8");
    EXPECT_STREQ(VideoVersionName(9), "Video Version 9");
    EXPECT_STREQ(VideoVersionName(10), "Video Version 10");
    EXPECT_STREQ(VideoVersionName(7), "Unknown Video Version");
    EXPECT_STREQ(VideoVersionName(11), "Unknown Video Version");
}

TEST(VideoLayoutRules, FrameRateIsPackedAsWholeFramesAndHundredths)
{
    EXPECT_EQ(PackFrameRate(15.0), 15u << 16);
    EXPECT_EQ(PackFrameRate(12.5), 12u << 16 | 50);
    EXPECT_EQ(PackFrameRate(29.97), 29u << 16 | 97);
}

}  // namespace
