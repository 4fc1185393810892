#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "AudioFileBuilder.h"
#include "core/Log.h"
#include "media/audio/AudioFileIo.h"
#include "media/audio/QVXAudioFile.h"

using namespace audiotest;

namespace {

std::vector<Frame> FiveFrames()
{
    std::vector<Frame> frames;
    for (uint32_t i = 0; i < 5; ++i)
        frames.push_back(Frame{i * 4000, std::vector<uint8_t>(i == 1 ? 0 : 3 + i, uint8_t(0x10 + i)), 10, 0});
    return frames;
}

bool OpenPlain(QVXAudioFile& file, const std::string& path)
{
    return file.InitializeCodec(false, 12200, false, "IPP_GSMAMR") && file.Open(path.c_str());
}

TEST(QVXAudioFile, LayoutByVersion)
{
    struct Row {
        uint32_t from, to;
        uint32_t headerSize, firstFrame, frameHeader;
        uint32_t indexEntries;
        uint32_t mediaLengthMs;
    };
    for (const Row& row : {Row{8, 9, 52, 52, 20, 2, 0}, Row{8, 10, 68, 68, 24, 2, 2000}, Row{10, 8, 24, 40, 20, 0, 0},
                           Row{9, 10, 68, 68, 24, 2, 2000}}) {
        Layout layout;
        layout.version = row.from;
        auto frames = FiveFrames();
        if (row.from == 10)
            frames[2].extSize = 7;  // extension bytes are dropped by a conversion
        const auto src = Write("layout_src.qvx", Build(layout, frames));
        const auto dst = Scratch("layout_dst.qvx").string();
        QVXAudioFile in;
        ASSERT_TRUE(OpenPlain(in, src));
        ASSERT_TRUE(in.ConvertToVersion(dst.c_str(), row.to)) << row.from << "->" << row.to;
        EXPECT_TRUE(in.Close());

        const auto out = Read(dst);
        ASSERT_GE(out.size(), row.firstFrame);
        EXPECT_EQ(LoadLe32(out.data() + 8), row.headerSize);
        EXPECT_EQ(LoadLe32(out.data() + 12), row.to);
        EXPECT_EQ(LoadLe32(out.data() + 20), 5u);
        // Walk the frames: each header's Size counts the header and the payload.
        uint32_t at = row.firstFrame;
        std::vector<uint32_t> offsets;
        for (const Frame& f : frames) {
            offsets.push_back(at);
            ASSERT_LE(at + 8, out.size());
            EXPECT_EQ(LoadLe32(out.data() + at), row.frameHeader + f.payload.size());
            EXPECT_EQ(LoadLe32(out.data() + at + 8), f.timeStamp);
            if (row.to >= 10) {
                EXPECT_EQ(LoadLe32(out.data() + at + 20), 0u);  // ExtDataSize
            }
            at += row.frameHeader + uint32_t(f.payload.size());
        }
        if (row.to >= 9) {
            EXPECT_EQ(LoadLe32(out.data() + 40), row.indexEntries);
            EXPECT_EQ(LoadLe32(out.data() + 44), at);
            EXPECT_EQ(LoadLe32(out.data() + 48), 4u);
            ASSERT_EQ(out.size(), at + 12 * row.indexEntries);
            EXPECT_EQ(LoadLe32(out.data() + at), offsets[0]);
            EXPECT_EQ(LoadLe32(out.data() + at + 8), 1u);
            EXPECT_EQ(LoadLe32(out.data() + at + 12), offsets[4]);
            EXPECT_EQ(LoadLe32(out.data() + at + 16), 16000u);
            EXPECT_EQ(LoadLe32(out.data() + at + 20), 5u);
        } else {
            EXPECT_EQ(out.size(), at);
        }
        if (row.to >= 10) {
            EXPECT_EQ(LoadLe32(out.data() + 52), row.mediaLengthMs);
        }

        QVXAudioFile back;
        ASSERT_TRUE(OpenPlain(back, dst));
        EXPECT_EQ(back.m_firstFrameOffset, row.firstFrame);
        EXPECT_EQ(back.ScanFrames(), 5u);
        EXPECT_EQ(back.LoadIndexTable().size(), row.indexEntries);
        EXPECT_TRUE(back.Close());
    }
}

TEST(QVXAudioFile, IndexOfOneToThreeFramesHasOneEntry)
{
    for (size_t n = 1; n <= 3; ++n) {
        Layout layout;
        layout.version = 8;
        auto frames = FiveFrames();
        frames.resize(n);
        const auto src = Write("small.qvx", Build(layout, frames));
        const auto dst = Scratch("small9.qvx").string();
        QVXAudioFile in;
        ASSERT_TRUE(OpenPlain(in, src));
        ASSERT_TRUE(in.ConvertToVersion(dst.c_str(), 9));
        EXPECT_TRUE(in.Close());
        EXPECT_EQ(LoadLe32(Read(dst).data() + 40), 1u) << n;
    }
}

TEST(QVXAudioFile, ConversionToTheSameVersionIsRefused)
{
    const auto src = Write("same.qvx", Build(Layout{}, FiveFrames()));
    QVXAudioFile in;
    ASSERT_TRUE(OpenPlain(in, src));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(in.ConvertToVersion(Scratch("same_out.qvx").c_str(), 10));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Input file is the same version as output file."),
              std::string::npos);
    EXPECT_TRUE(in.Close());
}

