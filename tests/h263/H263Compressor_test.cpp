#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "H263TestSupport.h"
#include "core/ByteOrder.h"
#include "framework/QVXMediaData.h"
#include "h263/H263Compressor.h"
#include "h263/SimpleEncoderParams.h"
#include "h263/SimpleVideoEncoder.h"
#include "media/MediaFormats.h"
#include "media/video/QVXVideoFile.h"
#include "media/video/VideoParams.h"

namespace {

using namespace h263test;

struct StoredPacket {
    std::vector<uint8_t> bytes;
    uint32_t frameTimeTs = 0;
    uint32_t timescale = 0;
    double start = 0;
};

// Keeps what the compressor hands over; refuses the call numbered failAt.
class RecordingVideoFile : public QVXVideoFile {
public:
    bool PutVideoFrame(QVXMediaData* packet) override
    {
        if (++calls == failAt)
            return false;
        StoredPacket p;
        p.bytes.assign(packet->GetDataPointer(), packet->GetDataPointer() + packet->GetDataSize());
        (void)packet->GetFrameTimeTs(&p.frameTimeTs);
        (void)packet->GetTimescale(&p.timescale);
        double end = 0;
        (void)packet->GetTime(p.start, end);
        packets.push_back(std::move(p));
        return true;
    }

    std::vector<StoredPacket> packets;
    int calls = 0;
    int failAt = 0;
};

const char* const kArgs[] = {"H263Compressor", "3gp", "", ""};

VideoParams ParamsFor(uint32_t width, uint32_t height, uint32_t codecId = VIDEO_CODEC_H263)
{
    VideoParams p;
    p.width = width;
    p.height = height;
    p.codecId = codecId;
    return p;
}

uint16_t Sequence(const StoredPacket& p) { return LoadBe16(p.bytes.data() + 2); }
bool Marker(const StoredPacket& p) { return (p.bytes[1] & 0x80) != 0; }

// The frame's media bytes put back from its packets: RFC 2190 drops the
// shared first byte of a packet whose SBIT is set; RFC 2429 restores the two
// zero bytes P stands for.
std::vector<uint8_t> Reassemble(const std::vector<StoredPacket>& packets, size_t from, size_t to, bool rfc2429)
{
    std::vector<uint8_t> out;
    for (size_t i = from; i < to; ++i) {
        const uint8_t* payload = packets[i].bytes.data() + 12;
        const size_t size = packets[i].bytes.size() - 12;
        size_t skip = 0;
        if (rfc2429) {
            skip = 2;
            if (payload[0] & 0x04)
                out.insert(out.end(), {0, 0});
        } else {
            skip = (payload[0] & 0x80) ? 8 : 4;
            if ((payload[0] >> 3) & 7)
                ++skip;
        }
        out.insert(out.end(), payload + skip, payload + size);
    }
    return out;
}

struct Stream {
    const char* file;
    uint32_t width, height;
};

void StoreStream(const Stream& s, uint32_t codecId)
{
    SCOPED_TRACE(s.file);
    const std::vector<std::vector<uint8_t>> pictures = SplitPictures(ReadFile(DataPath(s.file)));
    ASSERT_FALSE(pictures.empty());
    VideoParams params = ParamsFor(s.width, s.height, codecId);
    H263Compressor compressor;
    ASSERT_EQ(compressor.Init(4, kArgs, &params), 0);
    RecordingVideoFile file;
    compressor.SetOutputFile(&file);
    size_t first = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int ts = static_cast<int>(i * 3003);
        ASSERT_EQ(compressor.ProcessFrame(pictures[i].data(), static_cast<int>(pictures[i].size()), i / 29.97, ts,
                                          90000),
                  0)
            << "picture " << i;
        ASSERT_GT(file.packets.size(), first);
        for (size_t k = first; k < file.packets.size(); ++k) {
            const StoredPacket& p = file.packets[k];
            EXPECT_LE(p.bytes.size(), 12u + 1480u);
            EXPECT_EQ(p.bytes[0], 0x80);
            EXPECT_EQ(p.bytes[1] & 0x7F, 34);
            EXPECT_EQ(Marker(p), k + 1 == file.packets.size());
            EXPECT_EQ(Sequence(p), static_cast<uint16_t>(k + 1));
            EXPECT_EQ(LoadBe32(p.bytes.data() + 4), static_cast<uint32_t>(ts));
            EXPECT_EQ(LoadBe32(p.bytes.data() + 8), 0u);
            EXPECT_EQ(p.frameTimeTs, static_cast<uint32_t>(ts));
            EXPECT_EQ(p.timescale, 90000u);
        }
        EXPECT_EQ(Reassemble(file.packets, first, file.packets.size(), codecId == VIDEO_CODEC_H263_1998),
                  pictures[i])
            << "picture " << i;
        first = file.packets.size();
    }
    EXPECT_EQ(compressor.framesProcessed(), static_cast<int>(pictures.size()));
}

