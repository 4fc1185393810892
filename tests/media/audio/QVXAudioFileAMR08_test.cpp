#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "AudioFileBuilder.h"
#include "core/SimpleException.h"
#include "media/audio/QVXAudioFileAMR08.h"

using namespace audiotest;

namespace {

struct Writer {
    QVXAudioFileAMR08 file;
    explicit Writer(const std::string& path, uint32_t version = 10, uint32_t rate = 8000, uint32_t bitRate = 12200)
        : file(rate)
    {
        EXPECT_TRUE(file.InitializeCodec(true, bitRate, false, rate == 16000 ? "IPP_AMRWB" : "IPP_GSMAMR"));
        file.SetVersion(version);
        EXPECT_TRUE(file.Open(path.c_str()));
    }
};

bool OpenReader(QVXAudioFileAMR08& file, const std::string& path)
{
    return file.InitializeCodec(false, 12200, false, "IPP_GSMAMR") && file.Open(path.c_str());
}

std::string HintBytes(CHintSample& hint)
{
    std::ostringstream out;
    hint.Write(out);
    return out.str();
}

TEST(QVXAudioFileAMR08, ConstructorRateSelectsTheBand)
{
    QVXAudioFileAMR08 wide(16000);
    EXPECT_STREQ(wide.m_codec.codecName, "IPP_AMRWB");
    EXPECT_EQ(wide.m_bitRate, 23850u);
    EXPECT_EQ(wide.m_amrType, 20u);
    EXPECT_EQ(wide.m_samplesPerFrame, 320u);
    EXPECT_EQ(QVXAudioFileAMR08::AmrBitRateToCoding(23850, 20), 51u);
    QVXAudioFileAMR08 narrow(8000);
    EXPECT_STREQ(narrow.m_codec.codecName, "IPP_GSMAMR");
    EXPECT_EQ(narrow.m_bitRate, 12200u);
    EXPECT_EQ(narrow.m_amrType, 10u);
    EXPECT_EQ(QVXAudioFileAMR08::AmrBitRateToCoding(12200, 10), 33u);
    EXPECT_EQ(QVXAudioFileAMR08::AmrBitRateToCmr(12200, 10), 112);
    EXPECT_EQ(QVXAudioFileAMR08::AmrBitRateToCmr(8850, 20), 16);
    EXPECT_EQ(QVXAudioFileAMR08::AmrBitRateToCmr(12345, 10), 240);
    EXPECT_EQ(QVXAudioFileAMR08::AmrBitRateToCoding(12345, 10), 0u);
}

TEST(QVXAudioFileAMR08, GapsAreFilledByRepeatsAndEachFrameGetsItsHintPacket)
{
    const auto path = Scratch("gaps.qvx").string();
    {
        Writer w(path, 9);
        for (double t : {0.0, 0.020, 0.080}) {
            auto frame = AmrFrame(uint8_t(t * 1000));
            ASSERT_TRUE(w.file.PutNextAudioFrame(frame.data(), uint32_t(frame.size()), t, 7, 0));
        }
        ASSERT_TRUE(w.file.Close());
    }
    const auto bytes = Read(path);
    EXPECT_EQ(LoadLe32(bytes.data() + 20), 3u);  // nFrames
    EXPECT_EQ(LoadLe32(bytes.data() + 28), 33u);  // Coding
    EXPECT_EQ(LoadLe32(bytes.data() + 32), 64u);  // SampleRate
    EXPECT_EQ(LoadLe32(bytes.data() + 40), 1u);  // one index entry
    EXPECT_EQ(LoadLe32(bytes.data() + 52), 53u);  // first frame: 20 + CMR + 32
    EXPECT_EQ(LoadLe32(bytes.data() + 52 + 4), 10u);  // CoderType
    EXPECT_EQ(bytes[52 + 20], 112);  // CMR of 12.2 kbit/s

    QVXAudioFileAMR08 r(8000);
    ASSERT_TRUE(OpenReader(r, path));
    EXPECT_EQ(r.ScanFrames(), 5u);
    const uint32_t times[] = {0, 160, 320, 480, 640};
    const uint8_t fills[] = {0, 20, 20, 20, 80};
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t i = 0; i < 5; ++i) {
            uint8_t* data = nullptr;
            uint32_t size = 0;
            ASSERT_TRUE(r.GetNextAudioFrame(&data, &size, nullptr, nullptr)) << i;
            EXPECT_EQ(size, 32u);
            EXPECT_EQ(data[0], 0x3C);
            EXPECT_EQ(data[1], fills[i]);
            EXPECT_EQ(r.GetCurrentFrameTime(), times[i]);
            // Sequence and sample numbers restart after a rewind.
            const std::string expected = std::string("\x00\x01\x00\x00", 4) +          // entryCount, reserved
                                         std::string("\x00\x00\x00\x00\x80\x61", 6) +  // relativeTime, header bits
                                         std::string{'\x00', char(i + 1)} +            // sequenceNumber
                                         std::string("\x00\x00\x00\x02", 4) +          // flags, entryCount
                                         std::string("\x01\x02\x70\x3C", 4) + std::string(12, '\0') +
                                         std::string("\x02\x00\x00\x1F\x00\x00\x00", 7) + char(i + 1) +
                                         std::string("\x00\x00\x00\x01\x00\x01\x00\x01", 8);
            EXPECT_EQ(HintBytes(r.m_hintSample), expected) << i;
        }
        EXPECT_FALSE(r.GetNextAudioFrame(nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(r.GetMediaLength(), 640u);
        ASSERT_TRUE(r.Rewind());
    }
    EXPECT_TRUE(r.Close());
}

TEST(QVXAudioFileAMR08, BackwardsAndHugeJumpsAreNotFilled)
{
    std::vector<Frame> frames;
    for (uint32_t t : {1000u, 160u, 160u + 65535u - 320u})
        frames.push_back(Frame{t, {}, 10, 0});
    for (auto& f : frames) {
        f.payload = AmrFrame(1);
        f.payload.insert(f.payload.begin(), 0xF0);
    }
    Layout layout;
    layout.version = 8;
    const auto path = Write("jumps.qvx", Build(layout, frames));
    QVXAudioFileAMR08 r(8000);
    ASSERT_TRUE(OpenReader(r, path));
    EXPECT_EQ(r.ScanFrames(), 3u);
    EXPECT_TRUE(r.Close());
}

TEST(QVXAudioFileAMR08, VersionNineIndexesEveryFourthFrame)
{
    const auto path = Scratch("index9.qvx").string();
    {
        Writer w(path, 9);
        for (int i = 0; i < 6; ++i) {
            auto frame = AmrFrame(1);
            ASSERT_TRUE(w.file.PutNextAudioFrame(frame.data(), 32, i * 0.02, 7, 0));
        }
        ASSERT_TRUE(w.file.Close());
    }
    const auto bytes = Read(path);
    ASSERT_EQ(LoadLe32(bytes.data() + 40), 2u);
    const uint32_t table = LoadLe32(bytes.data() + 44);
    ASSERT_EQ(bytes.size(), table + 24);
    EXPECT_EQ(LoadLe32(bytes.data() + table), 52u);
    EXPECT_EQ(LoadLe32(bytes.data() + table + 8), 1u);
    EXPECT_EQ(LoadLe32(bytes.data() + table + 12), 52u + 4 * 53);
    EXPECT_EQ(LoadLe32(bytes.data() + table + 16), 640u);
    EXPECT_EQ(LoadLe32(bytes.data() + table + 20), 5u);
}

TEST(QVXAudioFileAMR08, FrameSizeLimit)
{
    const auto path = Scratch("limit.qvx").string();
    Writer w(path, 10);
    std::vector<uint8_t> big(2960, 0x3C);
    EXPECT_TRUE(w.file.PutNextAudioFrame(big.data(), 2959, 0, 7, 1));
    EXPECT_THROW((void)w.file.PutNextAudioFrame(big.data(), 2960, 0.02, 7, 0), SimpleException);
    ASSERT_TRUE(w.file.Close());
    const auto bytes = Read(path);
    EXPECT_EQ(LoadLe32(bytes.data() + 20), 1u);
    EXPECT_EQ(LoadLe32(bytes.data() + 68), 24u + 2960);
    EXPECT_EQ(LoadLe16(bytes.data() + 68 + 18), 1u);  // m from the flags
}

TEST(QVXAudioFileAMR08, RewindOfAWriterKeepsWhatWasWritten)
{
    const auto path = Scratch("rewind_writer.qvx").string();
    Writer w(path, 8);
    auto frame = AmrFrame(1);
    ASSERT_TRUE(w.file.PutNextAudioFrame(frame.data(), 32, 0, 7, 0));
    EXPECT_FALSE(w.file.Rewind());
    ASSERT_TRUE(w.file.Close());
    EXPECT_EQ(Read(path).size(), 40u + 20 + 33);
}

TEST(QVXAudioFileAMR08, PutWithoutAnOpenFileFails)
{
    QVXAudioFileAMR08 w(8000);
    ASSERT_TRUE(w.InitializeCodec(true, 12200, false, "IPP_GSMAMR"));
    auto frame = AmrFrame(1);
    EXPECT_FALSE(w.PutNextAudioFrame(frame.data(), 32, 0, 7, 0));
}

TEST(QVXAudioFileAMR08, DecodesToPcmAndRefusesAShortPcmBuffer)
{
    const auto path = Scratch("decode.qvx").string();
    {
        Writer w(path, 10);
        auto frame = AmrFrame(0x55);
        ASSERT_TRUE(w.file.PutNextAudioFrame(frame.data(), 32, 0, 7, 0));
        ASSERT_TRUE(w.file.PutNextAudioFrame(frame.data(), 32, 0.02, 7, 0));
        ASSERT_TRUE(w.file.Close());
    }
    QVXAudioFileAMR08 r(8000);
    ASSERT_TRUE(OpenReader(r, path));
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint8_t pcm[4096];
    uint32_t pcmSize = sizeof pcm;
    ASSERT_TRUE(r.GetNextAudioFrame(&data, &size, pcm, &pcmSize));
    EXPECT_EQ(pcmSize, 320u);
    pcmSize = 100;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.GetNextAudioFrame(&data, &size, pcm, &pcmSize));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r.Close());
}