// Opening the output truncates it: converting a file onto itself would lose
// the frames before they are copied.
TEST(QVXAudioFile, ConversionOntoTheInputIsRefusedAndLeavesItWhole)
{
    const auto bytes = Build(Layout{}, FiveFrames());
    const auto src = Write("onto_itself.qvx", bytes);
    QVXAudioFile in;
    ASSERT_TRUE(OpenPlain(in, src));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(in.ConvertToVersion(src.c_str(), 9));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is the input file"), std::string::npos);
    EXPECT_TRUE(in.Close());
    EXPECT_EQ(Read(src), bytes);
}

TEST(QVXAudioFile, FileWithoutFramesHasMediaLengthZero)
{
    Layout layout;
    layout.version = 9;
    const auto src = Write("empty.qvx", Build(layout, {}));
    const auto dst = Scratch("empty10.qvx").string();
    QVXAudioFile in;
    ASSERT_TRUE(OpenPlain(in, src));
    EXPECT_EQ(in.m_coding, 33u);
    EXPECT_FALSE(in.m_wideband);
    ASSERT_TRUE(in.ConvertToVersion(dst.c_str(), 10));
    EXPECT_TRUE(in.Close());
    EXPECT_EQ(LoadLe32(Read(dst).data() + 52), 0u);
}

// The scan counts the whole frames stored: up to the end of a file cut
// short, or up to the index table, which after 40 frames is large enough to
// pass for a 41st.
TEST(QVXAudioFile, MoreFramesInTheHeaderThanInTheFile)
{
    std::vector<Frame> forty;
    for (uint32_t i = 0; i < 40; ++i)
        forty.push_back(Frame{i * 160, {1, 2, 3}, 10, 0});
    struct Row {
        std::vector<Frame> frames;
        uint32_t reported;
        bool dropIndex;
    };
    for (const Row& row : {Row{FiveFrames(), 9, true}, Row{forty, 41, false}}) {
        const auto stored = static_cast<uint32_t>(row.frames.size());
        auto bytes = Build(Layout{}, row.frames);
        StoreLe32(bytes.data() + 20, row.reported);  // nFrames
        if (row.dropIndex)
            bytes.resize(bytes.size() - (stored + 3) / 4 * AUD_Indx::kSize);
        const auto src = Write("short.qvx", bytes);
        QVXAudioFile in;
        ASSERT_TRUE(OpenPlain(in, src));
        testing::internal::CaptureStderr();
        EXPECT_EQ(in.ScanFrames(), stored);
        const std::string line = "Physical count of frames: " + std::to_string(stored) +
                                 ".  Frames reported in audio header: " + std::to_string(row.reported);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(line), std::string::npos) << line;
        EXPECT_TRUE(in.Close());
    }
}

struct Damage {
    const char* name;
    void (*apply)(std::vector<uint8_t>&);
    const char* message;
    bool failsAtOpen;
};

