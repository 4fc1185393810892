#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "LogLevelGuard.h"
#include "core/Log.h"
#include "core/SimpleException.h"
#include "tool/WaveFile.h"

namespace {

std::string TempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("qvx_wav_" + std::to_string(getpid()) + "_" + name)).string();
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> ExpectedHeader(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataSize)
{
    uint32_t align = channels * bits / 8u;
    uint32_t byteRate = align * rate;
    uint32_t riff = dataSize + 36;
    auto le32 = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    auto le16 = [](uint32_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8)}; };
    std::vector<uint8_t> h;
    auto add = [&h](const std::vector<uint8_t>& b) { h.insert(h.end(), b.begin(), b.end()); };
    add({'R', 'I', 'F', 'F'});
    add(le32(riff));
    add({'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    add(le32(16));
    add(le16(1));  // PCM
    add(le16(channels));
    add(le32(rate));
    add(le32(byteRate));
    add(le16(align));
    add(le16(bits));
    add({'d', 'a', 't', 'a'});
    add(le32(dataSize));
    return h;
}

TEST(WaveFile, HeaderCarriesTheFinalSizesAfterClose)
{
    std::string path = TempPath("sizes.wav");
    std::vector<uint8_t> pcm(320, 0x5A);
    {
        WaveFile wav;
        wav.Open(path.c_str(), 1, 8000, 16);
        for (int i = 0; i < 50; ++i)
            wav.WriteSamples(pcm.data(), static_cast<uint32_t>(pcm.size()));
        wav.Close();
        wav.Close();  // a second close does nothing
    }
    std::vector<uint8_t> bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 44u + 16000u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 44), ExpectedHeader(1, 8000, 16, 16000));
    EXPECT_EQ(bytes[44], 0x5A);
    std::filesystem::remove(path);
}

TEST(WaveFile, OpenWritesAZeroSizedHeader)
{
    std::string path = TempPath("open.wav");
    WaveFile wav;
    wav.Open(path.c_str(), 2, 16000, 16);
    std::fflush(nullptr);
    std::vector<uint8_t> expected = ExpectedHeader(2, 16000, 16, 0);
    expected[4] = expected[5] = expected[6] = expected[7] = 0;  // RIFF size 0 until closed
    EXPECT_EQ(ReadAll(path), expected);
    wav.Close();
    EXPECT_EQ(ReadAll(path), ExpectedHeader(2, 16000, 16, 0));
    std::filesystem::remove(path);
}

TEST(WaveFile, DataSizeCountsOnlyWholeSamplesWritten)
{
    std::string path = TempPath("odd.wav");
    const uint8_t pcm[3] = {1, 2, 3};
    WaveFile wav;
    wav.Open(path.c_str(), 1, 8000, 16);
    wav.WriteSamples(pcm, 3);  // the odd byte is no sample and is not written
    EXPECT_EQ(wav.DataSize(), 2u);
    wav.Close();
    std::vector<uint8_t> bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 46u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 44), ExpectedHeader(1, 8000, 16, 2));
    std::filesystem::remove(path);
}

TEST(WaveFile, LogsSamplesAtDebug2)
{
    LogLevelGuard level(5);
    std::string path = TempPath("log.wav");
    std::vector<uint8_t> pcm(320);
    WaveFile wav;
    wav.Open(path.c_str(), 1, 8000, 16);
    testing::internal::CaptureStderr();
    wav.WriteSamples(pcm.data(), 320);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("DBG2:"), std::string::npos) << err;
    EXPECT_NE(err.find("Writing 160 samples: 320 bytes at 16 BitsPerSample\n"), std::string::npos) << err;
    wav.Close();
    std::filesystem::remove(path);
}

TEST(WaveFile, RefusesMisuse)
{
    WaveFile wav;
    wav.Close();  // never opened: nothing happens
    uint8_t pcm[2] = {};
    try {
        wav.WriteSamples(pcm, 2);
        FAIL() << "no throw";
    } catch (const SimpleException& e) {
        EXPECT_EQ(e.Message(), "File is not open");
    }
    std::string missing = TempPath("no/such/dir/x.wav");
    try {
        wav.Open(missing.c_str(), 1, 8000, 16);
        FAIL() << "no throw";
    } catch (const SimpleException& e) {
        EXPECT_EQ(e.Message(), "Unable to open " + missing);
    }
    EXPECT_THROW(wav.Open(TempPath("zero.wav").c_str(), 1, 8000, 0), SimpleException);
    EXPECT_FALSE(std::filesystem::exists(TempPath("zero.wav")));
}

// A full disk shows only when the buffered samples and the header are
// flushed at close: that must fail, not leave a short file behind unnoticed.
TEST(WaveFile, FailedFlushAtCloseIsReported)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    WaveFile wav;
    wav.Open("/dev/full", 1, 8000, 16);
    uint8_t pcm[320] = {};
    wav.WriteSamples(pcm, sizeof pcm);
    try {
        wav.Close();
        FAIL() << "no throw";
    } catch (const SimpleException& e) {
        EXPECT_EQ(e.Message(), "Unable to write 44 bytes to file");
    }
    EXPECT_FALSE(wav.IsOpen());
    EXPECT_NO_THROW(wav.Close());
}

}  // namespace
