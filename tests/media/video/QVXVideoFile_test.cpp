#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "LogLevelGuard.h"
#include "core/Log.h"
#include "core/SimpleException.h"
#include "framework/QVXMediaData.h"
#include "media/video/QVXVideoFile.h"
#include "media/video/VideoFileBuilder.h"
#include "media/video/VideoParams.h"
#include "media/video/VideoRecordIo.h"

namespace {

using namespace testvideo;

FileRecipe Sample(uint32_t version)
{
    FileRecipe recipe;
    recipe.version = version;
    recipe.frames = SampleFrames();
    return recipe;
}

std::unique_ptr<QVXVideoFile> OpenBytes(const Bytes& bytes, const std::string& name = "open")
{
    auto file = std::make_unique<QVXVideoFile>();
    EXPECT_TRUE(file->Initialize(false, nullptr));
    EXPECT_TRUE(file->Open(WriteTemp(name, bytes).c_str()));
    return file;
}

TEST(QVXVideoFile, ReadsFrameByFrameAndPacketByPacket)
{
    for (uint32_t version : {1u, 8u, 9u, 10u}) {
        auto file = OpenBytes(Build(Sample(version)));
        const auto frames = SampleFrames();
        for (size_t i = 0; i < frames.size(); ++i) {
            file->ReadFrameHeader(nullptr);
            const uint32_t count = VideoFrameGetPacketCount(version, &file->m_frameHeader);
            ASSERT_EQ(count, frames[i].packets.size());
            EXPECT_EQ(VideoFrameIsIFrame(version, &file->m_frameHeader), version >= 9 && frames[i].iframe);
            for (uint32_t j = 0; j < count; ++j) {
                VideoPacketRecord packet;
                EXPECT_EQ(file->ReadPacket(&packet, nullptr), frames[i].packets[j].ts);
                file->ReadPacketPayload(&packet, nullptr, true);
                ASSERT_EQ(packet.payloadSize, frames[i].packets[j].payload.size());
                EXPECT_TRUE(std::equal(packet.payload, packet.payload + packet.payloadSize,
                                       frames[i].packets[j].payload.begin()));
                EXPECT_EQ(packet.header.PktRTPHeader1, frames[i].packets[j].word1);
                if (j == 0) {
                    EXPECT_EQ(file->IsIFrame(&packet), frames[i].iframe) << "frame " << i + 1;
                }
            }
            ReadVidPayload(file->m_file, VideoFrameGetPad(version, &file->m_frameHeader), nullptr);
        }
        // The index, whose first entry points at the first frame, or the end.
        EXPECT_EQ(std::fgetc(file->m_file), version >= 9 ? static_cast<int>(file->m_firstFrameOffset) : EOF);
        EXPECT_TRUE(file->Rewind());
        EXPECT_EQ(ftello(file->m_file), static_cast<off_t>(file->m_firstFrameOffset));
        file->Close();
    }
}

TEST(QVXVideoFile, ScanCountsEveryFrameAndKeepsThePosition)
{
    auto file = OpenBytes(Build(Sample(10)));
    const off_t start = ftello(file->m_file);
    EXPECT_EQ(file->ScanFrames(), 4u);
    EXPECT_TRUE(file->m_framesScanned);
    EXPECT_EQ(ftello(file->m_file), start);
    file->Close();
}

TEST(QVXVideoFile, TruncatedLastFrameScansTheWholeFramesBeforeIt)
{
    LogLevelGuard level(2);
    Bytes bytes = Build(Sample(8));
    bytes.resize(bytes.size() - 5);
    auto file = OpenBytes(bytes);
    const off_t start = ftello(file->m_file);
    testing::internal::CaptureStderr();
    EXPECT_EQ(file->ScanFrames(), 3u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERR: "), std::string::npos);
    EXPECT_NE(err.find("Video frame 4 appears to be corrupt.  File position: "), std::string::npos) << err;
    EXPECT_NE(err.find("Physical count of frames: 3.  Frames reported in video header: 4\n"), std::string::npos)
        << err;
    EXPECT_EQ(ftello(file->m_file), start);
    EXPECT_FALSE(file->m_framesScanned);
    file->Close();
}

// Hostile records: each ends the scan with a clear error naming where it
// stopped, never a crash, a hang or a read past a buffer.
struct HostileCase {
    const char* name;
    uint32_t version;
    std::function<void(FileRecipe&)> damage;
    uint32_t framesBefore;
    const char* message;
};

class HostileVideoFile : public testing::TestWithParam<HostileCase> {
protected:
    std::unique_ptr<QVXVideoFile> OpenDamaged() const
    {
        FileRecipe recipe = Sample(GetParam().version);
        GetParam().damage(recipe);
        return OpenBytes(Build(recipe), "hostile");
    }

    LogLevelGuard m_level{2};
};

TEST_P(HostileVideoFile, ScanStopsWithAClearError)
{
    const HostileCase& c = GetParam();
    auto file = OpenDamaged();
    testing::internal::CaptureStderr();
    EXPECT_EQ(file->ScanFrames(), c.framesBefore);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find("Physical count of frames"), std::string::npos) << err;
    file->Close();
}

// The version conversion and the hint samples walk the frames too: each
// refuses a damaged file where the scan does, with the same words.
TEST_P(HostileVideoFile, EveryWalkRefusesItWhereTheScanDoes)
{
    const HostileCase& c = GetParam();
    auto file = OpenDamaged();
    for (uint32_t i = 0; i < c.framesBefore; ++i)
        ASSERT_TRUE(file->BuildHintSample(nullptr, true)) << "frame " << i + 1;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file->BuildHintSample(nullptr, true));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << "hint samples: " << err;

