#pragma once

// One input of a libFuzzer target that drives the proprietary file classes
// or the conversions: the bytes as a file (or several) in a scratch folder of
// the process, and the process state those classes share put back as at
// program start, so that no input sees what an earlier one left. Everything
// written beside the input goes when the input is done.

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
    // The process state only; the files come with Write.
    MediaFuzzInput()
    {
        g_logLevel = 1;  // quiet: a log line per frame would slow the fuzzer down
        if (VideoParams* params = GetVideoParams())
            *params = VideoParams{};
        PlatformRandom::Instance().Reset();
    }
    // The process state, and the bytes as the input file.
    MediaFuzzInput(const uint8_t* data, size_t size) : MediaFuzzInput() { Write("input.qvx", data, size); }
    MediaFuzzInput(const MediaFuzzInput&) = delete;
    MediaFuzzInput& operator=(const MediaFuzzInput&) = delete;

    ~MediaFuzzInput()
    {
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            std::filesystem::remove_all(entry.path());
    }

    // Writes the bytes as a file of the scratch folder; returns its path.
    std::string Write(const std::string& name, const uint8_t* data, size_t size) const
    {
        const std::string path = Output(name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
        return path;
    }

    // The input file.
    std::string Path() const { return Output("input.qvx"); }
    // A file name beside it, for an output.
    std::string Output(const std::string& name) const { return (Folder() / name).string(); }

    // Whether a file of a hidden name (the temporary of an output) is left.
    bool HoldsTemporary() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
            if (entry.path().filename().string().starts_with("."))
                return true;
        }
        return false;
    }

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
