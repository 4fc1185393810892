// What the writer emits: byte-exact default sizes of every box, field bytes
// the players rely on, and a write-read-write round trip per box.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include "BoxBytes.h"
#include "box/AMRSampleEntry.h"
#include "box/BoxFactory.h"
#include "box/FtypBox.h"
#include "box/NullSampleEntry.h"
#include "box/H263SampleEntry.h"
#include "box/H264SampleEntry.h"
#include "box/MdatBox.h"
#include "box/MP4VisualSampleEntry.h"
#include "box/MoovBox.h"
#include "box/SampleEntry.h"
#include "box/RTPHintSampleEntry.h"
#include "core/SimpleException.h"

using namespace Krvn3gp;
using namespace boxtest;

namespace {

Bytes WriteToBytes(Box& box)
{
    std::stringstream out;
    WriteBox(out, box);
    return FromString(out.str());
}

// Reads `bytes` into `box`, which must hold exactly one box.
void ReadFromBytes(Box& box, const Bytes& bytes)
{
    BoxInput in(bytes, 0, bytes.size());
    box.Read(in);
}

struct SizeCase {
    const char* name;
    std::function<std::unique_ptr<Box>()> make;
    uint32_t size;
    Bytes head;  // expected bytes at the start of the box
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

std::unique_ptr<Box> S263()
{
    auto e = std::make_unique<H263SampleEntry>();
    e->d263.Set(new H263SpecificBox, true);
    return e;
}
std::unique_ptr<Box> Samr()
{
    auto e = std::make_unique<AMRSampleEntry>();
    e->damr.Set(new AMRSpecificBox, true);
    return e;
}
std::unique_ptr<Box> Rtp()
{
    auto e = std::make_unique<RTPHintSampleEntry>();
    e->tims.Set(new TimeScaleEntry, true);
    return e;
}
std::unique_ptr<Box> Dref()
{
    auto d = std::make_unique<DrefBox>();
    d->entries.Add(new DataEntryBox, true);
    return d;
}
std::unique_ptr<Box> Elst()
{
    auto e = std::make_unique<ElstBox>();
    e->entries.push_back({1000, -1, 1, 0});
    return e;
}
std::unique_ptr<Box> TrefWithHint()
{
    auto t = std::make_unique<TrefBox>();
    t->hint.Set(new TrackReferenceTypeBox, true);
    return t;
}
std::unique_ptr<Box> Stsz(uint32_t common, uint32_t count)
{
    auto s = std::make_unique<StszBox>();
    s->sample_size = common;
    s->sample_count = count;
    if (common == 0)
        s->sizes.assign(count, 0);
    return s;
}

std::unique_ptr<Box> Avc1()
{
    const Bytes config = {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1E, 0xDA, 0x02, 0x80, 0xBF, 0xE5, 0x84,
                          0, 0, 0, 1, 0x68, 0xCE, 0x3C, 0x80};
    auto e = std::make_unique<H264SampleEntry>();
    e->avcC.Set(new AVCCBox, true);
    e->avcC->SetDecoderConfig(uint32_t(config.size()), config.data());
    return e;
}
std::unique_ptr<Box> Mp4v()
{
    auto e = std::make_unique<MP4VisualSampleEntry>();
    e->esds.Set(new ESDBox, true);
    return e;
}
std::unique_ptr<Box> Edts()
{
    auto e = std::make_unique<EdtsBox>();
    e->elst.Set(new ElstBox, true);
    return e;
}
std::unique_ptr<Box> Dinf()
{
    auto d = std::make_unique<DinfBox>();
    d->dref.Set(static_cast<DrefBox*>(Dref().release()), true);
    return d;
}

const std::vector<SizeCase> kSizeCases = {
    {"ftyp", [] { return std::make_unique<FtypBox>(); }, 16, Cat({Be32(16), Str("ftyp3gp4"), Be32(1024)})},
    {"mvhd", [] { return std::make_unique<MvhdBox>(); }, 108, Cat({Be32(108), Str("mvhd"), Zeros(4)})},
    {"tkhd", [] { return std::make_unique<TkhdBox>(); }, 92, Cat({Be32(92), Str("tkhd"), Bytes{0, 0, 0, 7}})},
    {"mdhd", [] { return std::make_unique<MdhdBox>(); }, 32, Cat({Be32(32), Str("mdhd"), Zeros(4)})},
    {"hdlr", [] { return std::make_unique<HdlrBox>(); }, 42,
     Cat({Be32(42), Str("hdlr"), Zeros(8), Str("vide"), Zeros(12), Str("QVX TRACK"), Bytes{0}})},
    {"vmhd", [] { return std::make_unique<VmhdBox>(); }, 20, Cat({Be32(20), Str("vmhd"), Bytes{0, 0, 0, 1}, Zeros(8)})},
    {"smhd", [] { return std::make_unique<SmhdBox>(); }, 16, Cat({Be32(16), Str("smhd"), Zeros(8)})},
    {"hmhd", [] { return std::make_unique<HmhdBox>(); }, 28, Cat({Be32(28), Str("hmhd"), Zeros(20)})},
    {"dref", Dref, 28, Cat({Be32(28), Str("dref"), Zeros(4), Be32(1), Be32(12), Str("url "), Bytes{0, 0, 0, 1}})},
    {"url", [] { return std::make_unique<DataEntryBox>(); }, 12, Cat({Be32(12), Str("url "), Bytes{0, 0, 0, 1}})},
    {"elst", Elst, 28,
     Cat({Be32(28), Str("elst"), Zeros(4), Be32(1), Be32(1000), Be32(0xFFFFFFFF), Be16(1), Be16(0)})},
    {"trefEmpty", [] { return std::make_unique<TrefBox>(); }, 8, Cat({Be32(8), Str("tref")})},
    {"trefWithHint", TrefWithHint, 20, Cat({Be32(20), Str("tref"), Be32(12), Str("hint"), Be32(0)})},
    {"stts", [] { return std::make_unique<SttsBox>(); }, 16, Cat({Be32(16), Str("stts"), Zeros(8)})},
    {"stsc", [] { return std::make_unique<StscBox>(); }, 16, Cat({Be32(16), Str("stsc"), Zeros(8)})},
    {"stszEach", [] { return Stsz(0, 3); }, 32, Cat({Be32(32), Str("stsz"), Zeros(4), Be32(0), Be32(3), Zeros(12)})},
    {"stszCommon", [] { return Stsz(160, 50); }, 20, Cat({Be32(20), Str("stsz"), Zeros(4), Be32(160), Be32(50)})},
    {"stco", [] { return std::make_unique<StcoBox>(); }, 16, Cat({Be32(16), Str("stco"), Zeros(8)})},
    {"stss", [] { return std::make_unique<StssBox>(); }, 16, Cat({Be32(16), Str("stss"), Zeros(8)})},
    {"d263", [] { return std::make_unique<H263SpecificBox>(); }, 15,
     Cat({Be32(15), Str("d263"), Str("intc"), Bytes{5, 10, 0}})},
    {"s263", S263, 101,
     Cat({Be32(101), Str("s263"), Zeros(6), Be16(1), Zeros(16), Be16(176), Be16(144), Be32(0x480000),
          Be32(0x480000), Be32(0), Be16(1), Zeros(32), Be16(24), Be16(0xFFFF), Be32(15), Str("d263")})},
    {"damr", [] { return std::make_unique<AMRSpecificBox>(); }, 17,
     Cat({Be32(17), Str("damr"), Str("intc"), Bytes{5, 0, 0x80, 0, 1}})},
    {"samr", Samr, 53,
     Cat({Be32(53), Str("samr"), Zeros(6), Be16(1), Zeros(8), Be16(2), Be16(16), Zeros(4), Bytes{0x1F, 0x40, 0, 0},
          Be32(17), Str("damr")})},
    {"tims", [] { return std::make_unique<TimeScaleEntry>(); }, 12, Cat({Be32(12), Str("tims"), Be32(0)})},
    {"rtp", Rtp, 36,
     Cat({Be32(36), Str("rtp "), Zeros(6), Be16(1), Be16(1), Be16(1), Be32(1400), Be32(12), Str("tims")})},
    {"avc1", Avc1, 86 + 33, Cat({Be32(119), Str("avc1")})},
    {"mp4v", Mp4v, 86 + 37, Cat({Be32(123), Str("mp4v")})},
    {"edts", Edts, 24, Cat({Be32(24), Str("edts"), Be32(16), Str("elst"), Zeros(8)})},
    {"dinf", Dinf, 36, Cat({Be32(36), Str("dinf"), Be32(28), Str("dref")})},
    {"esds", [] { return std::make_unique<ESDBox>(); }, 37,
     Cat({Be32(37), Str("esds"), Zeros(4), Bytes{3, 23, 0, 1, 0, 4, 15, 0x20, 0x11}, Zeros(11), Bytes{5, 0, 6, 1, 2}})},
};

class DefaultSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DefaultSizes, WritesCalcSizeBytesAndSurvivesRoundTrip)
{
    const SizeCase& c = GetParam();
    std::unique_ptr<Box> box = c.make();
    EXPECT_EQ(box->CalcSize(), c.size);
    Bytes written = WriteToBytes(*box);
    ASSERT_EQ(written.size(), c.size);
    ASSERT_GE(written.size(), c.head.size());
    EXPECT_EQ(Bytes(written.begin(), written.begin() + c.head.size()), c.head);