TEST(H263Compressor, RealFramesStoreAndReassembleRfc2190)
{
    const Stream streams[] = {
        {"sqcif.263", 128, 96},   {"qcif.263", 176, 144},        {"qcif_q1.263", 176, 144},
        {"qcif_gob.263", 176, 144}, {"qcif_mv4.263", 176, 144},  {"qcif_dquant.263", 176, 144},
        {"cif.263", 352, 288},    {"4cif.263", 704, 576},        {"p_custom.263", 320, 240},
    };
    for (const Stream& s : streams)
        StoreStream(s, VIDEO_CODEC_H263);
}

TEST(H263Compressor, RealFramesStoreAndReassembleRfc2429)
{
    const Stream streams[] = {
        {"qcif_q1.263", 176, 144}, {"p_aic_q1.263", 176, 144}, {"p_all.263", 176, 144}, {"4cif.263", 704, 576},
    };
    for (const Stream& s : streams)
        StoreStream(s, VIDEO_CODEC_H263_1998);
}

// The grid is the picture's own: QCIF pictures in a track whose sample entry
// says CIF are cut at their own macroblocks.
TEST(H263Compressor, PictureSizeDifferentFromTheSampleEntry)
{
    StoreStream({"qcif_q1.263", 352, 288}, VIDEO_CODEC_H263);
    StoreStream({"cif.263", 176, 144}, VIDEO_CODEC_H263);
}

TEST(H263Compressor, OnePacketFrameRtpHeaderBytes)
{
    std::vector<uint8_t> picture;
    for (const std::vector<uint8_t>& p : SplitPictures(ReadFile(DataPath("sqcif.263")))) {
        if (p.size() <= 1470)
            picture = p;
    }
    ASSERT_FALSE(picture.empty());
    VideoParams params = ParamsFor(128, 96);
    H263Compressor compressor;
    ASSERT_EQ(compressor.Init(4, kArgs, &params), 0);
    RecordingVideoFile file;
    compressor.SetOutputFile(&file);
    ASSERT_EQ(compressor.ProcessFrame(picture.data(), static_cast<int>(picture.size()), 0.0, 6000, 90000), 0);
    ASSERT_EQ(file.packets.size(), 1u);
    const std::vector<uint8_t> header(file.packets[0].bytes.begin(), file.packets[0].bytes.begin() + 12);
    EXPECT_EQ(header, (std::vector<uint8_t>{0x80, 0xA2, 0x00, 0x01, 0x00, 0x00, 0x17, 0x70, 0, 0, 0, 0}));
    EXPECT_EQ(file.packets[0].bytes.size(), 12 + 4 + picture.size());
}