// Version 10, five frames: the first frame header at 68.
const Damage kDamages[] = {
    {"FrameSizeBelowHeader", [](std::vector<uint8_t>& b) { StoreLe32(b.data() + 68, 23); },
     "Invalid header size 23 found.", false},
    {"PayloadBeyondTheFile", [](std::vector<uint8_t>& b) { StoreLe32(b.data() + 68, 0x7FFFFFF0); },
     "exceeds the", false},
    {"ExtensionBeyondTheFile", [](std::vector<uint8_t>& b) { StoreLe32(b.data() + 68 + 20, 0xFFFFFFF0); },
     "Extension data of 4294967280 bytes exceeds", false},
    {"NotAnAudioFile", [](std::vector<uint8_t>& b) { b[0] = 'V'; }, "Not an QVX audio file", true},
    {"CodecHeaderSizeBeyondTheFile", [](std::vector<uint8_t>& b) { StoreLe32(b.data() + 24, 0x10000000); },
     "Unable to seek past AUD_CodecHeader", true},
    {"HeaderSizeBeyondTheFile", [](std::vector<uint8_t>& b) { StoreLe32(b.data() + 8, 0x10000000); },
     "Unable to seek past headers", true},
};

class DamagedAudioFile : public testing::TestWithParam<Damage> {};

TEST_P(DamagedAudioFile, EndsInAClearError)
{
    auto bytes = Build(Layout{}, FiveFrames());
    GetParam().apply(bytes);
    const auto src = Write(std::string(GetParam().name) + ".qvx", bytes);
    QVXAudioFile in;
    testing::internal::CaptureStderr();
    const bool opened = OpenPlain(in, src);
    if (!GetParam().failsAtOpen) {
        ASSERT_TRUE(opened);
        EXPECT_LT(in.ScanFrames(), 5u);
        EXPECT_FALSE(in.ConvertToVersion(Scratch("damaged_out.qvx").c_str(), 9));
        EXPECT_TRUE(in.Close());
    } else {
        EXPECT_FALSE(opened);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedAudioFile, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& test) { return std::string(test.param.name); });

TEST(QVXAudioFile, IndexCountBeyondTheFileIsRefused)
{
    auto bytes = Build(Layout{}, FiveFrames());
    StoreLe32(bytes.data() + 40, 0x10000000);  // nIndex
    const auto src = Write("bad_index.qvx", bytes);
    QVXAudioFile in;
    ASSERT_TRUE(OpenPlain(in, src));
    try {
        in.LoadIndexTable();
        ADD_FAILURE() << "no error";
    } catch (const SimpleException& e) {
        EXPECT_NE(e.Message().find("does not fit the file"), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(in.m_index.empty());
    EXPECT_TRUE(in.Close());
}

TEST(QVXAudioFile, FrameDumpLinesAndHexRows)
{
    Layout layout;
    layout.version = 8;
    std::vector<Frame> frames = {Frame{100, std::vector<uint8_t>(20, 0xAB), 10, 0}, Frame{260, {}, 10, 0}};
    const auto src = Write("dump.qvx", Build(layout, frames));
    const auto out1 = Scratch("dump1.txt").string();
    const auto out2 = Scratch("dump2.txt").string();
    DumpAudioFileByName(src.c_str(), out1.c_str(), 1);
    DumpAudioFileByName(src.c_str(), out2.c_str(), 2);
    const auto text1 = Read(out1);
    const std::string s1(text1.begin(), text1.end());
    EXPECT_NE(s1.find("  FileType:                 AUDIO   \n"), std::string::npos) << s1;
    EXPECT_NE(s1.find("Frame#   Frm Sz   Cdr Typ  TimeStamp  RefLclTm   Seq Num  m        TS Delta  \n"),
              std::string::npos)
        << s1;
    EXPECT_NE(s1.find("1        40       0000000A 100        00000064 0          0        100        \n"),
              std::string::npos)
        << s1;
    EXPECT_NE(s1.find("2        20       0000000A 260        00000104 1          0        160        \n"),
              std::string::npos)
        << s1;
    EXPECT_NE(s1.find("\nNo index table.\n"), std::string::npos);
    const auto text2 = Read(out2);
    const std::string s2(text2.begin(), text2.end());
    EXPECT_NE(s2.find("0000: AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB \n0010: AB AB AB AB \n"),
              std::string::npos)
        << s2;
}

}  // namespace
