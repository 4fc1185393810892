#pragma once

// The program run inside a libFuzzer target: the command line handed to its
// entry as main hands it, and the outcomes any run may have.

#include <cstdlib>
#include <string>
#include <vector>

#include "../media/MediaFuzzInput.h"
#include "tool/Qvxconv.h"

// Runs the program on the arguments (the program's name first); its exit code.
inline int RunInProcess(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return QvxconvMain(static_cast<int>(args.size()), argv.data());
}

// Whatever the input, a run ends with a documented exit code and leaves no
// temporary of an output behind; anything else is a finding.
inline void CheckRunOutcome(int exitCode, const MediaFuzzInput& input)
{
    if (exitCode != 0 && exitCode != 1 && exitCode != -1)
        std::abort();
    if (input.HoldsTemporary())
        std::abort();
}
