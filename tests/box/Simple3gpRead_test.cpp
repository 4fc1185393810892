// Reading real 3GP files made by ffmpeg (tests/data/box/make_fixtures.sh).
#include <gtest/gtest.h>

#include <fstream>

#include "box/AMRSampleEntry.h"
#include "box/H263SampleEntry.h"
#include "box/H264SampleEntry.h"
#include "box/MP4VisualSampleEntry.h"
#include "box/Simple3gp.h"

using namespace Krvn3gp;

namespace {

std::string Fixture(const std::string& name) { return std::string(QVX_TEST_DATA) + "/box/" + name; }

struct TrackExpect {
    const char* handler;
    const char* entry;
    uint32_t samples;
    uint32_t width;      // visual entries
    uint32_t height;
    uint32_t config;     // esds information bytes, or avcC parameter-set bytes with start codes
    int hintOf;          // track referred to by a hint track, else -1
};

struct FileExpect {
    const char* file;
    const char* brand;
    std::vector<TrackExpect> tracks;
};

void PrintTo(const FileExpect& e, std::ostream* os) { *os << e.file; }

class FixtureRead : public ::testing::TestWithParam<FileExpect> {};

TEST_P(FixtureRead, ReadsTreeWithEntriesSizesAndConfigurations)
{
    const FileExpect& want = GetParam();
    std::ifstream file(Fixture(want.file), std::ios::binary);
    ASSERT_TRUE(file) << want.file;
    Simple3gp tree;
    tree.Read(file, 0);
    EXPECT_FALSE(file.fail());
    ASSERT_TRUE(tree.ftyp);
    EXPECT_EQ(tree.ftyp->major_brand.Str(), want.brand);
    ASSERT_TRUE(tree.moov);
    ASSERT_EQ(tree.mdats.size(), 1u);
    EXPECT_FALSE(tree.fragmented);
    ASSERT_EQ(tree.moov->traks.size(), want.tracks.size());
    for (size_t i = 0; i < want.tracks.size(); ++i) {
        SCOPED_TRACE(i);
        const TrackExpect& t = want.tracks[i];
        TrakBox* trak = tree.moov->traks[i];
        ASSERT_TRUE(trak->mdia && trak->mdia->minf && trak->mdia->minf->stbl);
        EXPECT_EQ(trak->mdia->hdlr->handler_type.Str(), t.handler);
        StblBox& stbl = *trak->mdia->minf->stbl;
        ASSERT_EQ(stbl.stsd->entries.size(), 1u);
        SampleEntry* entry = stbl.stsd->entries[0];
        EXPECT_EQ(entry->type.Str(), t.entry);
        EXPECT_EQ(stbl.stsz->sample_count, t.samples);
        uint64_t chunkSamples = 0;
        for (size_t c = 0; c < stbl.stco->entries.size(); ++c) {
            size_t k = 0;
            while (k + 1 < stbl.stsc->entries.size() && c + 1 >= stbl.stsc->entries[k + 1].first_chunk)
                ++k;
            chunkSamples += stbl.stsc->entries[k].samples_per_chunk;
        }
        EXPECT_EQ(chunkSamples, t.samples) << "stsc and stco describe every sample";
        if (auto* v = dynamic_cast<VisualSampleEntry*>(entry)) {
            EXPECT_EQ(v->width, t.width);
            EXPECT_EQ(v->height, t.height);
            EXPECT_TRUE(trak->mdia->minf->vmhd);
        }
        if (auto* avc = dynamic_cast<H264SampleEntry*>(entry)) {
            ASSERT_TRUE(avc->avcC);
            EXPECT_EQ(avc->avcC->parameterSetsSize, t.config);
            EXPECT_EQ(avc->avcC->nalLengthSize, 4);
            ASSERT_EQ(avc->avcC->sequenceParameterSets.size(), 1u);
            EXPECT_EQ(avc->avcC->sequenceParameterSets[0][0] & 0x1F, 7);
        }
        if (auto* mp4 = dynamic_cast<MP4VisualSampleEntry*>(entry)) {
            ASSERT_TRUE(mp4->esds);
            EXPECT_EQ(mp4->esds->decSpecificInfoSize, t.config);
            EXPECT_EQ(mp4->esds->decSpecificInfo.size(), t.config);
        }
        if (auto* h263 = dynamic_cast<H263SampleEntry*>(entry)) {
            EXPECT_TRUE(h263->d263);
        }
        if (auto* amr = dynamic_cast<AMRSampleEntry*>(entry)) {
            EXPECT_TRUE(trak->mdia->minf->smhd);
            EXPECT_EQ(amr->samplerate, trak->mdia->mdhd->timescale);
        }
        if (t.hintOf >= 0) {
            ASSERT_TRUE(trak->tref && trak->tref->hint);
            EXPECT_EQ(trak->tref->hint->track_ID, uint32_t(t.hintOf));
            EXPECT_TRUE(trak->mdia->minf->hmhd);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ffmpeg, FixtureRead,
    ::testing::Values(
        FileExpect{"h263_amrnb.3gp", "3gp4",
                   {{"vide", "s263", 3, 128, 96, 0, -1}, {"soun", "samr", 10, 0, 0, 0, -1}}},
        FileExpect{"mpeg4_amrnb.3gp", "3gp4",
                   {{"vide", "mp4v", 4, 32, 32, 47, -1}, {"soun", "samr", 10, 0, 0, 0, -1}}},
        FileExpect{"avc_baseline_amrwb.3gp", "3gp6",
                   {{"vide", "avc1", 4, 32, 32, 34, -1}, {"soun", "sawb", 10, 0, 0, 0, -1}}},
        // libx264's High profile avcC ends with 4 bytes of extension fields.
        FileExpect{"avc_high.3gp", "3gp6", {{"vide", "avc1", 4, 32, 32, 37, -1}}},
        FileExpect{"h263_amrnb_hint.3gp", "3gp4",
                   {{"vide", "s263", 4, 128, 96, 0, -1},
                    {"soun", "samr", 10, 0, 0, 0, -1},
                    {"hint", "rtp ", 4, 0, 0, 0, 1}}},
        FileExpect{"mpeg4_amrwb_faststart.3gp", "3gp4",
                   {{"vide", "mp4v", 4, 32, 32, 47, -1}, {"soun", "sawb", 10, 0, 0, 0, -1}}}),
    [](const auto& test) {
        std::string n = test.param.file;
        return n.substr(0, n.find('.'));
    });

TEST(FixtureRead, FaststartPutsMovieBeforeMediaData)
{
    std::ifstream file(Fixture("mpeg4_amrwb_faststart.3gp"), std::ios::binary);
    Simple3gp tree;
    tree.Read(file, 0);
    ASSERT_TRUE(tree.moov);
    EXPECT_LT(tree.moov->start, tree.mdats[0]->start);
    // Chunk offsets point into the media data box.
    for (uint32_t offset : tree.moov->traks[0]->mdia->minf->stbl->stco->entries) {
        EXPECT_GT(offset, uint64_t(tree.mdats[0]->start));
        EXPECT_LT(offset, uint64_t(tree.mdats[0]->start) + tree.mdats[0]->GetSize());
    }
}

TEST(FixtureRead, FragmentedFileIsMarked)
{
    std::ifstream file(Fixture("fragmented.3gp"), std::ios::binary);
    Simple3gp tree;
    tree.Read(file, 0);
    ASSERT_TRUE(tree.moov);
    EXPECT_TRUE(tree.moov->hasMvex);
    EXPECT_TRUE(tree.fragmented);
    EXPECT_EQ(tree.moov->traks[0]->mdia->minf->stbl->stsz->sample_count, 0u);
}

TEST(FixtureRead, AmrEntryWithoutDamrLogsAndLeavesItNull)
{
    // ffmpeg writes "sawb" without its "damr".
    std::ifstream file(Fixture("avc_baseline_amrwb.3gp"), std::ios::binary);
    Simple3gp tree;
    testing::internal::CaptureStderr();
    tree.Read(file, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERR: "), std::string::npos);
    EXPECT_NE(err.find("No AMRSpecificBox(damr) in AMRSampleEntry box. Try to keep going..."), std::string::npos);
    auto* amr = dynamic_cast<AMRSampleEntry*>(tree.moov->traks[1]->mdia->minf->stbl->stsd->entries[0]);
    ASSERT_NE(amr, nullptr);
    EXPECT_FALSE(amr->damr);
}

}  // namespace
