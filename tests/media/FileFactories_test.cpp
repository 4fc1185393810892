#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "LogLevelGuard.h"
#include "core/Log.h"
#include "media/FileFactories.h"
#include "media/MediaFormats.h"
#include "media/audio/QVXAudioFileAMR08.h"
#include "media/audio/QVXAudioFileAMRTranscode.h"
#include "media/audio/QVXAudioFileLin.h"
#include "media/video/QVXVideoFileH263.h"
#include "media/video/QVXVideoFileH263_1998.h"
#include "media/video/QVXVideoFileH264.h"
#include "media/video/QVXVideoFileMPEG4.h"

namespace {

struct AudioCase {
    uint32_t code;
    const std::type_info* type;
    uint32_t transcoder;  // 99: left as the caller set it
    uint32_t rate;
};

TEST(CreateAudioFile, ClassTranscoderAndRateByFormat)
{
    const AudioCase cases[] = {
        {AUDIO_FILE_FORMAT_QVX_PROPRIETARY_VOX, &typeid(QVXAudioFileAMRTranscode), 16, 8000},
        {AUDIO_FILE_FORMAT_VOX, &typeid(QVXAudioFileLin), 99, 8000},
        {AUDIO_FILE_FORMAT_AMR_NB, &typeid(QVXAudioFileAMR08), 99, 8000},
        {AUDIO_FILE_FORMAT_G711A, &typeid(QVXAudioFileAMRTranscode), 14, 8000},
        {AUDIO_FILE_FORMAT_G711U, &typeid(QVXAudioFileAMRTranscode), 15, 8000},
        {AUDIO_FILE_FORMAT_G722, &typeid(QVXAudioFileAMRTranscode), 17, 16000},
        {AUDIO_FILE_FORMAT_AMR_WB, &typeid(QVXAudioFileAMR08), 99, 16000},
        {AUDIO_FILE_FORMAT_G723_5300, &typeid(QVXAudioFileAMRTranscode), 10, 8000},
        {AUDIO_FILE_FORMAT_G723_6300, &typeid(QVXAudioFileAMRTranscode), 11, 8000},
        {AUDIO_FILE_FORMAT_G726, &typeid(QVXAudioFileAMRTranscode), 12, 8000},
        {AUDIO_FILE_FORMAT_G729A, &typeid(QVXAudioFileAMRTranscode), 13, 8000},
    };
    for (const AudioCase& c : cases) {
        uint32_t transcoder = 99;
        uint32_t rate = 0;
        std::unique_ptr<QVXAudioFile> file(CreateAudioFile(c.code, &transcoder, &rate));
        ASSERT_NE(file, nullptr) << c.code;
        EXPECT_TRUE(typeid(*file) == *c.type) << c.code;
        EXPECT_EQ(transcoder, c.transcoder) << c.code;
        EXPECT_EQ(rate, c.rate) << c.code;
    }
}

TEST(CreateAudioFile, LogsTheFormatAndClass)
{
    LogLevelGuard level(4);
    uint32_t transcoder = 0;
    uint32_t rate = 0;
    testing::internal::CaptureStderr();
    std::unique_ptr<QVXAudioFile> file(CreateAudioFile(AUDIO_FILE_FORMAT_AMR_WB, &transcoder, &rate));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("DBG: "), std::string::npos);
    EXPECT_NE(err.find("Audio Format: AUDIO_FILE_FORMAT_AMR_WB  Class: QVXAudioFileAMR08"), std::string::npos) << err;
}

TEST(CreateAudioFile, UnknownCodesGiveNullAndStoreNothing)
{
    for (uint32_t code : {7221u, 9u, uint32_t{AUDIO_FILE_FORMAT_WAV}}) {
        uint32_t transcoder = 5;
        uint32_t rate = 6;
        testing::internal::CaptureStderr();
        EXPECT_EQ(CreateAudioFile(code, &transcoder, &rate), nullptr);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("ERR: "), std::string::npos);
        EXPECT_NE(err.find("Unknown audio format " + std::to_string(code)), std::string::npos) << err;
        EXPECT_EQ(transcoder, 5u);
        EXPECT_EQ(rate, 6u);
    }
}

TEST(CreateVideoFile, ClassByCodecId)
{
    const std::type_info* types[] = {&typeid(QVXVideoFileH263), &typeid(QVXVideoFileH263_1998),
                                     &typeid(QVXVideoFileMPEG4), &typeid(QVXVideoFileH264)};
    for (uint32_t id = 0; id < 4; ++id) {
        std::unique_ptr<QVXVideoFile> file(CreateVideoFile(id));
        ASSERT_NE(file, nullptr) << id;
        EXPECT_TRUE(typeid(*file) == *types[id]) << id;
        EXPECT_EQ(file->GetVersion(), 10u);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateVideoFile(4), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERR: "), std::string::npos);
    EXPECT_NE(err.find("Unknown video format: 4"), std::string::npos) << err;
}

}  // namespace
