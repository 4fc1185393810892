// Hostile and unusual inputs for the 3GP reader: each must end in a clear
// error or a correct read, never a crash, a hang or a runaway allocation.
#include <gtest/gtest.h>

#include <dirent.h>

#include <functional>
#include <random>
#include <sstream>

#include "BoxBytes.h"
#include "box/H264SampleEntry.h"
#include "box/MP4VisualSampleEntry.h"
#include "box/Simple3gp.h"
#include "core/ByteOrder.h"
#include "core/Log.h"
#include "core/SimpleException.h"

using namespace Krvn3gp;
using namespace boxtest;

namespace {

const Bytes kMatrix = Cat({Be32(0x10000), Zeros(12), Be32(0x10000), Zeros(12), Be32(0x40000000)});

// The pieces of a small, valid one-track file; a case changes one of them.
struct Pieces {
    Bytes mvhd = FullBoxBytes("mvhd", 0, 0,
                         Cat({Be32(1), Be32(2), Be32(1000), Be32(5000), Be32(0x10000), Be16(0x100), Zeros(10),
                              kMatrix, Zeros(24), Be32(2)}));
    Bytes tkhd = FullBoxBytes("tkhd", 0, 7,
                         Cat({Be32(1), Be32(2), Be32(1), Be32(0), Be32(5000), Zeros(16), kMatrix, Be32(176 << 16),
                              Be32(144 << 16)}));
    Bytes elst = FullBoxBytes("elst", 0, 0, Cat({Be32(1), Be32(5000), Be32(0), Be16(1), Be16(0)}));
    Bytes mdhd = FullBoxBytes("mdhd", 0, 0, Cat({Be32(1), Be32(2), Be32(90000), Be32(180000), Be16(0x55C4), Be16(0)}));
    Bytes hdlr = FullBoxBytes("hdlr", 0, 0, Cat({Be32(0), Str("vide"), Zeros(12), Str("V"), Bytes{0}}));
    Bytes dref = FullBoxBytes("dref", 0, 0, Cat({Be32(1), FullBoxBytes("url ", 0, 1, {})}));
    Bytes config = BoxBytes("d263", Cat({Str("intc"), Bytes{5, 10, 0}}));
    Bytes entryCode = Str("s263");
    Bytes stts = FullBoxBytes("stts", 0, 0, Cat({Be32(1), Be32(2), Be32(3600)}));
    Bytes stsc = FullBoxBytes("stsc", 0, 0, Cat({Be32(1), Be32(1), Be32(1), Be32(1)}));
    Bytes stsz = FullBoxBytes("stsz", 0, 0, Cat({Be32(0), Be32(2), Be32(8), Be32(8)}));
    Bytes stco = FullBoxBytes("stco", 0, 0, Cat({Be32(2), Be32(0), Be32(8)}));
    Bytes stss = FullBoxBytes("stss", 0, 0, Cat({Be32(1), Be32(1)}));
    Bytes trakExtra;  // after the media box
    Bytes moovExtra;  // after the track
    Bytes mdat = BoxBytes("mdat", Zeros(16));