TEST(H263Compressor, TimestampFormula)
{
    struct Case {
        int tsUnits;
        unsigned timescale;
        uint32_t expected;
    };
    const Case cases[] = {
        {5, 7, 64286},       {1001, 30000, 3003},  {6000, 90000, 6000},
        {1, 180000, 1},      {-1, 90000, 0xFFFFFFFFu}, {0x7FFFFFFF, 1000, static_cast<uint32_t>(193273528230ull)},
    };
    for (const Case& c : cases) {
        uint32_t ts = 0;
        ASSERT_TRUE(H263Compressor::FrameTimestamp(c.tsUnits, c.timescale, ts)) << c.tsUnits << "/" << c.timescale;
        EXPECT_EQ(ts, c.expected) << c.tsUnits << "/" << c.timescale;
    }
    uint32_t ts = 0;
    EXPECT_FALSE(H263Compressor::FrameTimestamp(5, 0, ts));
}

struct Ready {
    VideoParams params = ParamsFor(176, 144);
    H263Compressor compressor;
    RecordingVideoFile file;
    Ready()
    {
        EXPECT_EQ(compressor.Init(4, kArgs, &params), 0);
        compressor.SetOutputFile(&file);
    }
};

std::vector<PayloadPacket> ThreePackets(const std::vector<uint8_t>& data)
{
    std::vector<PayloadPacket> list(3);
    for (size_t i = 0; i < list.size(); ++i) {
        list[i].header[0] = static_cast<uint8_t>(i);
        list[i].headerLength = 4;
        list[i].payload = data.data() + i * 10;
        list[i].payloadLength = 10;
    }
    return list;
}

TEST(H263Compressor, StoreFailureMidFrame)
{
    Ready r;
    r.file.failAt = 2;
    const std::vector<uint8_t> data(30, 0xAB);
    const std::vector<PayloadPacket> list = ThreePackets(data);
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.compressor.StorePackets(list.data(), 3, 0.5, 45, 90), -882);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Failed to process video chunk!\n");
    ASSERT_EQ(r.file.packets.size(), 1u);
    EXPECT_EQ(r.file.calls, 2);
    EXPECT_FALSE(Marker(r.file.packets[0]));
    // The third packet was never built: the next one takes sequence 3.
    r.file.failAt = 0;
    ASSERT_EQ(r.compressor.StorePackets(list.data(), 1, 0.5, 45, 90), 0);
    EXPECT_EQ(Sequence(r.file.packets.back()), 3);
    EXPECT_TRUE(Marker(r.file.packets.back()));
    EXPECT_EQ(LoadBe32(r.file.packets.back().bytes.data() + 4), 45000u);
}

TEST(H263Compressor, SequenceRunsAcrossFramesAndWraps)
{
    Ready r;
    const std::vector<uint8_t> data(30, 0xAB);
    const std::vector<PayloadPacket> list = ThreePackets(data);
    ASSERT_EQ(r.compressor.StorePackets(list.data(), 3, 0, 0, 90000), 0);
    ASSERT_EQ(r.compressor.StorePackets(list.data(), 3, 0, 0, 90000), 0);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Sequence(r.file.packets[i]), i + 1);
        EXPECT_EQ(Marker(r.file.packets[i]), i == 2 || i == 5);
    }
    for (int i = 0; i < 65535 - 6; ++i)
        ASSERT_EQ(r.compressor.StorePackets(list.data(), 1, 0, 0, 90000), 0);
    ASSERT_EQ(r.compressor.StorePackets(list.data(), 3, 0, 0, 90000), 0);
    const size_t n = r.file.packets.size();
    EXPECT_EQ(Sequence(r.file.packets[n - 4]), 65535);
    EXPECT_EQ(Sequence(r.file.packets[n - 3]), 0);
    EXPECT_EQ(Sequence(r.file.packets[n - 2]), 1);
    EXPECT_EQ(Sequence(r.file.packets[n - 1]), 2);
}

