#include "media/video/VideoCodecHeaders.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "media/video/QVXVideoFile.h"
#include "media/video/VideoLayout.h"
#include "media/video/VideoParams.h"

void SetCodecInfo(QVXVideoFile& file, const char* codecName, uint32_t configSize)
{
    VID_Header_CodecInfo& info = file.m_vidHeaders.CodecInfo;
    std::memset(info.VideoCodecName, 0, sizeof info.VideoCodecName);
    std::memcpy(info.VideoCodecName, codecName, std::min(std::strlen(codecName), sizeof info.VideoCodecName));
    info.FrameRate = PackFrameRate(file.m_params->frameRate);
    info.BitRate = file.m_params->bitRate;
    info.SizeOfCodecConfig = configSize;
}

void SetCodecInfoAndPictureSize(QVXVideoFile& file, const char* codecName, uint32_t configSize)
{
    SetCodecInfo(file, codecName, configSize);
    file.m_vidHeaders.CodecInfo.ImageWidth = file.m_params->pictureWidth;
    file.m_vidHeaders.CodecInfo.ImageHeight = file.m_params->pictureHeight;
}

uint16_t CopyDecoderConfig(uint8_t* buffer, const uint8_t* dci, uint32_t size, const char* codec)
{
    if (!dci)
        size = 0;
    if (size > kVideoDciBufferSize) {
        QVX_WARN("%s decoder configuration of %u bytes cut to %u", codec, size, kVideoDciBufferSize);
        size = kVideoDciBufferSize;
    }
    std::memset(buffer, 0, kVideoDciBufferSize);
    if (size > 0)
        std::memcpy(buffer, dci, size);
    return static_cast<uint16_t>(size);
}
