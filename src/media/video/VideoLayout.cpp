#include "media/video/VideoLayout.h"

#include <cstring>

#include "core/Log.h"
#include "media/MediaFormats.h"
#include "media/RecordIo.h"

const char* VideoVersionName(uint32_t version)
{
    switch (version) {
    case kVideoVersion7Stored:
        return "Video Version 7";
    case 8:
        return "Video Version 8";
    case 9:
        return "Video Version 9";
    case 10:
        return "Video Version 10";
    default:
        return "Unknown Video Version";
    }
}

uint32_t VideoCodecFromName(const char* name)
{
    // The stored field is 8 bytes and need not end in a zero: strncmp looks
    // at 6 bytes at most, and at none after a zero of a shorter name.
    if (std::strncmp(name, "s263+", 6) == 0)
        return VIDEO_CODEC_H263_1998;
    if (std::strncmp(name, "s263", 5) == 0)
        return VIDEO_CODEC_H263;
    if (std::strncmp(name, "mp4v", 5) == 0)
        return VIDEO_CODEC_MPEG4;
    if (std::strncmp(name, "s264", 5) == 0)
        return VIDEO_CODEC_H264;
    return kVideoCodecUnknown;
}

uint32_t PackFrameRate(double fps)
{
    auto r = static_cast<uint32_t>(fps * 100 + 0.5);
    return (r / 100) << 16 | (r % 100);
}

uint32_t VideoBaseHeaderSize(uint32_t version) { return version < 10 ? 68 : 84; }

uint32_t VideoCodecConfigSize(uint32_t, uint32_t codecId)
{
    uint32_t size = 0;
    switch (codecId) {
    case VIDEO_CODEC_H263:
    case VIDEO_CODEC_H263_1998:
        size = 8;
        break;
    case VIDEO_CODEC_MPEG4:
        size = 356;
        break;
    case VIDEO_CODEC_H264:
        size = 368;
        break;
    default:
        break;
    }
    QVX_DBG("Codec header size: %d", static_cast<int>(size));
    return size;
}

uint32_t VideoTotalHeaderSize(uint32_t version, uint32_t codecId)
{
    uint32_t total = RoundUpToWord(VideoCodecConfigSize(version, codecId) + VideoBaseHeaderSize(version));
    QVX_DBG("Total header size: %d", static_cast<int>(total));
    return total;
}

uint32_t VideoHeaderPadding(uint32_t version, uint32_t codecId)
{
    uint32_t padding =
        VideoTotalHeaderSize(version, codecId) - VideoBaseHeaderSize(version) - VideoCodecConfigSize(version, codecId);
    QVX_DBG("Header padding: %d", static_cast<int>(padding));
    return padding;
}

uint32_t VideoFileInfoOffset(uint32_t version, uint32_t codecId) { return VideoCodecConfigSize(version, codecId) + 68; }

uint32_t VideoFrameHeaderSize(uint32_t version) { return version == 9 ? 16 : 12; }

uint32_t VideoFrameHeaderSizeLogged(uint32_t version)
{
    uint32_t size = VideoFrameHeaderSize(version) + (version >= 10 ? 8 : 0);
    QVX_DBG2("Frame header size: %d", static_cast<int>(size));
    return size;
}

uint32_t VideoPacketHeaderSize(uint32_t version)
{
    uint32_t size = version < 10 ? 16 : 20;
    QVX_DBG2("Packet header size: %d", static_cast<int>(size));
    return size;
}

uint32_t VideoPayloadSize(uint32_t version, uint32_t packetSize) { return packetSize - VideoPacketHeaderSize(version); }
