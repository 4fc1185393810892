#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../speech/SpeechTestUtil.h"
#include "AudioFileBuilder.h"
#include "core/Log.h"
#include "media/audio/QVXAudioFileAMRTranscode.h"
#include "speech/G711.h"

using namespace audiotest;

namespace {

constexpr uint32_t kG711A = 14;
constexpr uint32_t kG7231At6300 = 11;

std::vector<uint8_t> AlawOf(const std::vector<uint8_t>& pcm)
{
    std::vector<uint8_t> coded;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2)
        coded.push_back(G711AlawCompress(static_cast<int16_t>(LoadLe16(pcm.data() + i))));
    return coded;
}

std::vector<uint8_t> ExpandAlaw(const std::vector<uint8_t>& coded)
{
    std::vector<uint8_t> pcm(2 * coded.size());
    for (size_t i = 0; i < coded.size(); ++i)
        StoreLe16(pcm.data() + 2 * i, static_cast<uint16_t>(G711AlawExpand(coded[i])));
    return pcm;
}

Layout G711Layout()
{
    Layout layout;
    layout.coding = 3;
    layout.bitsPerSample = 16;
    return layout;
}

struct Reader {
    QVXAudioFileAMRTranscode file;
    bool opened = false;
    Reader(const std::string& path, uint32_t coderType)
    {
        EXPECT_TRUE(file.InitializeCodec(false, 12200, false, "IPP_GSMAMR"));
        EXPECT_TRUE(file.SetTranscoder(coderType, 0));
        opened = file.Open(path.c_str());
    }
    ~Reader() { EXPECT_TRUE(file.Close()); }
    // Every AMR frame's PCM until the reader stops.
    std::vector<std::vector<uint8_t>> Frames()
    {
        std::vector<std::vector<uint8_t>> frames;
        for (;;) {
            uint8_t* data = nullptr;
            uint32_t size = 0;
            uint8_t pcm[4096];
            uint32_t pcmSize = sizeof pcm;
            if (!file.GetNextAudioFrame(&data, &size, pcm, &pcmSize))
                return frames;
            EXPECT_EQ(size, 32u);
            EXPECT_EQ(data[0], 0x3C);
            frames.emplace_back(pcm, pcm + pcmSize);
        }
    }
};

TEST(QVXAudioFileAMRTranscode, SetTranscoderTable)
{
    struct Row {
        uint32_t coderType;
        bool vad, ok;
        uint32_t tag, coding, frameBytes, blockBytes, storedCoderType;
    };
    for (const Row& row : {Row{10, false, true, 0x7230, 34, 20, 20, 0}, Row{11, true, true, 0x7231, 35, 24, 24, 0},
                           Row{12, true, true, 0x7260, 4, 40, 80, 9}, Row{13, false, true, 0x729C, 12, 10, 20, 5},
                           Row{14, true, true, 0x72A0, 3, 80, 160, 3}, Row{15, false, true, 0x72A1, 7, 80, 160, 2},
                           Row{17, false, true, 0x729E, 42, 80, 80, 19}, Row{17, true, false, 0, 0, 0, 0, 0},
                           Row{16, true, false, 0, 0, 0, 0, 0}, Row{9, false, false, 0, 0, 0, 0, 0}}) {
        QVXAudioFileAMRTranscode file;
        ASSERT_TRUE(file.InitializeCodec(true, 12200, row.vad, "IPP_GSMAMR"));
        EXPECT_EQ(file.SetTranscoder(row.coderType, 0), row.ok) << row.coderType;
        if (!row.ok)
            continue;
        EXPECT_EQ(file.m_transCodec.formatTag, row.tag);
        EXPECT_EQ(file.m_transCoding, row.coding);
        EXPECT_EQ(file.m_transFrameBytes, row.frameBytes);
        EXPECT_EQ(file.m_blockBytes, row.blockBytes);
        EXPECT_EQ(file.m_CoderType, row.storedCoderType);
        EXPECT_EQ(file.m_sampleRate, row.coderType == 17 ? 16000u : 8000u);
    }
    QVXAudioFileAMRTranscode pcm;
    ASSERT_TRUE(pcm.SetTranscoder(16, 0));
    EXPECT_EQ(pcm.m_transCoding, 8u);
}

