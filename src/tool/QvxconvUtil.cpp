#include "tool/QvxconvUtil.h"

#include "core/FileIo.h"
#include "core/Log.h"
#include "media/MediaFormats.h"
#include "media/PROP_Header_Info.h"
#include "media/audio/AudioRecords.h"
#include "tool/CommandOptions.h"
#include "tool/InfoRip.h"
#include "tool/Usage.h"

namespace {

// Writing an output over an input would destroy it before it is read, so the
// run is refused before anything is opened.
void CheckConversionNames(const CommandOptions& options)
{
    switch (options.direction) {
    case CommandDirection::kProprietaryTo3gp:
        RefuseSameFile(options.file3gpName, options.videoFileName);
        RefuseSameFile(options.file3gpName, options.soundFileName);
        break;
    case CommandDirection::k3gpToProprietary:
        RefuseSameFile(options.videoFileName, options.file3gpName);
        RefuseSameFile(options.soundFileName, options.file3gpName);
        // The sound output would be written over the finished video output.
        if (SameFile(options.videoFileName, options.soundFileName))
            QVX_THROW("Output files %s and %s are the same file", options.videoFileName.c_str(),
                      options.soundFileName.c_str());
        break;
    case CommandDirection::kAudioExport:
        RefuseSameFile(options.file3gpName, options.soundFileName);
        break;
    default:
        RefuseSameFile(options.outputFileName, options.inputFileName);
        break;
    }
}

void CheckConversionInputs(CommandOptions& options)
{
    uint32_t kind = PROP_FILE_NEITHER;
    uint32_t codec = 0;
    if (options.direction == CommandDirection::kProprietaryTo3gp) {
        IdentifyProprietaryFile(options.videoFileName.c_str(), kind, codec);
        if (kind != PROP_FILE_VIDEO)
            QVX_THROW("%s is not a proprietary video file", options.videoFileName.c_str());
        options.videoCodec = codec;
    }
    if (options.direction == CommandDirection::kProprietaryTo3gp ||
        options.direction == CommandDirection::kAudioExport) {
        IdentifyProprietaryFile(options.soundFileName.c_str(), kind, codec);
        if (kind == PROP_FILE_VIDEO)
            QVX_THROW("%s is not a proprietary audio file", options.soundFileName.c_str());
        // A file of neither kind is taken as headerless linear PCM.
        options.audioFormat = kind == PROP_FILE_AUDIO ? AudioFormatFromCoding(codec) : AUDIO_FILE_FORMAT_VOX;
    }
}

void RunInfoUnlessSameFile(CommandOptions& options)
{
    // Refused like the info action's own failures: printed, and the run ends with 0.
    bool namesDiffer = QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        if (!options.dumpFileName.empty())
            RefuseSameFile(options.dumpFileName, options.inputFileName);
        return true;
    });
    if (namesDiffer)
        RunInfo(options);
}

}  // namespace

bool ParseCommandLine(CommandOptions& options, int argc, const char* const* argv)
{
    if (!options.Parse(argc, argv)) {
        PrintUsage();
        return false;
    }
    switch (options.action) {
    case CommandAction::kHelp:
        return false;
    case CommandAction::kInfo:
        RunInfoUnlessSameFile(options);
        return false;
    case CommandAction::kRip:
        RunRip(options);
        return false;
    default:
        break;
    }
    CheckConversionNames(options);
    CheckConversionInputs(options);
    return true;
}

uint32_t AudioFormatFromCoding(uint32_t coding)
{
    switch (coding) {
    case 3:
        return AUDIO_FILE_FORMAT_G711A;
    case 4:
        return AUDIO_FILE_FORMAT_G726;
    case 7:
        return AUDIO_FILE_FORMAT_G711U;
    case 8:
        return AUDIO_FILE_FORMAT_QVX_PROPRIETARY_VOX;
    case 12:
        return AUDIO_FILE_FORMAT_G729A;
    case 34:
        return AUDIO_FILE_FORMAT_G723_5300;
    case 35:
        return AUDIO_FILE_FORMAT_G723_6300;
    default:
        break;
    }
    if (IsNarrowbandCoding(coding))
        return AUDIO_FILE_FORMAT_AMR_NB;
    if (IsG722Coding(coding))
        return AUDIO_FILE_FORMAT_G722;
    if (IsWidebandCoding(coding))
        return AUDIO_FILE_FORMAT_AMR_WB;
    QVX_THROW("Unknown audio codec:%d\n", static_cast<int>(coding));
}