TEST(H263Compressor, StorePacketsRefusesWhatThePacketBufferCannotHold)
{
    Ready r;
    const std::vector<uint8_t> data(3000, 0x11);
    PayloadPacket big;
    big.headerLength = 8;
    big.payload = data.data();
    big.payloadLength = 1473;  // 8 + 1473 = 1481
    EXPECT_EQ(r.compressor.StorePackets(&big, 1, 0, 0, 90000), -882);
    big.headerLength = 9;
    big.payloadLength = 10;
    EXPECT_EQ(r.compressor.StorePackets(&big, 1, 0, 0, 90000), -882);
    EXPECT_TRUE(r.file.packets.empty());
    big.headerLength = 8;
    big.payloadLength = 1472;
    EXPECT_EQ(r.compressor.StorePackets(&big, 1, 0, 0, 90000), 0);
    ASSERT_EQ(r.file.packets.size(), 1u);
    EXPECT_EQ(r.file.packets[0].bytes.size(), 12u + 1480u);
    EXPECT_EQ(Sequence(r.file.packets[0]), 1) << "a refused packet takes no sequence number";

    // No packets: nothing stored, success. A timescale of 0 has no time.
    EXPECT_EQ(r.compressor.StorePackets(nullptr, 0, 0, 0, 90000), 0);
    EXPECT_EQ(r.compressor.StorePackets(&big, 1, 0, 0, 0), -882);
    EXPECT_EQ(r.file.packets.size(), 1u);
}

// An I picture of empty intra macroblocks that stops with an end-of-sequence
// code after `stopAfter` of them: it parses, but its marks do not cover it.
std::vector<uint8_t> StoppedPicture(uint32_t macroblocks, uint32_t stopAfter, uint32_t fillerBytes)
{
    BitWriter w;
    PutBaselineHeader(w, 2, 0, 10);
    for (uint32_t mb = 0; mb < stopAfter && mb < macroblocks; ++mb) {
        w.Put("1 0011");
        for (int b = 0; b < 6; ++b)
            w.Put(0x80 | b, 8);
    }
    w.Put(1, 17);
    w.Put(31, 5);  // EOS
    w.AlignZero();
    for (uint32_t i = 0; i < fillerBytes; ++i)
        w.Put(0xFF, 8);
    return w.Bytes();
}

TEST(H263Compressor, PictureWithoutMarksGoesWholeOrFails)
{
    Ready r;
    // 33 of 99 macroblocks marked: the stale marks of a full picture before
    // it must not cut it.
    const std::vector<uint8_t> full = SplitPictures(ReadFile(DataPath("qcif_q1.263"))).at(0);
    ASSERT_EQ(r.compressor.ProcessFrame(full.data(), static_cast<int>(full.size()), 0, 0, 90000), 0);
    const size_t before = r.file.packets.size();
    ASSERT_GT(before, 1u);

    const std::vector<uint8_t> small = StoppedPicture(99, 33, 0);
    ASSERT_EQ(r.compressor.ProcessFrame(small.data(), static_cast<int>(small.size()), 0, 3003, 90000), 0);
    ASSERT_EQ(r.file.packets.size(), before + 1);
    const StoredPacket& p = r.file.packets.back();
    EXPECT_TRUE(Marker(p));
    EXPECT_EQ(p.bytes[12] & 0xFF, 0x00) << "mode A, SBIT 0, EBIT 0";
    EXPECT_EQ(std::vector<uint8_t>(p.bytes.begin() + 16, p.bytes.end()), small);

    const std::vector<uint8_t> large = StoppedPicture(99, 33, 1500);
    EXPECT_EQ(r.compressor.ProcessFrame(large.data(), static_cast<int>(large.size()), 0, 6006, 90000), -882);
    EXPECT_EQ(r.file.packets.size(), before + 1);
    EXPECT_EQ(r.compressor.framesProcessed(), 2);
}

