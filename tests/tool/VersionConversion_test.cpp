#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "core/SimpleException.h"
#include "tool/VersionConversion.h"

namespace {

std::string Sample(const char* name) { return std::string(QVX_TEST_DATA) + "/proprietary/" + name; }

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Failure(void (*convert)(uint32_t, const std::string&, const std::string&), uint32_t version,
                    const std::string& in, const std::string& out)
{
    try {
        convert(version, in, out);
    } catch (const SimpleException& e) {
        return e.Message();
    }
    return "no failure";
}

// The output is created before the first frame is read: writing it over the
// input would empty the input first. Refused whatever the caller checked.
TEST(VersionConversion, OutputOverInputIsRefusedAndTheInputKept)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("qvx_d3_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string video = (dir / "video.qvx").string();
    const std::string audio = (dir / "audio.qvx").string();
    const std::string link = (dir / "link.qvx").string();
    fs::copy_file(Sample("tiny_h263_v8.qvx"), video);
    fs::copy_file(Sample("tiny_amrnb_v8.qvx"), audio);
    fs::create_symlink(video, link);
    const std::string videoBytes = Bytes(video);
    const std::string audioBytes = Bytes(audio);

    EXPECT_EQ(Failure(ConvertVideoVersion, 10, video, video),
              "Output file " + video + " is the same file as input file " + video);
    EXPECT_EQ(Failure(ConvertVideoVersion, 10, video, link),
              "Output file " + link + " is the same file as input file " + video);
    EXPECT_EQ(Failure(ConvertAudioVersion, 10, audio, audio),
              "Output file " + audio + " is the same file as input file " + audio);
    EXPECT_EQ(Bytes(video), videoBytes);
    EXPECT_EQ(Bytes(audio), audioBytes);
    fs::remove_all(dir);
}

TEST(VersionConversion, RefusedVersionOpensNothing)
{
    const std::string out = (std::filesystem::temp_directory_path() / ("qvx_d3_v7_" + std::to_string(getpid()))).string();
    EXPECT_EQ(Failure(ConvertAudioVersion, 7, "no such input", out), "Invalid Audio file version requested: 7");
    EXPECT_EQ(Failure(ConvertVideoVersion, 11, "no such input", out), "Invalid Video file version requested: 11");
    EXPECT_FALSE(std::filesystem::exists(out));
}

size_t OpenDescriptors()
{
    namespace fs = std::filesystem;
    return size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Found by fuzzing: each failed conversion kept its input open, and a long
// run of them ran out of file descriptors. The input here fails in both
// ways: as the same version (refused before a frame is read) and cut short
// (refused in its second frame, after the first one was written).
TEST(VersionConversion, FailedConversionLeavesItsInputClosed)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("qvx_d3_fd_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string cut = (dir / "cut.qvx").string();
    const std::string whole = Bytes(Sample("h263_v8.qvx"));
    std::ofstream(cut, std::ios::binary) << whole.substr(0, 3000);
    const std::string out = (dir / "out.qvx").string();

    const size_t before = OpenDescriptors();
    EXPECT_NE(Failure(ConvertVideoVersion, 8, cut, out), "no failure");
    EXPECT_EQ(Failure(ConvertVideoVersion, 10, cut, out), "Unable to write to " + out);
    EXPECT_NE(Failure(ConvertAudioVersion, 8, Sample("tiny_amrnb_v8.qvx"), out), "no failure");
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator())), 1u);
    fs::remove_all(dir);
}

}  // namespace
