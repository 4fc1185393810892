#include "tool/VersionConversion.h"

#include <memory>

#include "core/FileIo.h"
#include "core/Log.h"
#include "media/PROP_Header_Info.h"
#include "media/audio/QVXAudioFile.h"
#include "media/video/QVXVideoFile.h"
#include "tool/CommandOptions.h"
#include "tool/VersionMap.h"

void ConvertAudioVersion(uint32_t optionVersion, const std::string& input, const std::string& output)
{
    const uint32_t version = MapAudioFileVersion(optionVersion);
    RefuseSameFile(output, input);
    auto file = std::make_unique<QVXAudioFile>();
    if (!file->InitializeCodec(false, 12200, false, "IPP_GSMAMR"))
        QVX_THROW("Failed to initialize");
    if (!file->Open(input.c_str()))
        QVX_THROW("Unable to open %s", input.c_str());
    if (!file->ConvertToVersion(output.c_str(), version))
        QVX_THROW("Unable to write to %s", output.c_str());
    if (!file->Close())
        QVX_THROW("Unable to close %s", input.c_str());
}

void ConvertVideoVersion(uint32_t optionVersion, const std::string& input, const std::string& output)
{
    const uint32_t version = MapVideoFileVersion(optionVersion);
    RefuseSameFile(output, input);
    auto file = std::make_unique<QVXVideoFile>();
    if (!file->Initialize(false, nullptr))
        QVX_THROW("Failed to initialize");
    if (!file->Open(input.c_str()))
        QVX_THROW("Unable to open %s", input.c_str());
    if (!file->ConvertToVersion(output.c_str(), version))
        QVX_THROW("Unable to write to %s", output.c_str());
    if (!file->Close())
        QVX_THROW("Unable to close %s", input.c_str());
}

int ConvertProprietaryVersion(CommandOptions& options)
{
    return QVX_CATCH_BOUNDARY(-1, LogLevel::kError, LogLevel::kAlways, [&] {
        switch (GetProprietaryFileType(options.inputFileName)) {
        case PROP_FILE_VIDEO:
            ConvertVideoVersion(options.version, options.inputFileName, options.outputFileName);
            break;
        case PROP_FILE_AUDIO:
            ConvertAudioVersion(options.version, options.inputFileName, options.outputFileName);
            break;
        default:
            QVX_THROW("Not a proprietary file (%s)", options.inputFileName.c_str());
        }
        return 0;
    });
}
