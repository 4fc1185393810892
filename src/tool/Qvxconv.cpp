#include "tool/Qvxconv.h"

#include "core/Log.h"
#include "tool/AudioExport.h"
#include "tool/CommandOptions.h"
#include "tool/Convert3gpToProprietary.h"
#include "tool/ProprietaryTo3gp.h"
#include "tool/QvxconvUtil.h"
#include "tool/Usage.h"
#include "tool/VersionConversion.h"

namespace {

int RunConversion(CommandOptions& options)
{
    switch (options.direction) {
    case CommandDirection::k3gpToProprietary:
        return Convert3gpToProprietary(options);
    case CommandDirection::kAudioExport:
        return ConvertAudioToOtherFormat(options);
    case CommandDirection::kVersionConversion:
        return ConvertProprietaryVersion(options);
    default:
        return RunProprietaryTo3gp(options);
    }
}

int RunCommandLine(int argc, char** argv)
{
    if (argc <= 1) {
        PrintUsage();
        return 0;
    }
    CommandOptions options;
    bool finished = false;
    bool parsed = QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        finished = !ParseCommandLine(options, argc, argv);
        return true;
    });
    if (!parsed)
        return 1;
    if (finished)
        return 0;
    return QVX_CATCH_BOUNDARY(-1, LogLevel::kError, LogLevel::kAlways, [&] { return RunConversion(options); });
}

}  // namespace

int QvxconvMain(int argc, char** argv)
{
    try {
        return RunCommandLine(argc, argv);
    } catch (const FatalInputError& e) {
        return e.Report();
    }
}