    const std::string dest = WriteTemp("hostile_converted", {});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file->ConvertToVersion(dest.c_str(), c.version == 9 ? 8 : 9));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << "version conversion: " << err;
    file->Close();
}

INSTANTIATE_TEST_SUITE_P(
    Records, HostileVideoFile,
    testing::Values(
        HostileCase{"PacketSize0", 8, [](FileRecipe& s) { s.frames[1].packets[0].packetSize = 0; }, 1,
                    "Video packet 1 in frame 2: Invalid packet size 0"},
        HostileCase{"PacketSize15", 8, [](FileRecipe& s) { s.frames[2].packets[1].packetSize = 15; }, 2,
                    "Video packet 2 in frame 3: Invalid packet size 15"},
        HostileCase{"PacketSize19InVersion10", 10, [](FileRecipe& s) { s.frames[0].packets[0].packetSize = 19; }, 0,
                    "Video packet 1 in frame 1: Invalid packet size 19"},
        HostileCase{"PayloadOf5000", 9, [](FileRecipe& s) { s.frames[3].packets[0].packetSize = 5000 + 16; }, 3,
                    "Video packet 1 in frame 4: Invalid packet size 5016"},
        HostileCase{"PacketPastItsFrame", 8, [](FileRecipe& s) { s.frames[0].packets[0].packetSize = 600; }, 0,
                    "Video packet 1 in frame 1 appears to be corrupt"},
        HostileCase{"PacketIntoItsFramePadding", 8, [](FileRecipe& s) { s.frames[2].framePad = 4; }, 2,
                    "in frame 3 appears to be corrupt"},
        HostileCase{"FramePadding5", 9, [](FileRecipe& s) { s.frames[1].framePad = 5; }, 1,
                    "Invalid frame padding: 5"},
        HostileCase{"FrameSize0", 8, [](FileRecipe& s) { s.frames[1].frameSize = 0; }, 1,
                    "Video frame 2 appears to be corrupt"},
        HostileCase{"FrameSizeBelowItsHeader", 10, [](FileRecipe& s) { s.frames[0].frameSize = 12; }, 0,
                    "Video frame 1 appears to be corrupt"},
        HostileCase{"FrameSizeWrapsTheOffset", 8, [](FileRecipe& s) { s.frames[2].frameSize = 0xFFFFFFF0; }, 2,
                    "Video frame 3 appears to be corrupt"},
        HostileCase{"PacketCountHuge", 9, [](FileRecipe& s) { s.frames[1].packetCount = 0xFFFFFFFF; }, 1,
                    "in frame 2"},
        HostileCase{"MoreFramesThanStored", 8, [](FileRecipe& s) { s.nFrames = 0x7FFFFFFF; }, 4,
                    "Unable to read 12 bytes from file"}),
    [](const testing::TestParamInfo<HostileCase>& test) { return std::string(test.param.name); });

TEST(QVXVideoFile, TruncatedHeadersFailToOpen)
{
    LogLevelGuard level(2);
    const Bytes bytes = Build(Sample(10));
    for (size_t size : {size_t{10}, size_t{30}, size_t{70}, size_t{90}}) {
        QVXVideoFile file;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(file.Open(WriteTemp("short", Bytes(bytes.begin(), bytes.begin() + size)).c_str()));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to read"), std::string::npos) << size;
    }
}