TEST(H263Compressor, UnparsablePictureFailsThisAndLaterFrames)
{
    Ready r;
    const std::vector<uint8_t> garbage(100, 0x55);
    EXPECT_EQ(r.compressor.ProcessFrame(garbage.data(), 100, 0, 0, 90000), -882);
    const std::vector<uint8_t> good = SplitPictures(ReadFile(DataPath("qcif.263"))).at(0);
    EXPECT_EQ(r.compressor.ProcessFrame(good.data(), static_cast<int>(good.size()), 0, 0, 90000), -882);
    EXPECT_TRUE(r.file.packets.empty());
    EXPECT_EQ(r.compressor.framesProcessed(), 0);
    EXPECT_EQ(r.compressor.ProcessFrame(nullptr, 10, 0, 0, 90000), -882);
    EXPECT_EQ(r.compressor.ProcessFrame(good.data(), -1, 0, 0, 90000), -882);
}

TEST(H263Compressor, MacroblockBeyondThePacketFailsTheFrame)
{
    // A QCIF I picture with modified quantisation, whose first macroblock
    // codes all 378 coefficients with extended escapes (33 bits each): too
    // long for any packet of 1480 bytes.
    BitWriter w;
    PlusHeader header;
    header.options[H263_OPT_MQ] = true;
    PutPlusHeader(w, header);
    w.Put("011");  // MCBPC intra, CBPC 11
    w.Put("11");   // CBPY 1111
    for (int b = 0; b < 6; ++b) {
        w.Put(0x81, 8);  // INTRADC
        for (int k = 0; k < 63; ++k) {
            w.Put("0000011");  // ESCAPE
            w.Put(k == 62 ? 1 : 0, 1);  // LAST
            w.Put(0, 6);                // RUN
            w.Put(0x80, 8);             // LEVEL -128: extended level follows
            w.Put(0x401, 11);           // EXTENDED-LEVEL
        }
    }
    for (int mb = 1; mb < 99; ++mb) {
        w.Put("1 0011");
        for (int b = 0; b < 6; ++b)
            w.Put(0x81, 8);
    }
    w.AlignZero();
    const std::vector<uint8_t> picture = w.Bytes();
    Ready r;
    testing::internal::CaptureStdout();
    const int rc = r.compressor.ProcessFrame(picture.data(), static_cast<int>(picture.size()), 0, 0, 90000);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, -882);
    EXPECT_EQ(out, "Macroblock size = 12527 too large for packet size = 11776");
    EXPECT_TRUE(r.file.packets.empty());
    EXPECT_EQ(r.compressor.framesProcessed(), 0);
}

class NoEncoderCompressor : public H263Compressor {
protected:
    UMC::SimpleVideoEncoder* CreateEncoder() override { return nullptr; }
};

TEST(H263Compressor, InitCodesAndMessages)
{
    struct Case {
        const char* name;
        int argc;
        std::vector<const char*> argv;
        VideoParams params;
        bool noEncoder;
        int code;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"three arguments", 3, {"H263Compressor", "3gp", ""}, ParamsFor(176, 144), false, 1,
         "Usage: videoencoder [m2|m4|h264|3gp] InputParFile OutputEncodedFile \n", ""},
        {"unknown container", 4, {"H263Compressor", "mp4", "", ""}, ParamsFor(176, 144), false, 2, "",
         "Error: unknown encoder type: mp4 \n"},
        {"no parameter file name", 4, {"H263Compressor", "3gp", nullptr, ""}, ParamsFor(176, 144), false, 3, "",
         "Error: null pointers!\nError: Can't read par file  \n"},
        {"width 0", 4, {"H263Compressor", "3gp", "", ""}, ParamsFor(0, 144), false, 6, "",
         "Error: Video encoder initialization failed\n"},
        {"16CIF", 4, {"H263Compressor", "3gp", "", ""}, ParamsFor(1408, 1152), false, 6, "",
         "Error: Video encoder initialization failed\n"},
        {"no encoder", 4, {"H263Compressor", "3gp", "", ""}, ParamsFor(176, 144), true, 7, "",
         "Error: Can't allocate Media Data objects \n"},
        {"3GP in capitals", 4, {"H263Compressor", "3GP", "", ""}, ParamsFor(176, 144), false, 0, "", ""},
    };
    for (const Case& c : cases) {
        NoEncoderCompressor noEncoder;
        H263Compressor plain;
        H263Compressor& compressor = c.noEncoder ? noEncoder : plain;
        VideoParams params = c.params;
        int code = 0;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        try {
            EXPECT_EQ(compressor.Init(c.argc, c.argv.data(), &params), 0) << c.name;
        } catch (const H263CompressorError& thrown) {
            code = thrown.Code();
        }
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(compressor.initCode(), c.code) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
        EXPECT_EQ(err, c.err) << c.name;
        compressor.Close();
        compressor.Close();
    }
}

