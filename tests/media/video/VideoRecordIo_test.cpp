#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "LogLevelGuard.h"
#include "core/Log.h"
#include "core/SimpleException.h"
#include "core/ThrownMessage.h"
#include "media/video/VideoFileBuilder.h"
#include "media/video/VideoRecordIo.h"

namespace {

using namespace testvideo;

// An in-memory file holding bytes, and a text sink for dumps.
struct Files {
    Bytes bytes;
    std::FILE* in;
    char text[8192] = {};
    std::FILE* out;
    explicit Files(Bytes b) : bytes(std::move(b))
    {
        in = fmemopen(bytes.data(), bytes.size(), "rb");
        out = fmemopen(text, sizeof text - 1, "w");
    }
    ~Files()
    {
        std::fclose(in);
        if (out != nullptr)
            std::fclose(out);
    }
    std::string Text()
    {
        std::fclose(out);
        out = nullptr;
        return text;
    }
};

TEST(VideoRecordDump, CodecNameIsPrintedAsEightCharactersAtMost)
{
    Bytes b = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};  // no terminating zero
    PutLe32(b, 29u << 16 | 97);  // FrameRate, 16.16
    PutLe32(b, 64000);           // BitRate
    PutLe32(b, 176);             // ImageWidth
    PutLe32(b, 144);             // ImageHeight
    PutLe32(b, 8);               // SizeOfCodecConfig
    Files f(b);
    VID_Header_CodecInfo info;
    ReadVidHeaderCodecInfo(f.in, &info, f.out);
    EXPECT_EQ(f.Text(),
              "VID_Header_CodecInfo:\n"
              "  sizeof():                 28\n"
              "  VideoCodecName:           abcdefgh\n"
              "  FrameRate:                0x001D0061 (16.16 format)\n"
              "  BitRate:                  64000 (bits / second)\n"
              "  ImageWidth:               176\n"
              "  ImageHeight:              144\n"
              "  SizeOfCodecConfig:        8\n");
}

TEST(VideoRecordDump, H264DciIsCutTo350AndPrintedSixteenPerLine)
{
    Bytes b;
    PutLe32(b, 66);    // profile
    PutLe32(b, 0xC0);  // profile_iop
    PutLe32(b, 30);    // level
    for (int i = 0; i < 350; ++i)  // dciBuffer
        b.push_back(static_cast<uint8_t>(i));
    b.push_back(400 & 0xFF);  // dciSize 400
    b.push_back(400 >> 8);
    b.push_back(4);  // nalUnitLengthSize
    b.resize(368, 0);  // padding
    Files f(b);
    VID_Header_H264CodecConfig config;
    ReadVidH264CodecConfig(f.in, &config, f.out);
    EXPECT_EQ(config.dciSize, 350);
    const std::string text = f.Text();
    EXPECT_NE(text.find("  nalUnitLengthSize:        4\n  dciSize:                  350\n  dciBuffer:\n"
                        "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n10 "),
              std::string::npos);
    EXPECT_NE(text.find("5B 5C 5D \n"), std::string::npos);  // 350 = 21 lines and 14 bytes
    EXPECT_EQ(text.substr(text.size() - 4), "5D \n");
}

