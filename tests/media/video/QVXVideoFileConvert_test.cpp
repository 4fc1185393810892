#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LogLevelGuard.h"
#include "core/Log.h"
#include "media/video/QVXVideoFile.h"
#include "media/video/VideoFileBuilder.h"

namespace {

using namespace testvideo;

// Opens `source`, converts it to `version`, and returns the output's bytes
// (empty when the conversion failed); stderr goes to *log.
Bytes Convert(const Bytes& source, uint32_t version, std::string* log = nullptr)
{
    const std::string in = WriteTemp("convert_in", source);
    const std::string out = TempPath("convert_out");
    std::filesystem::remove(out);
    testing::internal::CaptureStderr();
    QVXVideoFile file;
    bool converted = file.Initialize(false, nullptr) && file.Open(in.c_str()) &&
                     file.ConvertToVersion(out.c_str(), version);
    EXPECT_TRUE(file.Close());
    const std::string err = testing::internal::GetCapturedStderr();
    if (log != nullptr)
        *log = err;
    if (!converted)
        return {};
    return ReadAll(out);
}

FileRecipe Sample(uint32_t version)
{
    FileRecipe recipe;
    recipe.version = version;
    recipe.startVideo = 3000;
    recipe.frames = SampleFrames();
    recipe.mediaLengthMs = (18000 + 90000 - 90000) / 90;  // last minus first frame time
    return recipe;
}

// Each conversion gives exactly the file laid out by hand for the target
// version: sizes recomputed, I-frames flagged and indexed, index rebuilt.
TEST(ConvertToVersion, GivesTheLayoutOfTheTargetVersion)
{
    LogLevelGuard level(2);
    const uint32_t versions[] = {1, 8, 9, 10};
    for (uint32_t from : versions)
        for (uint32_t to : versions) {
            if (from == to)
                continue;
            FileRecipe source = Sample(from);
            FileRecipe target = Sample(to);
            if (from == 1 || to == 1)
                target.startVideo = 0;  // version 7 holds no start time stamps
            if (from == 1)
                source.startVideo = 0;
            EXPECT_EQ(Convert(Build(source), to), Build(target)) << from << " -> " << to;
        }
}

TEST(ConvertToVersion, EightToNineToEightIsByteIdentical)
{
    LogLevelGuard level(2);
    const Bytes original = Build(Sample(8));
    const Bytes nine = Convert(original, 9);
    ASSERT_FALSE(nine.empty());
    EXPECT_EQ(Convert(nine, 8), original);
}

TEST(ConvertToVersion, VersionNineFlagsAndIndexesTheIFrames)
{
    LogLevelGuard level(2);
    const Bytes nine = Convert(Build(Sample(8)), 9);
    ASSERT_FALSE(nine.empty());
    const uint32_t tableOffset = GetLe32(nine, 36);
    ASSERT_EQ(GetLe32(nine, 32), 2u);  // frames 1 and 4
    ASSERT_EQ(tableOffset + 24, nine.size());
    // Entry 2: frame 4, its header offset and first timestamp.
    const uint32_t frame4 = GetLe32(nine, tableOffset + 12);
    EXPECT_EQ(GetLe32(nine, frame4 + 8), 1u);  // is_Iframe
    EXPECT_EQ(GetLe32(nine, tableOffset + 16), 90000u + 18000u);
    EXPECT_EQ(GetLe32(nine, tableOffset + 20), 4u);
}

TEST(ConvertToVersion, SameVersionIsRefusedAndCreatesNoFile)
{
    LogLevelGuard level(2);
    const std::string in = WriteTemp("same_in", Build(Sample(9)));
    const std::string out = TempPath("same_out");
    std::filesystem::remove(out);
    QVXVideoFile file;
    ASSERT_TRUE(file.Initialize(false, nullptr));
    ASSERT_TRUE(file.Open(in.c_str()));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.ConvertToVersion(out.c_str(), 9));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Input file is the same version as output file."),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.ConvertToVersion(in.c_str(), 8));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is the input file"), std::string::npos);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(in), Build(Sample(9)));
}