TEST(H263Compressor, InitTakesTheSizeFromTheParameterBlock)
{
    VideoParams params = ParamsFor(176, 144);
    params.bitRate = 48000;
    H263Compressor compressor;
    ASSERT_EQ(compressor.Init(4, kArgs, &params), 0);
    ASSERT_NE(compressor.GetEncoderParams(), nullptr);
    EXPECT_EQ(compressor.GetEncoderParams()->info.width, 176);
    EXPECT_EQ(compressor.GetEncoderParams()->info.height, 144);
    EXPECT_EQ(compressor.GetEncoderParams()->m_bitRate, 48000);
    EXPECT_EQ(compressor.Close(), 0);
    EXPECT_EQ(compressor.GetEncoderParams(), nullptr);
    const std::vector<uint8_t> good = SplitPictures(ReadFile(DataPath("qcif.263"))).at(0);
    EXPECT_EQ(compressor.ProcessFrame(good.data(), static_cast<int>(good.size()), 0, 0, 90000), -882);
}

}  // namespace

namespace {

// Damaged pictures either fail or are stored whole and in order: whatever
// the parser makes of them, no packet is oversized and nothing is lost.
TEST(H263Compressor, DamagedPicturesFailOrReassemble)
{
    std::mt19937 rng(31337);
    const Stream streams[] = {{"qcif.263", 176, 144}, {"cif.263", 352, 288}, {"p_all.263", 176, 144}};
    for (const Stream& s : streams) {
        const std::vector<std::vector<uint8_t>> pictures = SplitPictures(ReadFile(DataPath(s.file)));
        int stored = 0;
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> picture = pictures[round % pictures.size()];
            std::uniform_int_distribution<size_t> at(4, picture.size() - 1);
            for (int k = 0; k < 1 + round % 4; ++k)
                picture[at(rng)] ^= static_cast<uint8_t>(1u << (rng() % 8));
            if (round % 5 == 0)
                picture.resize(at(rng));
            VideoParams params = ParamsFor(s.width, s.height, round % 2 ? VIDEO_CODEC_H263_1998 : VIDEO_CODEC_H263);
            H263Compressor compressor;
            ASSERT_EQ(compressor.Init(4, kArgs, &params), 0);
            RecordingVideoFile file;
            compressor.SetOutputFile(&file);
            testing::internal::CaptureStdout();
            const int rc = compressor.ProcessFrame(picture.data(), static_cast<int>(picture.size()), 0, 0, 90000);
            testing::internal::GetCapturedStdout();
            SCOPED_TRACE(std::string(s.file) + " round " + std::to_string(round));
            if (rc != 0) {
                EXPECT_EQ(rc, -882);
                EXPECT_TRUE(file.packets.empty());
                continue;
            }
            ASSERT_FALSE(file.packets.empty());
            ++stored;
            for (const StoredPacket& p : file.packets)
                EXPECT_LE(p.bytes.size(), 12u + 1480u);
            const std::vector<uint8_t> back =
                Reassemble(file.packets, 0, file.packets.size(), params.codecId == VIDEO_CODEC_H263_1998);
            ASSERT_LE(back.size(), picture.size());
            EXPECT_TRUE(std::equal(back.begin(), back.end(), picture.begin()));
        }
        EXPECT_GT(stored, 10) << s.file;
    }
}

}  // namespace
