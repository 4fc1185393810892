#include "tool/InfoRip.h"

#include <memory>

#include "core/FileIo.h"
#include "core/Log.h"
#include "media/PROP_Header_Info.h"
#include "media/QVXFile.h"
#include "media/audio/AudioFileIo.h"
#include "media/video/VideoDump.h"
#include "media/video/VideoHeaderRecord.h"
#include "media/video/VideoLayout.h"
#include "media/video/VideoRecordIo.h"
#include "tool/CommandOptions.h"

void RunInfo(CommandOptions& options)
{
    (void)QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        const std::string& input = options.inputFileName;
        const std::string& output = options.dumpFileName;
        QVX_DBG("Reading from: %s\n", input.c_str());
        QVX_DBG("Writing to: %s\n", output.empty() ? "Display" : output.c_str());
        const uint32_t mode = options.infoLevel;
        switch (GetProprietaryFileType(input)) {
        case PROP_FILE_VIDEO:
            DumpVideoFile(input, output, mode);
            break;
        case PROP_FILE_AUDIO:
            DumpAudioFileByName(input.c_str(), output.empty() ? nullptr : output.c_str(), mode);
            break;
        default:
            QVX_THROW("Not a proprietary file (%s)", input.c_str());
        }
        return true;
    });
}

void RunRip(CommandOptions& options)
{
    (void)QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        const uint32_t mode = options.ripDetails == 1 ? VideoDumpMode::kRipDetails : VideoDumpMode::kRip;
        switch (GetProprietaryFileType(options.inputFileName)) {
        case PROP_FILE_VIDEO:
            DumpVideoFile(options.inputFileName, options.dumpFileName, mode);
            break;
        case PROP_FILE_AUDIO:
            QVX_THROW("Audio not supported for raw dump");
        default:
            QVX_THROW("Not a proprietary file (%s)", options.inputFileName.c_str());
        }
        return true;
    });
}

void IdentifyProprietaryFile(const char* fileName, uint32_t& kind, uint32_t& codec)
{
    uint32_t size = 0;
    const FilePtr file(UtilOpenFileForRead(fileName, &size));
    PROP_Header_Info header;
    ReadPropHeader(file.get(), &header, nullptr);
    kind = GetPropFileType(&header);
    if (kind == PROP_FILE_AUDIO) {
        AudioHeaderRecord audio;
        ReadAudioCodecHeaders(file.get(), size, header.Version, &audio, nullptr, nullptr);
        codec = audio.codecHeader.Coding;
    } else if (kind == PROP_FILE_VIDEO) {
        VideoHeaderRecord video;
        ReadVideoCodecHeaders(file.get(), header.Version, &video, nullptr);
        codec = VideoCodecFromName(video.CodecInfo.VideoCodecName);
    }
}

std::FILE* UtilOpenFileForRead(const char* fileName, uint32_t* sizeOut)
{
    return OpenFileForRead(fileName, sizeOut, nullptr, "Invalid file size");
}
