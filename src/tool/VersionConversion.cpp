#include "tool/VersionConversion.h"

#include <memory>

#include "core/FileIo.h"
#include "core/Log.h"
#include "core/ReplaceOnCommit.h"
#include "media/PROP_Header_Info.h"
#include "media/audio/QVXAudioFile.h"
#include "media/video/QVXVideoFile.h"
#include "tool/CommandOptions.h"
#include "tool/VersionMap.h"

namespace {

// The converted file is written under a temporary name beside the output
// and takes the output's name only once it is whole and closed: a failure
// leaves no part of it, and an existing file of that name as it was. On a
// failure the input is closed by its object's destructor.
void ConvertInto(QVXFile& file, uint32_t version, const std::string& input, const std::string& output)
{
    ReplaceOnCommit target(output);
    if (!file.ConvertToVersion(target.TempName().c_str(), version, output.c_str()) || !target.Commit())
        QVX_THROW("Unable to write to %s", output.c_str());
    if (!file.Close())
        QVX_THROW("Unable to close %s", input.c_str());
}

}  // namespace

void ConvertAudioVersion(uint32_t optionVersion, const std::string& input, const std::string& output)
{
    const uint32_t version = MapAudioFileVersion(optionVersion);
    RefuseSameFile(output, input);
    auto file = std::make_unique<QVXAudioFile>();
    if (!file->InitializeCodec(false, 12200, false, "IPP_GSMAMR"))
        QVX_THROW("Failed to initialize");
    if (!file->Open(input.c_str()))
        QVX_THROW("Unable to open %s", input.c_str());
    ConvertInto(*file, version, input, output);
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
    ConvertInto(*file, version, input, output);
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
