#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "media/video/VideoFrameStatistics.h"

namespace {

std::vector<std::string> Lines(std::FILE* f)
{
    std::fflush(f);
    long size = std::ftell(f);
    std::rewind(f);
    std::string text(static_cast<size_t>(size), '\0');
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), f), text.size());
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(VideoFrameStatistics, WindowOfFifteenCoversFramesTwoToFifteenAfterTheFifteenth)
{
    std::FILE* csv = std::tmpfile();
    VideoFrameStatistics stats(csv, 15, 16);
    for (uint32_t k = 1; k <= 16; ++k)
        stats.AddFrame(k, k * 10, k == 1 || k == 16);
    std::vector<std::string> lines = Lines(csv);
    std::fclose(csv);
    ASSERT_EQ(lines.size(), 1u + 16u + 2u);
    EXPECT_EQ(lines[0],
              "Index,Time,Frame Size (Bytes),Frame Size (Bits),Avg Bytes Per Sec,Avg Bits Per\tSec,I-Frame,"
              "Time Since Last I-Frame (Sec),Average Time Since Last I-Frame (Sec)");
    EXPECT_EQ(lines[1], "1,0.000000,10,80,10,80,1,0.000000,0.000000");
    // Frames 2 to 15: (2 + ... + 15) * 10 = 1190.
    EXPECT_EQ(lines[15], "15,0.933333,150,1200,1190,9520,0,0.933333,0.000000");
    // Then frames 3 to 16; the second I-frame came 1 second after the first.
    EXPECT_EQ(lines[16], "16,1.000000,160,1280,1330,10640,1,0.000000,0.500000");
    EXPECT_EQ(lines[17], ",,,,,,,,,Frame Rate,Peak Frame Size (Bytes),Peak Frame Size (Bits),Peak Bytes Per Sec,"
                         "Peak Bits Per Sec,Average Bits Per Sec");
    // Window sums of frames 1..14 are 10 * k(k+1)/2, then 1190 and 1330.
    uint64_t total = 0;
    for (uint64_t k = 1; k <= 14; ++k)
        total += 10 * k * (k + 1) / 2 * 8;
    total += (1190 + 1330) * 8;
    EXPECT_EQ(lines[18], ",,,,,,,,,15,160,1280,1330,10640," + std::to_string(total / 16));
}

TEST(VideoFrameStatistics, FrameRateZeroHasNoWindowAndNoTime)
{
    std::FILE* csv = std::tmpfile();
    VideoFrameStatistics stats(csv, 0, 2);
    stats.AddFrame(1, 100, false);
    stats.AddFrame(2, 50, false);
    std::vector<std::string> lines = Lines(csv);
    std::fclose(csv);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "1,0.000000,100,800,0,0,0,0.000000,0.000000");
    EXPECT_EQ(lines[2], "2,0.000000,50,400,0,0,0,0.000000,0.000000");
    EXPECT_EQ(lines[4], ",,,,,,,,,0,100,800,0,0,0");
}

// At 30 frames per second of 100000-byte frames, the bits summed over the
// windows pass 2^32 within a few hundred frames: the average must not wrap.
TEST(VideoFrameStatistics, AverageBitsPerSecondDoesNotOverflow)
{
    std::FILE* csv = std::tmpfile();
    const uint32_t frames = 600;
    VideoFrameStatistics stats(csv, 30, frames);
    uint64_t total = 0;
    for (uint32_t k = 1; k <= frames; ++k) {
        stats.AddFrame(k, 100000, false);
        total += uint64_t{std::min<uint32_t>(k, 29)} * 100000 * 8;
    }
    ASSERT_GT(total, uint64_t{UINT32_MAX});
    std::vector<std::string> lines = Lines(csv);
    std::fclose(csv);
    EXPECT_EQ(lines.back(), ",,,,,,,,,30,100000,800000,2900000,23200000," + std::to_string(total / frames));
}

// Without a file the rows go nowhere: not to the console in its place.
TEST(VideoFrameStatistics, WithoutAFileNothingIsWritten)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    VideoFrameStatistics stats(nullptr, 15, 2);
    stats.AddFrame(1, 10, true);
    stats.AddFrame(2, 20, false);  // the summary row's frame
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