TEST(VideoRecordDump, EmptyAndFullLineDci)
{
    Bytes b(356, 0);  // profilelevelID(4) dciBuffer(350) dciSize(2)
    b[354] = 16;      // dciSize: one full line
    Files f(b);
    VID_Header_MPEG4CodecConfig config;
    ReadVidMPEG4CodecConfig(f.in, &config, f.out);
    const std::string text = f.Text();
    EXPECT_EQ(text.substr(text.size() - 50), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n\n");

    Bytes empty(356, 0);
    Files g(empty);
    ReadVidMPEG4CodecConfig(g.in, &config, g.out);
    const std::string emptyText = g.Text();
    EXPECT_EQ(emptyText.substr(emptyText.size() - 12), "dciBuffer:\n\n");
}

TEST(VideoRecordDump, ShortFormRowsOfFrameAndPacket)
{
    Bytes b;
    PutLe32(b, 548);         // frame: FrameSize
    PutLe32(b, 2);           // frame: PacketCount
    PutLe32(b, 3);           // frame: FramePad
    PutLe32(b, 316);         // packet: PacketSize
    PutLe32(b, 90);          // packet: PktArriavalTimeOffset
    PutLe32(b, 0x80A20065);  // packet: PktRTPHeader1
    PutLe32(b, 90000);       // packet: PktRTPHeader2
    Files f(b);
    VID_VideoFrame frame;
    VID_RTPPacket packet;
    ReadVidVideoFrame(f.in, &frame, f.out, false);
    ReadVidRTPPacket(f.in, &packet, f.out, false);
    EXPECT_EQ(f.Text(), "548      2        3        316      90       80A20065      90000 ");
}

TEST(VideoRecordIo, Version10FrameHeaderSkipsFurtherExtensionBytes)
{
    LogLevelGuard level(3);
    Bytes b;
    PutLe32(b, 40);  // FrameSize
    PutLe32(b, 0);   // PacketCount
    PutLe32(b, 0);   // FramePad
    PutLe32(b, 10);  // ExtDataSize: 6 bytes beyond VID_FrameInfo
    PutLe32(b, 1);   // frmFlags: an I-frame
    b.resize(b.size() + 6, 0xEE);
    PutLe32(b, 0x12345678);
    Files f(b);
    VideoFrameHeaderRecord header;
    testing::internal::CaptureStderr();
    ReadVideoFrameHeaderForVersion(f.in, 10, &header, nullptr, false);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("6 bytes of Extra extended data found in Packet"),
              std::string::npos);
    EXPECT_TRUE(VideoFrameIsIFrame(10, &header));
    uint8_t next[4];
    ASSERT_EQ(std::fread(next, 1, 4, f.in), 4u);
    EXPECT_EQ(next[0], 0x78);
}

TEST(VideoRecordIo, ZeroLengthPayloadCannotBeReadButCanBeSkipped)
{
    Files f(Bytes(8, 0));
    uint8_t buffer[4];
    EXPECT_EQ(MessageOf([&] { ReadVidPayload(f.in, 0, buffer); }), "Unable to read 0 bytes from file");
    ReadVidPayload(f.in, 0, nullptr);
    EXPECT_EQ(MessageOf([&] { ReadVidPayload(f.in, 9, buffer); }), "Unable to read 9 bytes from file");
}

TEST(VideoRecordIo, PacketSizesOutsideTheRecordAreRefused)
{
    struct Case {
        uint32_t version;
        uint32_t packetSize;
        const char* message;  // empty: accepted
    };
    const Case cases[] = {
        {8, 0, "Invalid packet size 0: smaller than its 16-byte packet header"},
        {8, 15, "Invalid packet size 15: smaller than its 16-byte packet header"},
        {10, 19, "Invalid packet size 19: smaller than its 20-byte packet header"},
        {9, 16 + 5000, "Invalid packet size 5016: its payload of 5000 bytes exceeds the 4800 bytes a packet may hold"},
        {9, 16 + 4800, ""},
        {10, 20 + 4801, "Invalid packet size 4821: its payload of 4801 bytes exceeds the 4800 bytes a packet may hold"},
        {10, 20, ""},
    };
    for (const Case& c : cases) {
        Bytes b;
        PutLe32(b, c.packetSize);  // PacketSize
        PutLe32(b, 0);             // PktArriavalTimeOffset
        PutLe32(b, 0x80220001);    // PktRTPHeader1
        PutLe32(b, 3000);          // PktRTPHeader2
        PutLe32(b, 0);             // ExtDataSize (version 10)
        Files f(b);
        auto packet = std::make_unique<VideoPacketRecord>();
        EXPECT_EQ(MessageOf([&] { ReadVideoPacketHeader(f.in, c.version, packet.get(), nullptr, false); }),
                  c.message)
            << c.packetSize;
    }
}

TEST(VideoRecordIo, PaddingAboveFourIsRefused)
{
    char text[64];
    std::FILE* out = fmemopen(text, sizeof text, "w");
    EXPECT_EQ(MessageOf([&] { WriteVideoFramePadding(out, 5); }), "Invalid frame padding: 5");
    VideoHeaderRecord headers;
    EXPECT_EQ(MessageOf([&] { WriteVideoCodecHeaders(out, 8, 5, &headers); }), "Invalid padding size found: 5");
    std::fclose(out);
}