TEST(QVXAudioFileAMR08, EmptyFileOpensWithNoFrames)
{
    const auto path = Scratch("empty_amr.qvx").string();
    {
        Writer w(path, 10);
        ASSERT_TRUE(w.file.Close());
    }
    QVXAudioFileAMR08 r(8000);
    ASSERT_TRUE(OpenReader(r, path));
    EXPECT_EQ(r.ScanFrames(), 0u);
    EXPECT_TRUE(r.Close());
}

struct DamagedPayload {
    const char* name;
    std::vector<uint8_t> payload;
};

class DamagedAmrFrame : public testing::TestWithParam<DamagedPayload> {};

// A damaged second frame: the first is handed out, then reading stops.
TEST_P(DamagedAmrFrame, StopsTheReader)
{
    auto good = AmrFrame(1);
    good.insert(good.begin(), 0xF0);
    Layout layout;
    layout.version = 8;
    const auto path = Write(std::string("damaged_") + GetParam().name + ".qvx",
                            Build(layout, {Frame{0, good, 10, 0}, Frame{160, GetParam().payload, 10, 0}}));
    QVXAudioFileAMR08 r(8000);
    ASSERT_TRUE(OpenReader(r, path));
    uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(r.GetNextAudioFrame(&data, &size, nullptr, nullptr));
    EXPECT_FALSE(r.GetNextAudioFrame(&data, &size, nullptr, nullptr));
    EXPECT_TRUE(r.Close());
}

INSTANTIATE_TEST_SUITE_P(Payloads, DamagedAmrFrame,
                         testing::Values(DamagedPayload{"Empty", {}}, DamagedPayload{"CmrAlone", {0xF0}},
                                         DamagedPayload{"LargerThanAFrameBuffer", std::vector<uint8_t>(102, 0x3C)},
                                         DamagedPayload{"LargerThanTheReadBuffer", std::vector<uint8_t>(700, 0x3C)}),
                         [](const testing::TestParamInfo<DamagedPayload>& test) { return std::string(test.param.name); });

}  // namespace