    // Read into a fresh box of the same class (the reader's factory), write again.
    std::unique_ptr<Box> again(dynamic_cast<SampleEntry*>(box.get()) ? BoxFactory::CreateSampleEntry(box->type)
                                                                      : c.make().release());
    ReadFromBytes(*again, written);
    EXPECT_EQ(again->GetSize(), c.size);
    EXPECT_EQ(WriteToBytes(*again), written);
}

INSTANTIATE_TEST_SUITE_P(Writer, DefaultSizes, ::testing::ValuesIn(kSizeCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DefaultFields, HeaderBoxesCarryTheUsualValues)
{
    MvhdBox mvhd;
    Bytes m = WriteToBytes(mvhd);
    EXPECT_EQ(Bytes(m.begin() + 28, m.begin() + 36), (Bytes{0, 1, 0, 0, 1, 0, 0, 0}));  // rate, volume
    EXPECT_EQ(Bytes(m.begin() + 76, m.begin() + 80), (Bytes{0x40, 0, 0, 0}));       // last matrix word
    EXPECT_EQ(Bytes(m.begin() + 104, m.end()), (Bytes{0, 1, 0, 0}));                  // next_track_ID
    EXPECT_EQ(mvhd.creation_time, mvhd.modification_time);
    EXPECT_GT(mvhd.creation_time, 2082844800u + 1700000000u) << "seconds since 1904";

    TkhdBox tkhd;
    Bytes t = WriteToBytes(tkhd);
    EXPECT_EQ(Bytes(t.begin() + 28, t.begin() + 32), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    tkhd.SetTimescale(1234, 1);
    EXPECT_EQ(tkhd.GetTimescale(), 0u);

    MdhdBox mdhd;
    Bytes d = WriteToBytes(mdhd);
    EXPECT_EQ(Bytes(d.begin() + 20, d.begin() + 24), (Bytes{0x00, 0x04, 0x92, 0xB4}));
    EXPECT_EQ(Bytes(d.begin() + 28, d.begin() + 30), (Bytes{0x55, 0xC4}));
}

TEST(DefaultFields, ContainerSizesAddUpTheirChildren)
{
    TkhdBox tkhd;
    MdiaBox mdia;
    MdhdBox mdhd;
    HdlrBox hdlr;
    MinfBox minf;
    DinfBox dinf;
    DrefBox dref;
    StblBox stbl;
    StsdBox stsd;
    SttsBox stts;
    StscBox stsc;
    StszBox stsz;
    StcoBox stco;
    dinf.dref.Set(&dref, false);
    stbl.stsd.Set(&stsd, false);
    stbl.stts.Set(&stts, false);
    stbl.stsc.Set(&stsc, false);
    stbl.stsz.Set(&stsz, false);
    stbl.stco.Set(&stco, false);
    minf.SetDinf(&dinf, false);
    minf.SetStbl(&stbl, false);
    mdia.mdhd.Set(&mdhd, false);
    mdia.hdlr.Set(&hdlr, false);
    mdia.minf.Set(&minf, false);
    TrakBox trak;
    trak.tkhd.Set(&tkhd, false);
    trak.mdia.Set(&mdia, false);
    uint32_t bare = trak.CalcSize();
    EXPECT_EQ(bare, 8 + 92 + mdia.CalcSize());
    EXPECT_EQ(stbl.CalcSize(), 8u + 16 + 16 + 16 + 20 + 16);
    TrefBox tref;
    TrackReferenceTypeBox hint;
    tref.hint.Set(&hint, false);
    trak.tref.Set(&tref, false);
    EXPECT_EQ(trak.CalcSize(), bare + 20);
    EXPECT_EQ(WriteToBytes(trak).size(), trak.CalcSize());
    MinfBox empty;
    EXPECT_THROW(empty.CalcSize(), SimpleException) << "a missing required child is refused, not dereferenced";
}

TEST(RewriteOperations, ABoxWithoutAnOperationRefusesIt)
{
    StsdBox stsd;
    MdatBox mdat;
    EXPECT_THROW(stsd.Fixup0(mdat), SimpleException);
    EXPECT_THROW(stsd.SetTimescale(1, 1), SimpleException);
    HdlrBox hdlr;
    EXPECT_THROW(hdlr.SetDimensions(1, 1), SimpleException);
    SttsBox stts;
    stts.SetDuration(5);
    EXPECT_EQ(stts.GetDuration(), 0u);
    EXPECT_EQ(stts.GetTimescale(), 0u);
}

TEST(HdlrRead, SizeThirtyThreeGivesEmptyNameAndSameBytes)
{
    Bytes bytes = Cat({Be32(33), Str("hdlr"), Zeros(8), Str("soun"), Zeros(12), Bytes{0}});
    HdlrBox hdlr;
    ReadFromBytes(hdlr, bytes);
    EXPECT_TRUE(hdlr.name.empty());
    EXPECT_EQ(hdlr.handler_type.Str(), "soun");
    EXPECT_EQ(WriteToBytes(hdlr), bytes);
}

TEST(FtypRead, ShortBoxHasNoBrandsAndExtraBrandsAreKept)
{
    FtypBox short_;
    ReadFromBytes(short_, Cat({Be32(16), Str("ftyp"), Str("isom"), Be32(0)}));
    EXPECT_TRUE(short_.compatible_brands.empty());
    FtypBox ftyp;
    ReadFromBytes(ftyp, Cat({Be32(26), Str("ftyp"), Str("3gp4"), Be32(0), Str("isom3gp4"), Bytes{0, 0}}));
    ASSERT_EQ(ftyp.compatible_brands.size(), 2u);
    EXPECT_EQ(ftyp.compatible_brands[1].Str(), "3gp4");
}

TEST(SampleEntryRead, UnhandledEntriesKeepTheirBytes)
{
    Bytes body = Cat({Zeros(6), Be16(1), Be16(1), Be16(1), Be32(1400), Be32(12), Str("tims"), Be32(90000)});
    Bytes bytes = Cat({Be32(uint32_t(8 + body.size())), Str("rtp "), body});
    std::unique_ptr<SampleEntry> entry(BoxFactory::CreateSampleEntry(FourCC("rtp ")));
    ReadFromBytes(*entry, bytes);
    auto* null = dynamic_cast<NullSampleEntry*>(entry.get());
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->body, body);
    EXPECT_EQ(WriteToBytes(*entry), bytes);
}

TEST(VisualEntry, DimensionsThatDoNotFitAreRefused)
{
    H264SampleEntry avc1;
    avc1.SetDimensions(1920, 1080);
    EXPECT_EQ(avc1.width, 1920);
    EXPECT_THROW(avc1.SetDimensions(70000, 1080), SimpleException);
}

}  // namespace
