// libFuzzer target for -d1, built with -DQVX_FUZZ=ON and run by scripts/fuzz
// (seeded with the 3GP files of tests/data). One input is one 3GP file,
// converted in process as the command line converts it, to a video file and
// a sound file of one output kind. The kind follows from the input's size, so
// that an input always converts the same way and a reproducer replays as it
// failed: size % 9 picks the sound coding, size / 9 % 4 the video version and
// size / 36 % 3 the sound file's version.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>

#include "../media/MediaFuzzInput.h"
#include "InProcessRun.h"
#include "media/PROP_Header_Info.h"
#include "tool/InfoRip.h"

namespace {

constexpr const char* kSoundCodings[] = {"tz07", "amrnb", "amrwb", "g711a", "g711u",
                                         "g723_5300", "g723_6300", "g726", "g729a"};
constexpr const char* kVideoVersions[] = {"7", "8", "9", "10"};
constexpr const char* kSoundVersions[] = {"8", "9", "10"};
constexpr size_t kSoundCount = std::size(kSoundCodings);
constexpr size_t kVideoCount = std::size(kVideoVersions);

// A video output the conversion reported as written must read as one.
void CheckVideoOutput(const std::string& name)
{
    uint32_t kind = PROP_FILE_NEITHER;
    uint32_t codec = 0;
    IdentifyProprietaryFile(name.c_str(), kind, codec);
    if (kind != PROP_FILE_VIDEO)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MediaFuzzInput input;
    const std::string source = input.Write("input.3gp", data, size);
    const std::string video = input.Output("out.vid");
    const std::string sound = input.Output("out.aud");
    const std::string coding = kSoundCodings[size % kSoundCount];
    const std::string videoVersion = kVideoVersions[size / kSoundCount % kVideoCount];
    const std::string soundVersion = kSoundVersions[size / (kSoundCount * kVideoCount) % std::size(kSoundVersions)];
    const int exitCode = RunInProcess({"qvxconv", "-g1", "-d1", "-a" + coding, "-vv" + videoVersion,
                                       "-va" + soundVersion, video, sound, source});
    CheckRunOutcome(exitCode, input);
    if (exitCode == 0 && std::filesystem::exists(video))
        CheckVideoOutput(video);
    return 0;
}