TEST(QVXAudioFileAMRTranscode, ThreeG711FramesGiveThreeAmrFrames)
{
    const auto signal = AlawOf(speechtest::TestSignal(8000, 480));
    std::vector<Frame> frames;
    for (uint32_t i = 0; i < 3; ++i)
        frames.push_back(Frame{i * 160, std::vector<uint8_t>(signal.begin() + i * 160, signal.begin() + i * 160 + 160), 3, 0});
    const auto path = Write("g711_3.qvx", Build(G711Layout(), frames));
    Reader r(path, kG711A);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.file.ScanFrames(), 3u);
    const auto out = r.Frames();
    ASSERT_EQ(out.size(), 3u);
    const auto expected = ExpandAlaw(signal);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], std::vector<uint8_t>(expected.begin() + i * 320, expected.begin() + i * 320 + 320)) << i;
    EXPECT_EQ(r.file.GetCurrentFrameTime(), 480u);
}

TEST(QVXAudioFileAMRTranscode, FindFirstFrameCountedTheFirstFrame)
{
    const auto path = Write("g711_1.qvx", Build(G711Layout(), {Frame{0, std::vector<uint8_t>(160, 0xD5), 3, 0}}));
    Reader r(path, kG711A);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.file.ScanFrames(), 1u);
    EXPECT_EQ(r.Frames().size(), 1u);
}

TEST(QVXAudioFileAMRTranscode, GapOfTwoFramesGivesTwoFramesOfSilence)
{
    const std::vector<uint8_t> loud(160, 0xAA);
    const auto path = Write("g711_gap.qvx", Build(G711Layout(), {Frame{0, loud, 3, 0}, Frame{480, loud, 3, 0}}));
    Reader r(path, kG711A);
    ASSERT_TRUE(r.opened);
    const auto out = r.Frames();
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1], std::vector<uint8_t>(320, 0));
    EXPECT_EQ(out[2], std::vector<uint8_t>(320, 0));
    EXPECT_EQ(out[3], ExpandAlaw(loud));
}

TEST(QVXAudioFileAMRTranscode, CorruptTimeStampJumpIsNoGapToFill)
{
    const std::vector<uint8_t> loud(160, 0xAA);
    const auto path =
        Write("g711_jump.qvx", Build(G711Layout(), {Frame{0, loud, 3, 0}, Frame{0xFFFFFF00u, loud, 3, 0}}));
    Reader r(path, kG711A);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.Frames().size(), 2u);
}

TEST(QVXAudioFileAMRTranscode, LargeStoredFrameDoesNotOverflowTheLinearBuffer)
{
    const auto signal = AlawOf(speechtest::TestSignal(8000, 1040));
    std::vector<uint8_t> small(signal.begin(), signal.begin() + 80);
    std::vector<uint8_t> large(signal.begin() + 80, signal.end());
    ASSERT_EQ(large.size(), 960u);
    const auto path = Write("g711_large.qvx", Build(G711Layout(), {Frame{0, small, 3, 0}, Frame{80, large, 3, 0}}));
    Reader r(path, kG711A);
    ASSERT_TRUE(r.opened);
    const auto out = r.Frames();
    ASSERT_EQ(out.size(), 6u);  // 2080 PCM bytes: six whole AMR frames
    const auto expected = ExpandAlaw(signal);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], std::vector<uint8_t>(expected.begin() + i * 320, expected.begin() + i * 320 + 320)) << i;
}

TEST(QVXAudioFileAMRTranscode, LinearPcmFramesPassThrough)
{
    const auto pcm = speechtest::TestSignal(8000, 1000);
    Layout layout;
    layout.coding = 8;
    layout.bitsPerSample = 16;
    // 976 + 1024 PCM bytes: more than the linear buffer holds beside what waits.
    std::vector<uint8_t> first(pcm.begin(), pcm.begin() + 976), second(pcm.begin() + 976, pcm.end());
    const auto path = Write("pcm_frames.qvx", Build(layout, {Frame{0, first, 8, 0}, Frame{488, second, 8, 0}}));
    Reader r(path, 16);
    ASSERT_TRUE(r.opened);
    const auto out = r.Frames();
    ASSERT_EQ(out.size(), 6u);  // 2000 bytes: six whole AMR frames
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], std::vector<uint8_t>(pcm.begin() + long(i * 320), pcm.begin() + long(i * 320 + 320))) << i;
}