// Every offset field is 32 bits: a file of 4 GiB or more cannot be described.
TEST(QVXVideoFile, FilesOf4GiBAreRefused)
{
    LogLevelGuard level(2);
    const std::string path = WriteTemp("huge", Build(Sample(9)));
    std::error_code ec;
    std::filesystem::resize_file(path, uint64_t{1} << 32, ec);
    if (ec)
        GTEST_SKIP() << "no room for a sparse 4 GiB file";
    QVXVideoFile file;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.Open(path.c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is too large: 4294967296 bytes"), std::string::npos);
    EXPECT_EQ(file.m_file, nullptr);
    std::filesystem::remove(path);
}

TEST(QVXVideoFile, OtherFilesAreRefused)
{
    LogLevelGuard level(2);
    Bytes audio = Build(Sample(8));
    std::memcpy(audio.data(), "AUDIO   ", 8);
    QVXVideoFile file;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.Open(WriteTemp("audio", audio).c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Not an QVX video file"), std::string::npos);
    EXPECT_EQ(file.m_file, nullptr);  // a refused file is not left open

    Bytes inside = Build(Sample(8));
    SetLe32(inside, 8, 40);  // Size pointing into the headers
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.Open(WriteTemp("inside", inside).c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Invalid header size 40"), std::string::npos);
}

TEST(QVXVideoFile, LoadsTheIndexTable)
{
    auto file = OpenBytes(Build(Sample(9)));
    std::vector<VID_IframeIndx>* index = file->LoadIndexTable();
    ASSERT_EQ(index->size(), 2u);
    EXPECT_EQ((*index)[0].offset, 76u);
    EXPECT_EQ((*index)[0].framenum, 1u);
    EXPECT_EQ((*index)[1].timestamp, 90000u + 18000u);
    EXPECT_EQ((*index)[1].framenum, 4u);
    file->Close();
}

TEST(QVXVideoFile, IndexOutsideTheFileIsIgnoredWithAWarning)
{
    LogLevelGuard level(3);
    struct Case {
        uint32_t nIndex;
        uint32_t offsetDelta;  // added to the true IOffset
    };
    for (Case c : {Case{0xFFFFFFFF, 0}, Case{3, 0}, Case{1, 100000}, Case{1, 0x7FFFFFF0}}) {
        Bytes bytes = Build(Sample(10));
        SetLe32(bytes, 32, c.nIndex);
        SetLe32(bytes, 36, GetLe32(bytes, 36) + c.offsetDelta);
        auto file = OpenBytes(bytes, "badindex");
        testing::internal::CaptureStderr();
        EXPECT_TRUE(file->LoadIndexTable()->empty());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("WARN:"), std::string::npos) << c.nIndex;
        file->Close();
    }
}

TEST(QVXVideoFile, BaseClassRefusesWhatOnlyCodecClassesSupply)
{
    LogLevelGuard level(3);
    QVXVideoFile file;
    QVXMediaData packet;
    try {
        (void)file.PutVideoFrame(&packet);
        FAIL();
    } catch (const SimpleException& e) {
        EXPECT_EQ(e.Message(), "Cannot be called by base class");
    }
    try {
        file.SetDimensions(nullptr);
        FAIL();
    } catch (const SimpleException& e) {
        EXPECT_EQ(e.Message(), "Cannot be called by base class");
    }
    EXPECT_TRUE(file.PutNextVideoFrame(nullptr, 0, 0.0, 0, 0));
    testing::internal::CaptureStderr();
    file.SetupCodecHeaders();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("WARN:"), std::string::npos);
    EXPECT_EQ(file.GetPayloadHeaderSize(10, nullptr), 0u);
    VideoPacketRecord record;
    EXPECT_THROW(file.IsIFrame(&record), SimpleException);  // no codec read yet
}

TEST(QVXVideoFile, WritingNeedsParameters)
{
    LogLevelGuard level(4);
    QVXVideoFile file;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.Initialize(true, nullptr));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Initializing as Decoder"), std::string::npos);
    EXPECT_NE(err.find("Must supply decoder parameters"), std::string::npos);
    EXPECT_EQ(file.GetVersion(), 10u);
}

TEST(QVXVideoFile, CloseOfAReaderOnlyClosesTheFile)
{
    const Bytes bytes = Build(Sample(9));
    const std::string path = WriteTemp("reader", bytes);
    QVXVideoFile file;
    ASSERT_TRUE(file.Initialize(false, nullptr));
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.m_file, nullptr);
    EXPECT_EQ(ReadAll(path), bytes);
}

TEST(QVXVideoFile, FramePayloadAndElapsedTime)
{
    QVXVideoFile file;
    const uint8_t payload[] = {1, 2, 3};
    uint8_t out[3] = {};
    EXPECT_EQ(file.GetFramePayload(payload, out, 0, nullptr), 3u);
    EXPECT_EQ(out[2], 3);
    EXPECT_THROW(file.GetFramePayload(payload, out, 1, nullptr), SimpleException);  // does not fit
    file.m_firstRtpTs = 0xFFFFFF00;
    file.m_currentRtpTs = 0x100;
    EXPECT_EQ(file.GetElapsedTime(), 0x200u);  // across the wrap of the RTP clock
}

}  // namespace
