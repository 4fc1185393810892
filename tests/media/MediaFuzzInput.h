#pragma once

// One input of a libFuzzer target that drives the proprietary file classes:
// the bytes as a file in a scratch folder of the process, and the process
// state those classes share put back as at program start, so that no input
// sees what an earlier one left. Everything written beside the input goes
// when the input is done.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolder.h"
#include "core/Log.h"
#include "core/SimpleException.h"
#include "media/video/PlatformRandom.h"
#include "media/video/VideoParams.h"

class MediaFuzzInput {
public:
    MediaFuzzInput(const uint8_t* data, size_t size)
    {
        g_logLevel = 1;  // quiet: a log line per frame would slow the fuzzer down
        if (VideoParams* params = GetVideoParams())
            *params = VideoParams{};
        PlatformRandom::Instance().Reset();
        std::ofstream(Path(), std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    MediaFuzzInput(const MediaFuzzInput&) = delete;
    MediaFuzzInput& operator=(const MediaFuzzInput&) = delete;

    ~MediaFuzzInput()
    {
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            std::filesystem::remove_all(entry.path());
    }

    // The input file.
    std::string Path() const { return (Folder() / "input.qvx").string(); }
    // A file name beside it, for an output.
    std::string Output(const std::string& name) const { return (Folder() / name).string(); }

private:
    static const std::filesystem::path& Folder()
    {
        static ScratchFolder folder("qvx_fuzz_");
        return folder.Path();
    }
};

// Runs one operation the way a catch boundary of the program would: a refusal
// of the input is an expected outcome, anything else reaches libFuzzer.
template <typename Body>
void Refusable(Body&& body)
{
    try {
        body();
    } catch (const SimpleException&) {
    }
}
