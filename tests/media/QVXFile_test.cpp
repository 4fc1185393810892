#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "LogLevelGuard.h"
#include "core/Log.h"
#include "core/SimpleException.h"
#include "media/QVXFile.h"

namespace {

// The smallest concrete file: reads only the common header.
class PlainFile : public QVXFile {
public:
    uint32_t ScanFrames() override { return 0; }
    uint32_t ReadHeaders(std::FILE* dumpOut) override
    {
        ReadPropHeader(m_file, &m_propHeader, dumpOut);
        return 0;
    }
    void WriteHeaders() override { WriteOwnPropHeader(); }
    bool ConvertToVersion(const char*, uint32_t, const char*) override { return false; }
    void WriteOwnIndexTable() override {}
    void WriteFileHeaders(std::FILE*, uint32_t) override {}
    void WriteFrames(std::FILE*, uint32_t) override {}
    void ClearIndex() override {}
    void AddIndexEntry(uint32_t, uint32_t, uint32_t) override {}
    void WriteIndexInfo(std::FILE*, uint32_t) override {}
};

struct TempFiles {
    std::vector<std::string> paths;
    ~TempFiles()
    {
        std::error_code ec;
        for (const std::string& path : paths)
            std::filesystem::remove(path, ec);
    }
} g_tempFiles;

std::string TempPath(const std::string& name)
{
    std::string path =
        (std::filesystem::temp_directory_path() / ("qvx_file_" + std::to_string(getpid()) + "_" + name)).string();
    g_tempFiles.paths.push_back(path);
    return path;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Header(const char* type, uint32_t version)
{
    PROP_Header_Info h;
    std::memcpy(h.FileType, type, 8);
    h.Size = 76;
    h.Version = version;
    h.nFrames = 3;
    uint8_t bytes[PROP_Header_Info::kSize];
    h.write(bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(PROP_Header_Info, FieldsAreLittleEndianAtTheirOffsets)
{
    const std::string bytes = Header("VIDEO   ", 9);
    EXPECT_EQ(bytes, std::string("VIDEO   \x4c\0\0\0\x09\0\0\0\0\0\0\0\x03\0\0\0", 24));
    PROP_Header_Info back;
    back.read(reinterpret_cast<const uint8_t*>(bytes.data()));
    EXPECT_TRUE(back.HasFileType(PROP_Header_Info::kVideoType));
    EXPECT_EQ(back.Size, 76u);
    EXPECT_EQ(back.Version, 9u);
    EXPECT_EQ(back.nFrames, 3u);
}

TEST(GetProprietaryFileType, TellsAudioVideoAndNeither)
{
    LogLevelGuard quiet(0);
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t kind;
    };
    const Case cases[] = {
        {"audio", Header("AUDIO   ", 10), PROP_FILE_AUDIO},
        {"video", Header("VIDEO   ", 1), PROP_FILE_VIDEO},
        {"lowercase", Header("audio   ", 10), PROP_FILE_NEITHER},
        {"zero padded", Header("VIDEO\0\0\0", 8), PROP_FILE_NEITHER},
        {"short", Header("VIDEO   ", 8).substr(0, 23), PROP_FILE_NEITHER},
        {"empty", "", PROP_FILE_NEITHER},
    };
    for (const Case& c : cases) {
        const std::string path = TempPath("kind");
        WriteBytes(path, c.bytes);
        EXPECT_EQ(GetProprietaryFileType(path), c.kind) << c.name;
    }
    EXPECT_EQ(GetProprietaryFileType(TempPath("does_not_exist")), uint32_t{PROP_FILE_NEITHER});
}

TEST(GetProprietaryFileType, ReportsAFileOfNeitherKindFromLevel4)
{
    const std::string path = TempPath("neither");
    WriteBytes(path, Header("MOVIE   ", 8));
    {
        LogLevelGuard level(3);
        testing::internal::CaptureStderr();
        EXPECT_EQ(GetProprietaryFileType(path), uint32_t{PROP_FILE_NEITHER});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    LogLevelGuard level(4);
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetProprietaryFileType(path), uint32_t{PROP_FILE_NEITHER});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ERR: "), std::string::npos);
}

TEST(ReadPropHeader, DumpPrintsFileTypeWithoutRunningPastIt)
{
    const std::string path = TempPath("dump");
    WriteBytes(path, Header("VIDEO   ", 1) + "XXXXXXXX");
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    char text[1024] = {};
    std::FILE* out = fmemopen(text, sizeof text, "w");
    PROP_Header_Info h;
    ReadPropHeader(in, &h, out);
    std::fclose(out);
    std::fclose(in);
    EXPECT_STREQ(text,
                 "PROP_Header_Info:\n"
                 "  sizeof():                 24\n"
                 "  FileType:                 VIDEO   \n"
                 "  Size:                     76\n"
                 "  Version:                  0x0001 (Video Version 7)\n"
                 "  PadSize:                  0\n"
                 "  nFrames:                  3\n");
}

TEST(QVXFile, OpenWithNullNamePrintsTheErrorAndFails)
{
    LogLevelGuard level(2);
    PlainFile file;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.Open(nullptr));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("ERR: src/media/QVXFile.cpp(", 0), 0u) << err;
    EXPECT_NE(err.find("): NULL supplied for file name\n"), std::string::npos) << err;
}

TEST(QVXFile, OpenMissingFileFailsWithItsName)
{
    LogLevelGuard level(2);
    PlainFile file;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.Open(TempPath("missing").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("for reading."), std::string::npos);
    EXPECT_EQ(file.m_file, nullptr);
}

TEST(QVXFile, RewindWithoutFirstFrameOffsetDoesNotTouchTheFile)
{
    PlainFile file;
    file.m_framesRead = 5;
    EXPECT_TRUE(file.Rewind());
    EXPECT_EQ(file.m_framesRead, 0u);
}

TEST(QVXFile, OpensForReadingMeasuresAndReadsTheHeader)
{
    const std::string path = TempPath("read");
    WriteBytes(path, Header("AUDIO   ", 9) + std::string(10, '\0'));
    PlainFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.m_fileSize, 34u);
    EXPECT_EQ(file.m_propHeader.Version, 9u);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.m_file, nullptr);
}

TEST(QVXFile, WriteModeCreatesTheFile)
{
    const std::string path = TempPath("write");
    PlainFile file;
    file.m_writeMode = true;
    ASSERT_TRUE(file.Open(path.c_str()));
    file.m_propHeader.SetFileType(PROP_Header_Info::kAudioType);
    file.WriteHeaders();
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(std::filesystem::file_size(path), 24u);
    EXPECT_EQ(GetProprietaryFileType(path), uint32_t{PROP_FILE_AUDIO});
}

TEST(RoundFrameRate, RoundsHundredthsHalfUp)
{
    EXPECT_EQ(RoundFrameRate(30u << 16), 30);
    EXPECT_EQ(RoundFrameRate(14u << 16 | 99), 15);
    EXPECT_EQ(RoundFrameRate(29u << 16 | 97), 30);
    EXPECT_EQ(RoundFrameRate(12u << 16 | 49), 12);
    EXPECT_EQ(RoundFrameRate(0), 0);
}

}  // namespace
