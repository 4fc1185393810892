#pragma once

#include <cstdint>

// Audio format codes: the values of the -a and -o options, the codes by which
// the audio factory picks a class, and what a sound input is identified as.
enum AudioFileFormat : uint32_t {
    AUDIO_FILE_FORMAT_QVX_PROPRIETARY_VOX = 6,
    AUDIO_FILE_FORMAT_VOX = 7,
    AUDIO_FILE_FORMAT_AMR_NB = 8,
    AUDIO_FILE_FORMAT_WAV = 1000,
    AUDIO_FILE_FORMAT_G711A = 7110,
    AUDIO_FILE_FORMAT_G711U = 7111,
    AUDIO_FILE_FORMAT_G722 = 7220,
    AUDIO_FILE_FORMAT_AMR_WB = 7222,
    AUDIO_FILE_FORMAT_G723_5300 = 7235,
    AUDIO_FILE_FORMAT_G723_6300 = 7236,
    AUDIO_FILE_FORMAT_G726 = 7260,
    AUDIO_FILE_FORMAT_G729A = 7290,
};

// Video times are RTP time stamps on this clock, in the proprietary video
// files and in the 3GP tracks written from them.
inline constexpr uint32_t kVideoClockRate = 90000;
inline constexpr uint32_t kVideoTicksPerMs = kVideoClockRate / 1000;

// Video codec ids, as stored in the proprietary video file.
enum VideoCodecId : uint32_t {
    VIDEO_CODEC_H263 = 0,
    VIDEO_CODEC_H263_1998 = 1,
    VIDEO_CODEC_MPEG4 = 2,
    VIDEO_CODEC_H264 = 3,
};
