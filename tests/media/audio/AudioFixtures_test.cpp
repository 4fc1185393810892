#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../speech/SpeechTestUtil.h"
#include "AudioFileBuilder.h"
#include "media/audio/QVXAudioFileAMR08.h"
#include "media/audio/QVXAudioFileAMRTranscode.h"
#include "media/audio/QVXAudioFileLin.h"

// The files of tests/data/audio (made by make_audio.sh with ffmpeg's and the
// codec libraries' encoders) read through the audio classes. Our PCM is
// compared with ffmpeg's decode of the same stored frames, never with the
// waveform they were made from.

namespace {

enum class Kind { kAmr8k, kAmr16k, kTranscode, kLinear };

struct Fixture {
    const char* file;
    Kind kind;
    uint32_t coderType;
    uint32_t amrFrames;  // what a scan counts
    const char* ffmpegInput;  // null: no stored-frame comparison
    double minSnrDb;
};

std::string DataPath(const char* file) { return std::string(QVX_TEST_DATA) + "/audio/" + file; }

std::unique_ptr<QVXAudioFile> OpenFixture(const Fixture& f)
{
    std::unique_ptr<QVXAudioFile> file;
    switch (f.kind) {
    case Kind::kAmr8k: file = std::make_unique<QVXAudioFileAMR08>(8000); break;
    case Kind::kAmr16k: file = std::make_unique<QVXAudioFileAMR08>(16000); break;
    case Kind::kTranscode: file = std::make_unique<QVXAudioFileAMRTranscode>(); break;
    case Kind::kLinear: file = std::make_unique<QVXAudioFileLin>(); break;
    }
    EXPECT_TRUE(file->InitializeCodec(false, 12200, false, "IPP_GSMAMR"));
    if (f.kind == Kind::kTranscode) {
        EXPECT_TRUE(file->SetTranscoder(f.coderType, 0));
    }
    EXPECT_TRUE(file->Open(DataPath(f.file).c_str())) << f.file;
    return file;
}

// The stored payloads as the raw stream ffmpeg reads (AMR: without the CMR byte).
std::vector<uint8_t> StoredStream(const Fixture& f)
{
    QVXAudioFile plain;
    EXPECT_TRUE(plain.InitializeCodec(false, 12200, false, "IPP_GSMAMR"));
    EXPECT_TRUE(plain.Open(DataPath(f.file).c_str()));
    std::vector<uint8_t> stream;
    if (f.kind == Kind::kAmr8k) {
        const std::string magic = "#!AMR\n";
        stream.assign(magic.begin(), magic.end());
    } else if (f.kind == Kind::kAmr16k) {
        const std::string magic = "#!AMR-WB\n";
        stream.assign(magic.begin(), magic.end());
    }
    const size_t skip = f.kind == Kind::kTranscode ? 0 : 1;
    for (uint32_t i = 0; i < plain.m_propHeader.nFrames; ++i) {
        const uint32_t n = plain.ReadFrame(nullptr, true);
        if (n > skip)
            stream.insert(stream.end(), plain.m_payload.get() + skip, plain.m_payload.get() + n);
    }
    EXPECT_TRUE(plain.Close());
    return stream;
}

class AudioFixture : public testing::TestWithParam<Fixture> {};

TEST_P(AudioFixture, ScansAndDecodesLikeFfmpeg)
{
    const Fixture& f = GetParam();
    auto file = OpenFixture(f);
    EXPECT_EQ(file->ScanFrames(), f.amrFrames) << f.file;
    std::vector<uint8_t> pcm;
    for (;;) {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        uint8_t frame[4096];
        uint32_t frameSize = sizeof frame;
        if (!file->GetNextAudioFrame(&data, &size, frame, &frameSize))
            break;
        EXPECT_GT(size, 0u);
        pcm.insert(pcm.end(), frame, frame + frameSize);
    }
    EXPECT_TRUE(file->Close());
    const uint32_t samplesPerFrame = f.kind == Kind::kAmr16k ? 320 : 160;
    EXPECT_EQ(pcm.size(), 2 * samplesPerFrame * f.amrFrames) << f.file;

    if (f.kind == Kind::kLinear) {
        EXPECT_EQ(pcm, audiotest::Read(DataPath(f.file)));
        return;
    }
    if (!f.ffmpegInput)
        return;
    if (!speechtest::HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg not installed";
    const auto theirs = speechtest::FfmpegDecode(StoredStream(f), f.ffmpegInput, f.file);
    const auto ours = speechtest::Samples(pcm);
    ASSERT_GE(theirs.size(), ours.size()) << f.file;
    EXPECT_GE(speechtest::SnrDb(theirs, ours), f.minSnrDb) << f.file;
}

INSTANTIATE_TEST_SUITE_P(
    Files, AudioFixture,
    testing::Values(Fixture{"amrnb_v10.qvx", Kind::kAmr8k, 0, 10, nullptr, 0},  // one frame repeated into a gap
                    Fixture{"amrnb_v8.qvx", Kind::kAmr8k, 0, 10, "-f amr", 20},
                    Fixture{"amrwb_v9.qvx", Kind::kAmr16k, 0, 5, "-f amr", 20},
                    Fixture{"g711a_v9.qvx", Kind::kTranscode, 14, 10, "-f alaw -ar 8000 -ac 1", 200},
                    Fixture{"g711u_v10.qvx", Kind::kTranscode, 15, 10, "-f mulaw -ar 8000 -ac 1", 200},
                    Fixture{"g726_v10.qvx", Kind::kTranscode, 12, 10, "-f g726le -code_size 4 -sample_rate 8000", 40},
                    Fixture{"g7231_v10.qvx", Kind::kTranscode, 11, 10, "-f g723_1", 200},
                    Fixture{"g729a_v10.qvx", Kind::kTranscode, 13, 10, "-f g729", 20},
                    Fixture{"speech_8k.pcm", Kind::kLinear, 0, 10, nullptr, 0}),
    [](const testing::TestParamInfo<Fixture>& test) {
        std::string name = test.param.file;
        for (char& c : name)
            if (c == '.')
                c = '_';
        return name;
    });

}  // namespace
