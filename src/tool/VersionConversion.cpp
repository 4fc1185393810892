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

// The output is created before the input is read: the same file twice would
// be emptied before its first frame is copied.
void RefuseOutputOverInput(const std::string& input, const std::string& output)
{
    if (SameFile(output, input))
        QVX_THROW("Output file %s is the same file as input file %s", output.c_str(), input.c_str());
}

// The converted file is written under a temporary name beside the output
// and takes the output's name only once it is whole and closed: a failure
// leaves no part of it, and an existing file of that name as it was.
// The input is closed on every path, a failed conversion included.
void ConvertInto(QVXFile& file, uint32_t version, const std::string& output)
{
    struct InputCloser {
        QVXFile& input;
        ~InputCloser() { input.Close(); }
    } closer{file};
    ReplaceOnCommit target(output);
    if (!file.ConvertToVersion(target.TempName().c_str(), version, output.c_str()) || !target.Commit())
        QVX_THROW("Unable to write to %s", output.c_str());
}

}  // namespace

void ConvertAudioVersion(uint32_t optionVersion, const std::string& input, const std::string& output)
{
    const uint32_t version = MapAudioFileVersion(optionVersion);
    RefuseOutputOverInput(input, output);
    auto file = std::make_unique<QVXAudioFile>();
    if (!file->InitializeCodec(false, 12200, false, "IPP_GSMAMR"))
        QVX_THROW("Failed to initialize");
    if (!file->Open(input.c_str()))
        QVX_THROW("Unable to open %s", input.c_str());
    ConvertInto(*file, version, output);
}

void ConvertVideoVersion(uint32_t optionVersion, const std::string& input, const std::string& output)
{
    const uint32_t version = MapVideoFileVersion(optionVersion);
    RefuseOutputOverInput(input, output);
    auto file = std::make_unique<QVXVideoFile>();
    if (!file->Initialize(false, nullptr))
        QVX_THROW("Failed to initialize");
    if (!file->Open(input.c_str()))
        QVX_THROW("Unable to open %s", input.c_str());
    ConvertInto(*file, version, output);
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