TEST(QVXAudioFileAMRTranscode, SkipsFramesOfCoderType16)
{
    const std::vector<uint8_t> loud(160, 0xAA);
    const auto path =
        Write("g711_skip.qvx", Build(G711Layout(), {Frame{0, loud, 3, 0}, Frame{160, {1, 2, 3}, 16, 0}, Frame{160, loud, 3, 0}}));
    Reader r(path, kG711A);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.Frames().size(), 2u);
    EXPECT_EQ(r.file.m_storedFramesRead, 3u);  // the frame passed over was read
}

struct Damage {
    const char* name;
    std::vector<uint8_t> payload;
    const char* message;  // printed at the default level, or empty
};

class DamagedTranscodedFrame : public testing::TestWithParam<Damage> {};

TEST_P(DamagedTranscodedFrame, StopsTheReader)
{
    const std::vector<uint8_t> loud(160, 0xAA);
    const auto path = Write(std::string("damaged_t_") + GetParam().name + ".qvx",
                            Build(G711Layout(), {Frame{0, loud, 3, 0}, Frame{160, GetParam().payload, 3, 0}}));
    Reader r(path, kG711A);
    ASSERT_TRUE(r.opened);
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.Frames().size(), 1u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
    EXPECT_EQ(r.file.m_storedFramesRead, 1u);  // the damaged frame is not read whole
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, DamagedTranscodedFrame,
    testing::Values(Damage{"LargerThanTheSampleBuffer", std::vector<uint8_t>(1040, 0xAA), "Corrupt sample - buffer size of 1040 found"},
                    Damage{"NotWholeFrames", std::vector<uint8_t>(200, 0xAA), "ERROR: Not enough bytes left in sample to decode"}),
    [](const testing::TestParamInfo<Damage>& test) { return std::string(test.param.name); });

TEST(QVXAudioFileAMRTranscode, FrameSizeBelowItsHeaderStopsTheReader)
{
    auto bytes = Build(G711Layout(), {Frame{0, std::vector<uint8_t>(160, 0xAA), 3, 0}, Frame{160, std::vector<uint8_t>(160, 0xAA), 3, 0}});
    StoreLe32(bytes.data() + 68 + 24 + 160, 10);  // second frame's Size
    const auto path = Write("g711_small_size.qvx", bytes);
    Reader r(path, kG711A);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.Frames().size(), 1u);
}

// Writers take AMR-NB frames; these come from our own encoder.
std::vector<std::vector<uint8_t>> AmrFrames(size_t count)
{
    speechtest::Codec codec("IPP_GSMAMR", UscDirection::kEncode, 12200);
    const auto pcm = speechtest::TestSignal(8000, uint32_t(160 * count));
    std::vector<std::vector<uint8_t>> frames;
    for (size_t i = 0; i < count; ++i) {
        uint8_t out[64];
        uint32_t consumed = 0, produced = 0;
        EXPECT_EQ(ProcessOneFrame(codec.usc(), pcm.data() + 320 * i, 320, out, sizeof out, &consumed, &produced), 0);
        frames.emplace_back(out, out + produced);
    }
    return frames;
}

struct Written {
    uint32_t size, timeStamp, coderType;
};

std::vector<Written> StoredFrames(const std::string& path, uint32_t version)
{
    const auto bytes = Read(path);
    const uint32_t header = version >= 10 ? 24 : 20;
    std::vector<Written> frames;
    uint32_t at = version < 9 ? 40 : version == 9 ? 52 : 68;
    for (uint32_t n = LoadLe32(bytes.data() + 20); n > 0; --n) {
        frames.push_back({LoadLe32(bytes.data() + at) - header, LoadLe32(bytes.data() + at + 8), LoadLe32(bytes.data() + at + 4)});
        at += LoadLe32(bytes.data() + at);
    }
    return frames;
}

bool WriteTranscoded(const std::string& path, uint32_t coderType, size_t amrFrames, uint32_t version = 10)
{
    QVXAudioFileAMRTranscode w;
    EXPECT_TRUE(w.InitializeCodec(true, 12200, false, "IPP_GSMAMR"));
    EXPECT_TRUE(w.SetTranscoder(coderType, 0));
    w.SetVersion(version);
    if (!w.Open(path.c_str()))
        return false;
    for (auto& frame : AmrFrames(amrFrames))
        EXPECT_TRUE(w.PutNextAudioFrame(frame.data(), uint32_t(frame.size()), 0, 7, 0));
    return w.Close();
}