    Bytes Entry() const
    {
        Bytes fields = Cat({Zeros(6), Be16(1), Zeros(16), Be16(176), Be16(144), Be32(0x480000), Be32(0x480000),
                            Be32(0), Be16(1), Zeros(32), Be16(24), Be16(0xFFFF), config});
        return Cat({Be32(uint32_t(8 + fields.size())), entryCode, fields});
    }
    Bytes Stsd() const { return FullBoxBytes("stsd", 0, 0, Cat({Be32(1), Entry()})); }
    Bytes Stbl() const { return BoxBytes("stbl", Cat({Stsd(), stts, stsc, stsz, stco, stss})); }
    Bytes Minf() const
    {
        return BoxBytes("minf", Cat({FullBoxBytes("vmhd", 0, 1, Zeros(8)), BoxBytes("dinf", dref), Stbl()}));
    }
    Bytes Trak() const
    {
        return BoxBytes("trak", Cat({tkhd, BoxBytes("edts", elst), BoxBytes("mdia", Cat({mdhd, hdlr, Minf()})), trakExtra}));
    }
    Bytes Moov() const { return BoxBytes("moov", Cat({mvhd, Trak(), moovExtra})); }
    Bytes File() const { return Cat({BoxBytes("ftyp", Cat({Str("3gp4"), Be32(1024), Str("3gp4")})), Moov(), mdat}); }
};

Bytes Edit(const std::function<void(Pieces&)>& change)
{
    Pieces p;
    change(p);
    return p.File();
}

// Reads a file held in memory the way the converter reads one from disk.
void ReadBytes(const Bytes& bytes, Simple3gp& tree)
{
    std::istringstream in(AsString(bytes));
    tree.Read(in, 0);
}

StblBox& Stbl(Simple3gp& tree) { return *tree.moov->traks[0]->mdia->minf->stbl; }

struct MalformedCase {
    const char* name;
    std::function<Bytes()> file;
    std::string error;  // expected part of the message; empty: the read succeeds
    std::function<void(Simple3gp&)> check = nullptr;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, EndsInClearErrorOrCorrectRead)
{
    const MalformedCase& c = GetParam();
    Bytes bytes = c.file();
    Simple3gp tree;
    if (c.error.empty()) {
        ASSERT_NO_THROW(ReadBytes(bytes, tree));
        if (c.check)
            c.check(tree);
        return;
    }
    try {
        ReadBytes(bytes, tree);
        FAIL() << "read succeeded, expected: " << c.error;
    } catch (const SimpleException& e) {
        EXPECT_NE(e.Message().find(c.error), std::string::npos) << e.Message();
    }
}

Bytes TopLevelSize(uint32_t size)
{
    return Cat({BoxBytes("ftyp", Cat({Str("3gp4"), Be32(1024)})), BoxWithSize(size, "free", Zeros(8))});
}

const Bytes kBigStco = FullBoxBytes("stco", 0, 0, Cat({Be32(0xFFFFFFFF), Be32(0)}));

std::vector<MalformedCase> Cases()
{
    std::vector<MalformedCase> cases = {
        {"EmptyFile", [] { return Bytes{}; }, "",
         [](Simple3gp& t) {
             EXPECT_FALSE(t.ftyp);
             EXPECT_FALSE(t.moov);
         }},
        {"SevenByteFile", [] { return Bytes{0, 0, 0, 8, 'f', 't', 'y'}; }, "",
         [](Simple3gp& t) { EXPECT_FALSE(t.ftyp); }},
        {"ValidFile", [] { return Pieces().File(); }, "",
         [](Simple3gp& t) {
             ASSERT_TRUE(t.moov);
             EXPECT_EQ(Stbl(t).stsz->sizes.size(), 2u);
             EXPECT_EQ(t.mdats.size(), 1u);
         }},
        // A legal faststart file whose last mdat reaches to the end of the file.
        {"SizeZeroMdatAtEnd", [] { return Edit([](Pieces& p) { p.mdat = BoxWithSize(0, "mdat", Zeros(100)); }); }, "",
         [](Simple3gp& t) {
             ASSERT_EQ(t.mdats.size(), 1u);
             EXPECT_EQ(t.mdats[0]->GetSize(), 108u);
         }},
        {"SizeZeroTopLevelBoxSwallowsTheRest",
         [] { return Cat({BoxWithSize(0, "free", Zeros(4)), Pieces().Moov()}); }, "",
         [](Simple3gp& t) {
             EXPECT_FALSE(t.moov);
             EXPECT_EQ(t.children.size(), 1u);
         }},
        {"SizeZeroInsideContainerReachesParentEnd",
         [] { return Edit([](Pieces& p) { p.moovExtra = BoxWithSize(0, "udta", Zeros(12)); }); }, "",
         [](Simple3gp& t) {
             ASSERT_EQ(t.moov->children.size(), 1u);
             EXPECT_EQ(t.moov->children[0]->GetSize(), 20u);
             EXPECT_EQ(t.mdats.size(), 1u);
         }},
        {"SizeZeroDataEntry",
         [] { return Edit([](Pieces& p) { p.dref = FullBoxBytes("dref", 0, 0, Cat({Be32(1), BoxWithSize(0, "url ", Bytes{0, 0, 0, 1})})); }); },
         "", [](Simple3gp& t) { EXPECT_EQ(t.moov->traks[0]->mdia->minf->dinf->dref->entries.size(), 1u); }},
        {"LargesizeMdat", [] { return Edit([](Pieces& p) { p.mdat = Cat({Be32(1), Str("mdat"), Be64(40), Zeros(24)}); }); },
         "",
         [](Simple3gp& t) {
             ASSERT_EQ(t.mdats.size(), 1u);
             EXPECT_EQ(t.mdats[0]->largesize, 40u);
         }},
        {"LargesizeUnknownInsideContainer",
         [] { return Edit([](Pieces& p) { p.moovExtra = Cat({Be32(1), Str("udta"), Be64(20), Zeros(4)}); }); }, "",
         [](Simple3gp& t) { EXPECT_EQ(t.moov->children[0]->largesize, 20u); }},
        {"LargesizeMoovRefused",
         [] {
             Bytes moov = Pieces().Moov();
             return Cat({Be32(1), Str("moov"), Be64(moov.size() + 8), Bytes(moov.begin() + 8, moov.end())});
         },
         "64-bit size"},
        {"LargesizeTableRefused",
         [] { return Edit([](Pieces& p) { p.stss = Cat({Be32(1), Str("stss"), Be64(24), Zeros(8)}); }); },
         "64-bit size"},
        {"LargesizePastEndOfFile", [] { return Edit([](Pieces& p) { p.mdat = Cat({Be32(1), Str("mdat"), Be64(1ull << 40)}); }); },
         "Invalid size found in box."},
        {"ChildPastParent",
         [] { return Edit([](Pieces& p) { p.stss = Cat({Be32(400), Str("stss"), Zeros(8)}); }); },
         "Invalid size found in box."},
        {"SizeFiveInsideContainer", [] { return Edit([](Pieces& p) { p.moovExtra = BoxWithSize(5, "udta", Zeros(4)); }); },
         "Invalid size found in box."},
        {"BoxPastEndOfFile",
         [] { return Cat({BoxBytes("ftyp", Cat({Str("3gp4"), Be32(1024)})), BoxWithSize(100, "moov", Zeros(12))}); },
         "Invalid size found in box.  Current file position is 16, box size is 100, total offset is 116.  File size "
         "is 36."},
        {"BoxEndingExactlyAtEndOfFile",
         [] { return Cat({BoxBytes("ftyp", Cat({Str("3gp4"), Be32(1024)})), BoxWithSize(20, "free", Zeros(12))}); }, ""},
        {"TrailingBytesInContainer", [] { return Edit([](Pieces& p) { p.moovExtra = Bytes{0, 0, 0, 0}; }); }, "",
         [](Simple3gp& t) { EXPECT_EQ(t.moov->traks.size(), 1u); }},
        {"TruncatedHeaderBox", [] { return Edit([](Pieces& p) { p.tkhd.resize(50); Put32(p.tkhd, 0, 50); }); },
         "Truncated data"},
        {"HugeSttsCount", [] { return Edit([](Pieces& p) { p.stts = FullBoxBytes("stts", 0, 0, Cat({Be32(0xFFFFFFFF), Be32(1), Be32(1)})); }); },
         "Entry count 4294967295 of box 'stts' exceeds its size"},
        {"HugeStscCount", [] { return Edit([](Pieces& p) { p.stsc = FullBoxBytes("stsc", 0, 0, Cat({Be32(0x20000000), Zeros(12)})); }); },
         "of box 'stsc' exceeds its size"},
        {"HugeStszCount", [] { return Edit([](Pieces& p) { p.stsz = FullBoxBytes("stsz", 0, 0, Cat({Be32(0), Be32(0x40000000), Be32(8)})); }); },
         "of box 'stsz' exceeds its size"},
        {"HugeStszCountWithCommonSize",
         [] { return Edit([](Pieces& p) { p.stsz = FullBoxBytes("stsz", 0, 0, Cat({Be32(160), Be32(0xFFFFFFFF)})); }); }, "",
         [](Simple3gp& t) { EXPECT_TRUE(Stbl(t).stsz->sizes.empty()); }},
        {"HugeStcoCount", [] { return Edit([](Pieces& p) { p.stco = kBigStco; }); }, "of box 'stco' exceeds its size"},
        {"HugeStssCount", [] { return Edit([](Pieces& p) { p.stss = FullBoxBytes("stss", 0, 0, Cat({Be32(0x7FFFFFFF)})); }); },
         "of box 'stss' exceeds its size"},
        {"HugeElstCount", [] { return Edit([](Pieces& p) { p.elst = FullBoxBytes("elst", 0, 0, Cat({Be32(0xFFFFFFFF)})); }); },
         "of box 'elst' exceeds its size"},
        {"HugeDrefCount", [] { return Edit([](Pieces& p) { p.dref = FullBoxBytes("dref", 0, 0, Cat({Be32(0xFFFFFFFF)})); }); },
         "of box 'dref' exceeds its size"},
        {"MissingDrefEntry",
         [] { return Edit([](Pieces& p) { p.dref = FullBoxBytes("dref", 0, 0, Cat({Be32(3), FullBoxBytes("url ", 0, 1, {}), FullBoxBytes("url ", 0, 1, {})})); }); },
         "Entry 3 of 3 of box 'dref' is missing"},
        {"HugeStsdCount",
         [] {
             Pieces p;
             Bytes file = p.File();
             Put32(file, FindBox(file, "stsd") + 12, 0xFFFFFFFF);
             return file;
         },
         "of box 'stsd' exceeds its size"},
        {"HugeAvcParameterSetLength",
         [] {
             return Edit([](Pieces& p) {
                 p.entryCode = Str("avc1");
                 p.config = BoxBytes("avcC", Cat({Bytes{1, 66, 0, 30, 0xFF, 0xE1}, Be16(0xFFFF), Bytes{0x67, 1, 2}}));
             });
         },
         "Truncated data"},
        {"HugeDecoderSpecificInfoLength",
         [] {
             return Edit([](Pieces& p) {
                 p.entryCode = Str("mp4v");
                 p.config = FullBoxBytes("esds", 0, 0,
                                    Cat({Bytes{3, 0x80, 0x80, 0x80, 30, 0, 1, 0, 4, 20, 0x20, 0x11}, Zeros(11),
                                         Bytes{5, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}}));
             });
         },
         "Truncated data"},
        {"HighProfileAvcCWithExtensionAndMoreBoxes",
         [] {
             return Edit([](Pieces& p) {
                 p.entryCode = Str("avc1");
                 p.config = Cat({BoxBytes("avcC", Cat({Bytes{1, 100, 0, 10, 0xFF, 0xE1}, Be16(4), Bytes{0x67, 100, 0, 10},
                                                  Bytes{1}, Be16(2), Bytes{0x68, 0xEE}, Bytes{0xFD, 0xF8, 0xF8, 0}})),
                                 BoxBytes("btrt", Zeros(12))});
             });
         },
         "",
         [](Simple3gp& t) {
             auto* avc = dynamic_cast<H264SampleEntry*>(Stbl(t).stsd->entries[0]);
             ASSERT_TRUE(avc && avc->avcC);
             EXPECT_EQ(avc->avcC->parameterSetsSize, 14u);
             EXPECT_TRUE(Stbl(t).stts && Stbl(t).stss) << "the tables after the entry are still found";
         }},
        {"TrefWithTwoTrackIds",
         [] { return Edit([](Pieces& p) { p.trakExtra = Cat({BoxBytes("tref", BoxBytes("hint", Cat({Be32(7), Be32(8)}))), BoxBytes("udta", {})}); }); },
         "",
         [](Simple3gp& t) {
             ASSERT_TRUE(t.moov->traks[0]->tref && t.moov->traks[0]->tref->hint);
             EXPECT_EQ(t.moov->traks[0]->tref->hint->track_ID, 7u);
             EXPECT_EQ(t.moov->traks[0]->children.size(), 1u) << "the box after the reference is read as a box";
         }},
        {"Version1HeadersAndEditList",
         [] {
             return Edit([](Pieces& p) {
                 p.mvhd = FullBoxBytes("mvhd", 1, 0,
                                  Cat({Be64(1), Be64(2), Be32(600), Be64(~0ull), Be32(0x10000), Be16(0x100), Zeros(10),
                                       kMatrix, Zeros(24), Be32(3)}));
                 p.tkhd = FullBoxBytes("tkhd", 1, 7,
                                  Cat({Be64(1), Be64(2), Be32(9), Be32(0), Be64(1234), Zeros(16), kMatrix,
                                       Be32(176 << 16), Be32(144 << 16)}));
                 p.mdhd = FullBoxBytes("mdhd", 1, 0, Cat({Be64(1), Be64(2), Be32(90000), Be64(4000000000u), Be16(0x55C4), Be16(0)}));
                 p.elst = FullBoxBytes("elst", 1, 0, Cat({Be32(2), Be64(500), Be64(~0ull), Be16(1), Be16(0), Be64(700), Be64(0), Be16(1), Be16(0)}));
             });
         },
         "",
         [](Simple3gp& t) {
             EXPECT_EQ(t.moov->mvhd->timescale, 600u);
             EXPECT_EQ(t.moov->mvhd->duration, 0xFFFFFFFFu);
             EXPECT_EQ(t.moov->mvhd->next_track_ID, 3u);
             TrakBox& trak = *t.moov->traks[0];
             EXPECT_EQ(trak.tkhd->track_ID, 9u);
             EXPECT_EQ(trak.tkhd->duration, 1234u);
             EXPECT_EQ(trak.tkhd->height, 144u << 16);
             EXPECT_EQ(trak.mdia->mdhd->duration, 4000000000u);
             EXPECT_EQ(trak.mdia->mdhd->language, 0x55C4);
             ASSERT_EQ(trak.edts->elst->entries.size(), 2u);
             EXPECT_EQ(trak.edts->elst->entries[0].media_time, -1);
             EXPECT_EQ(trak.edts->elst->entries[1].segment_duration, 700u);
             EXPECT_EQ(trak.mdia->mdhd->version, 0) << "held and written in the 32-bit form";
         }},
        {"Version1DurationTooLarge",
         [] {
             return Edit([](Pieces& p) {
                 p.mdhd = FullBoxBytes("mdhd", 1, 0, Cat({Be64(1), Be64(2), Be32(90000), Be64(1ull << 33), Be16(0x55C4), Be16(0)}));
             });
         },
         "Value 8589934592 of duration in box 'mdhd' does not fit in 32 bits"},
        {"Version1MediaTimeTooLarge",
         [] {
             return Edit([](Pieces& p) {
                 p.elst = FullBoxBytes("elst", 1, 0, Cat({Be32(1), Be64(500), Be64(1ull << 40), Be16(1), Be16(0)}));
             });
         },
         "of media_time in box 'elst' does not fit"},
        {"Version2HeaderRefused", [] { return Edit([](Pieces& p) { p.mvhd[8] = 2; }); }, "Version 2 of box 'mvhd'"},
    };
    for (uint32_t size = 2; size <= 7; ++size)
        cases.push_back({"TopLevelSizeBelowHeader", [size] { return TopLevelSize(size); },
                         "Invalid size found in box.  Current file position is 16, box size is " +
                             std::to_string(size)});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Reader, Malformed, ::testing::ValuesIn(Cases()), [](const auto& test) {
    return std::string(test.param.name) + "_" + std::to_string(test.index);
});

// Flips a few bytes of every fixture, mostly inside the movie box, and reads
// the result: a clean error or a tree, nothing else. Seeded, so a failure
// reproduces.
TEST(MalformedMutation, ByteFlipsOfFixturesNeverCrash)
{
    std::string dir = std::string(QVX_TEST_DATA) + "/box";
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 4 && n.substr(n.size() - 4) == ".3gp")
                names.push_back(n);
        }
        closedir(d);
    }
    ASSERT_FALSE(names.empty());
    std::mt19937 random(20261213);
    uint32_t savedLevel = g_logLevel;
    g_logLevel = 1;  // the mutants log plenty
    int reads = 0, errors = 0;
    for (const std::string& name : names) {
        Bytes original = ReadFile(dir + "/" + name);
        size_t moov = FindBox(original, "moov");
        ASSERT_NE(moov, std::string::npos) << name;
        // The esds box stays intact: a foreign object type in it ends the
        // process by design (covered by the death test below).
        size_t esds = FindBox(original, "esds");
        size_t esdsEnd = esds == std::string::npos ? esds : esds + LoadBe32(original.data() + esds);
        for (int round = 0; round < 600; ++round) {
            Bytes bytes = original;
            int flips = 1 + int(random() % 4);
            for (int f = 0; f < flips; ++f) {
                size_t at;
                do
                    at = random() % 4 != 0 ? moov + random() % (original.size() - moov) : random() % original.size();
                while (esds != std::string::npos && at >= esds && at < esdsEnd);
                bytes[at] = random() % 2 ? uint8_t(random()) : uint8_t(bytes[at] ^ (1u << (random() % 8)));
            }
            Simple3gp tree;
            try {
                ReadBytes(bytes, tree);
                ++reads;
            } catch (const SimpleException&) {
                ++errors;
            }
        }
    }
    g_logLevel = savedLevel;
    EXPECT_GT(reads, 0);
    EXPECT_GT(errors, 0);
}

// The program stops with exit code 1 and this one line, whatever catch
// boundaries lie between the reader and main.
TEST(Malformed, Mp4vWithOtherObjectTypeStopsTheProgram)
{
    Bytes file = Edit([](Pieces& p) {
        p.entryCode = Str("mp4v");
        p.config = FullBoxBytes("esds", 0, 0,
                           Cat({Bytes{3, 25, 0, 1, 0, 4, 17, 0x21, 0x11}, Zeros(11), Bytes{5, 2, 0, 0, 6, 1, 2}}));
    });
    testing::internal::CaptureStderr();
    try {
        Simple3gp tree;
        (void)QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
            ReadBytes(file, tree);
            return true;
        });
        ADD_FAILURE() << "read without an error";
    } catch (const FatalInputError& e) {
        EXPECT_EQ(e.Report(), 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bad 3GP file, only MP4 Video codec accepted in mp4v box\n");
}

}  // namespace