TEST(ConvertToVersion, StartTimeStampRulesOfVersionsSevenAndEight)
{
    LogLevelGuard level(3);
    const char* source = "Invalid NTS values found for source file version - forcing to zeroes";
    const char* destination = "Invalid NTS values found for destination file version - forcing to zeroes";
    struct Case {
        uint32_t from, to, video, audio;
        uint32_t expectVideo, expectAudio;
        const char* warning;  // null: none
    };
    const Case cases[] = {
        {8, 9, 5, 7, 0, 0, source},        // version 8 cannot hold both
        {8, 9, 5, 0, 5, 0, nullptr},       // one of them is kept
        {9, 1, 5, 0, 0, 0, destination},   // version 7 holds none
        {9, 8, 5, 7, 0, 0, destination},
        {9, 10, 5, 7, 5, 7, nullptr},
        {1, 9, 0, 4, 0, 0, source},
    };
    for (const Case& c : cases) {
        FileRecipe recipe = Sample(c.from);
        recipe.startVideo = c.video;
        recipe.startAudio = c.audio;
        std::string log;
        const Bytes out = Convert(Build(recipe), c.to, &log);
        ASSERT_FALSE(out.empty()) << log;
        EXPECT_EQ(GetLe32(out, 24), c.expectVideo) << c.from << " -> " << c.to;
        EXPECT_EQ(GetLe32(out, 28), c.expectAudio) << c.from << " -> " << c.to;
        if (c.warning != nullptr)
            EXPECT_NE(log.find(c.warning), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("Invalid NTS"), std::string::npos) << log;
    }
}

TEST(ConvertToVersion, OneFrameGivesMediaLengthZero)
{
    LogLevelGuard level(2);
    FileRecipe recipe = Sample(8);
    recipe.frames.resize(1);
    const Bytes out = Convert(Build(recipe), 10);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(GetLe32(out, 76), 0u);  // MediaLengthMs of an H.263 file
}

// A frame without a packet has no time: the length runs from the first to
// the last frame that has one, never from time 0 and never wrapping below it.
TEST(ConvertToVersion, MediaLengthSkipsFramesWithoutAPacket)
{
    LogLevelGuard level(2);
    struct Case {
        std::vector<size_t> emptyAt;  // insertion points, in order, into the four frames
        size_t keepFrames;            // frames with packets kept, from the first
        uint32_t lengthMs;
    };
    const Case cases[] = {
        {{4}, 4, 200},     // empty last frame
        {{0}, 4, 200},     // empty first frame
        {{0, 5}, 4, 200},  // both
        {{0, 2}, 1, 0},    // one frame with a packet
        {{0, 1}, 0, 0},    // none
    };
    for (const Case& c : cases) {
        FileRecipe recipe = Sample(9);
        recipe.frames.resize(c.keepFrames);
        for (size_t at : c.emptyAt)
            recipe.frames.insert(recipe.frames.begin() + static_cast<std::ptrdiff_t>(at), Frame{});
        const Bytes out = Convert(Build(recipe), 10);
        ASSERT_FALSE(out.empty()) << c.keepFrames;
        EXPECT_EQ(GetLe32(out, 76), c.lengthMs) << "frames " << c.keepFrames << ", first empty at " << c.emptyAt[0];
    }
}

TEST(ConvertToVersion, MediaLengthIsTruncatedToWholeMilliseconds)
{
    LogLevelGuard level(2);
    FileRecipe recipe = Sample(9);
    recipe.frames[3].packets[0].ts = 90000 + 179;  // 1.99 ms after the first frame
    const Bytes out = Convert(Build(recipe), 10);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(GetLe32(out, 76), 1u);
}

// A source whose headers are followed by padding: the output's Size counts no
// padding, so it must say PadSize 0 and carry no pad bytes, or its frames
// would be read four bytes early.
TEST(ConvertToVersion, SourcePaddingIsNotCarriedIntoTheOutput)
{
    LogLevelGuard level(2);
    FileRecipe recipe = Sample(8);
    recipe.padSize = 4;
    const Bytes out = Convert(Build(recipe), 9);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(GetLe32(out, 16), 0u);
    EXPECT_EQ(out, Build(Sample(9)));

    const std::string path = WriteTemp("padded_out", out);
    QVXVideoFile file;
    ASSERT_TRUE(file.Initialize(false, nullptr));
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.ScanFrames(), 4u);
    EXPECT_TRUE(file.Close());
}

TEST(ConvertToVersion, DamagedSourceFailsWithoutACrash)
{
    LogLevelGuard level(2);
    FileRecipe recipe = Sample(8);
    recipe.frames[2].packets[1].packetSize = 5000 + 16;
    std::string log;
    EXPECT_TRUE(Convert(Build(recipe), 9, &log).empty());
    EXPECT_NE(log.find("Video packet 2 in frame 3"), std::string::npos) << log;

    Bytes truncated = Build(Sample(8));
    truncated.resize(truncated.size() - 10);
    EXPECT_TRUE(Convert(truncated, 10, &log).empty());
    EXPECT_NE(log.find("ERR: "), std::string::npos) << log;
}

}  // namespace