TEST(QVXAudioFileAMRTranscode, WriterTimeStamps)
{
    struct Row {
        uint32_t coderType;
        size_t amrFrames;
        std::vector<Written> expected;
    };
    for (const Row& row : {
             Row{kG711A, 3, {{160, 0, 3}, {160, 160, 3}, {160, 320, 3}}},
             Row{15, 2, {{160, 0, 2}, {160, 160, 2}}},
             // Four AMR frames are 1280 PCM bytes: two G.723.1 frames, and
             // the last 320 bytes padded with silence at Close.
             Row{kG7231At6300, 4, {{24, 0, 0}, {24, 240, 0}, {24, 480, 0}}},
             Row{12, 2, {{80, 0, 9}, {80, 160, 9}}},
             Row{13, 2, {{20, 0, 5}, {20, 160, 5}}},
         }) {
        const auto path = Scratch("writer.qvx").string();
        ASSERT_TRUE(WriteTranscoded(path, row.coderType, row.amrFrames)) << row.coderType;
        const auto frames = StoredFrames(path, 10);
        ASSERT_EQ(frames.size(), row.expected.size()) << row.coderType;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].size, row.expected[i].size) << row.coderType << " " << i;
            EXPECT_EQ(frames[i].timeStamp, row.expected[i].timeStamp) << row.coderType << " " << i;
            EXPECT_EQ(frames[i].coderType, row.expected[i].coderType) << row.coderType << " " << i;
        }
        // And the reader takes back what the writer stored.
        Reader r(path, row.coderType);
        ASSERT_TRUE(r.opened) << row.coderType;
        EXPECT_GE(r.file.ScanFrames(), row.amrFrames) << row.coderType;
    }
}

TEST(QVXAudioFileAMRTranscode, WriterVersion9IndexAndHeader)
{
    const auto path = Scratch("writer9.qvx").string();
    ASSERT_TRUE(WriteTranscoded(path, kG711A, 5, 9));
    const auto bytes = Read(path);
    EXPECT_EQ(LoadLe32(bytes.data() + 20), 5u);   // nFrames
    EXPECT_EQ(LoadLe32(bytes.data() + 28), 3u);   // Coding
    EXPECT_EQ(LoadLe32(bytes.data() + 32), 64u);  // SampleRate
    EXPECT_EQ(LoadLe32(bytes.data() + 36), 16u);  // BitsPerSample
    EXPECT_EQ(LoadLe32(bytes.data() + 40), 2u);   // index entries: frames 1 and 5
}

TEST(QVXAudioFileAMRTranscode, CloseWithNothingHeldAddsNoFrame)
{
    const auto path = Scratch("writer_empty.qvx").string();
    ASSERT_TRUE(WriteTranscoded(path, kG711A, 0));
    EXPECT_EQ(LoadLe32(Read(path).data() + 20), 0u);
    Reader r(path, kG711A);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.file.ScanFrames(), 0u);
}

TEST(QVXAudioFileAMRTranscode, G7231At5300CannotBeWritten)
{
    const auto path = Scratch("g7231_5300.qvx").string();
    std::filesystem::remove(path);
    testing::internal::CaptureStderr();
    QVXAudioFileAMRTranscode w;
    ASSERT_TRUE(w.InitializeCodec(true, 12200, false, "IPP_GSMAMR"));
    ASSERT_TRUE(w.SetTranscoder(10, 0));
    EXPECT_FALSE(w.Open(path.c_str()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("G.723.1 cannot be encoded at 5300 bit/s"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(QVXAudioFileAMRTranscode, G722IsNotLinked)
{
    const auto path = Scratch("g722.qvx").string();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteTranscoded(path, 17, 1));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(QVXAudioFileAMRTranscode, PutWithoutAnOpenFileFails)
{
    QVXAudioFileAMRTranscode w;
    ASSERT_TRUE(w.InitializeCodec(true, 12200, false, "IPP_GSMAMR"));
    ASSERT_TRUE(w.SetTranscoder(kG711A, 0));
    auto frame = AmrFrames(1)[0];
    EXPECT_FALSE(w.PutNextAudioFrame(frame.data(), uint32_t(frame.size()), 0, 7, 0));
}

}  // namespace