// A stored configuration size or DCI size that cannot be true is reported,
// whichever the codec; a true one is read in silence.
TEST(VideoRecordIo, ImpossibleConfigurationSizesAreWarned)
{
    struct Row {
        const char* name;
        uint32_t configSize;
        size_t dciSizeAt;  // 0: no DCI in the configuration
        uint16_t dciSize;
        const char* warning;  // null: none
    };
    const Row rows[] = {
        {"s263", 8, 0, 0, nullptr},
        {"s263", 0xFFFFFFFF, 0, 0, "Invalid codec configuration size 4294967295 for s263"},
        {"s263+", 0, 0, 0, "Invalid codec configuration size 0 for s263+"},
        {"mp4v", 356, 354, 350, nullptr},
        {"mp4v", 8, 354, 20, "Invalid codec configuration size 8 for mp4v: its configuration has 356 bytes"},
        {"mp4v", 356, 354, 351, "MPEG-4 decoder configuration of 351 bytes cut to 350"},
        {"s264", 368, 362, 0, nullptr},
        {"s264", 356, 362, 0, "Invalid codec configuration size 356 for s264"},
        {"s264", 368, 362, 0xFFFF, "H.264 decoder configuration of 65535 bytes cut to 350"},
        {"what", 99, 0, 0, nullptr},  // no configuration is read
    };
    LogLevelGuard level(LogLevel::kWarning);
    for (const Row& row : rows) {
        VideoHeaderRecord headers;
        std::memcpy(headers.CodecInfo.VideoCodecName, row.name, std::strlen(row.name));
        headers.CodecInfo.SizeOfCodecConfig = row.configSize;
        Bytes config(368, 0);
        if (row.dciSizeAt != 0) {
            config[row.dciSizeAt] = uint8_t(row.dciSize & 0xFF);
            config[row.dciSizeAt + 1] = uint8_t(row.dciSize >> 8);
        }
        Files f(config);
        testing::internal::CaptureStderr();
        ReadVideoCodecConfig(f.in, headers.CodecInfo.VideoCodecName, &headers, nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        if (row.warning == nullptr)
            EXPECT_EQ(log, "") << row.name << " " << row.configSize;
        else
            EXPECT_TRUE(log.starts_with("WARN:") && log.find(row.warning) != std::string::npos) << log;
    }
}

TEST(VideoRecordIo, HeaderSetRoundTrips)
{
    VideoHeaderRecord headers;
    headers.NTSInfo = {11, 22};
    headers.IndxInfo = {3, 4000};
    std::memcpy(headers.CodecInfo.VideoCodecName, "s264", 4);
    headers.CodecInfo.SizeOfCodecConfig = 368;
    headers.H264CodecConfig.dciSize = 5;
    headers.H264CodecConfig.dciBuffer[4] = 0x67;
    headers.H264CodecConfig.nalUnitLengthSize = 4;
    headers.FileInfo.MediaLengthMs = 987;
    PROP_Header_Info prop;
    prop.SetFileType(PROP_Header_Info::kVideoType);
    prop.Version = 10;
    prop.Size = 452;
    char buffer[1024] = {};
    std::FILE* f = fmemopen(buffer, sizeof buffer, "w+b");
    WriteVideoHeaders(f, &prop, &headers);
    EXPECT_EQ(ftello(f), 452);
    std::rewind(f);
    PROP_Header_Info propBack;
    VideoHeaderRecord back;
    ReadVideoHeaders(f, &propBack, &back, nullptr);
    std::fclose(f);
    EXPECT_EQ(back.NTSInfo.StartAudioNTS, 22u);
    EXPECT_EQ(back.IndxInfo.IOffset, 4000u);
    EXPECT_EQ(back.H264CodecConfig.dciBuffer[4], 0x67);
    EXPECT_EQ(back.H264CodecConfig.nalUnitLengthSize, 4);
    EXPECT_EQ(back.FileInfo.MediaLengthMs, 987u);
}

}  // namespace
