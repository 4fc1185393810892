// libFuzzer target for -d0, built with -DQVX_FUZZ=ON and run by scripts/fuzz
// (seeded from tests/data/fuzz/ProprietaryTo3gp, pairs made from the
// proprietary fixtures by the script there). One input is a video file and a
// sound file: a 32-bit little-endian length N, then N bytes of the video file,
// then the sound file (an N beyond the input takes what is there, leaving the
// sound file empty; an input too short for N is skipped). They are converted
// in process as the command line converts them, and a 3GP the conversion
// reports as written is read back by our own box reader, which must accept it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "../media/MediaFuzzInput.h"
#include "InProcessRun.h"
#include "box/Simple3gp.h"

namespace {

// What the conversion wrote must be a file our own reader accepts.
void CheckReadBack(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    Krvn3gp::Simple3gp tree;
    try {
        tree.Read(in, 0);
    } catch (...) {
        std::abort();
    }
    if (!tree.moov)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const size_t length = std::min<size_t>(size - 4, uint32_t(data[0]) | uint32_t(data[1]) << 8 |
                                                          uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
    MediaFuzzInput input;
    const std::string video = input.Write("input.vid", data + 4, length);
    const std::string sound = input.Write("input.aud", data + 4 + length, size - 4 - length);
    const std::string output = input.Output("out.3gp");
    const int exitCode = RunInProcess({"qvxconv", "-g1", "-d0", video, sound, output});
    CheckRunOutcome(exitCode, input);
    if (exitCode == 0)
        CheckReadBack(output);
    return 0;
}
