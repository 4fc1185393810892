#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "AudioFileBuilder.h"
#include "core/Log.h"
#include "media/audio/AudioFileIo.h"
#include "media/audio/QVXAudioFileAMR08.h"
#include "media/audio/QVXAudioFileAMRTranscode.h"

// Seeded byte flips of the audio fixtures through every reader: whatever the
// damage, reading ends in a result or a SimpleException, never in a crash
// (the sanitizer build watches the memory).

namespace {

struct Target {
    const char* file;
    int kind;  // 0 AMR 8 kHz, 1 AMR 16 kHz, 2 transcoding
    uint32_t coderType;
};

void ReadEverything(QVXAudioFile& file)
{
    (void)file.ScanFrames();
    (void)file.Rewind();
    for (int guard = 0; guard < 10000; ++guard) {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        uint8_t pcm[4096];
        uint32_t pcmSize = sizeof pcm;
        if (!file.GetNextAudioFrame(&data, &size, pcm, &pcmSize))
            break;
    }
}

TEST(AudioFileMutation, ByteFlipsOfFixturesNeverCrash)
{
    const Target targets[] = {{"amrnb_v10.qvx", 0, 0},  {"amrwb_v9.qvx", 1, 0},     {"g711a_v9.qvx", 2, 14},
                              {"g726_v10.qvx", 2, 12},  {"g7231_v10.qvx", 2, 11},   {"g729a_v10.qvx", 2, 13},
                              {"amrnb_v8.qvx", 0, 0}};
    const uint32_t savedLevel = g_logLevel;
    g_logLevel = 0;
    std::mt19937 random(20261213);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const Target& t : targets) {
        const auto good = audiotest::Read(std::string(QVX_TEST_DATA) + "/audio/" + t.file);
        ASSERT_FALSE(good.empty()) << t.file;
        for (int round = 0; round < 60; ++round) {
            auto bytes = good;
            const int flips = 1 + int(random() % 4);
            for (int i = 0; i < flips; ++i) {
                const size_t at = random() % bytes.size();
                // Mostly header fields: the first 100 bytes hold the headers and the first frame header.
                const size_t where = (random() % 2) ? at % std::min<size_t>(bytes.size(), 100) : at;
                bytes[where] = static_cast<uint8_t>(random());
            }
            const auto path = audiotest::Write("mutated.qvx", bytes);
            std::unique_ptr<QVXAudioFile> file;
            if (t.kind == 2)
                file = std::make_unique<QVXAudioFileAMRTranscode>();
            else
                file = std::make_unique<QVXAudioFileAMR08>(t.kind == 1 ? 16000 : 8000);
            ASSERT_TRUE(file->InitializeCodec(false, 12200, false, "IPP_GSMAMR"));
            if (t.kind == 2) {
                ASSERT_TRUE(file->SetTranscoder(t.coderType, 0));
            }
            if (file->Open(path.c_str()))
                ReadEverything(*file);
            file->Close();

            QVXAudioFile plain;
            ASSERT_TRUE(plain.InitializeCodec(false, 12200, false, "IPP_GSMAMR"));
            if (plain.Open(path.c_str())) {
                (void)plain.ScanFrames();
                (void)plain.ConvertToVersion(audiotest::Scratch("mutated_out.qvx").c_str(),
                                             plain.m_version == 9 ? 10 : 9);
                try {
                    plain.LoadIndexTable();
                } catch (const SimpleException&) {
                }
                EXPECT_TRUE(plain.Close());
            }
            try {
                DumpAudioFileByName(path.c_str(), "/dev/null", 2);
            } catch (const SimpleException&) {
            }
        }
    }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    g_logLevel = savedLevel;
}

}  // namespace
