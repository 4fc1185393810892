// The walk over a 3GP track's sample tables: which bytes each sample is,
// its decode time and delta, and the refusal of tables that do not hold
// together before anything is read.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "box/StblBox.h"
#include "core/SimpleException.h"
#include "tool/AmrSoundTrack.h"
#include "tool/SampleTableWalk.h"

using namespace Krvn3gp;

namespace {

// Every walk gets this as its error text, and each refusal below must come back with exactly this
// message.
constexpr const char* kCorrupted = "Error: Corrupted media (video) in source file";

struct Tables {
    std::vector<StscBox::Entry> stsc;
    std::vector<uint32_t> sizes;  // one size: stsz sample_size with sample_count `count`
    // Read only when sizes holds one value and count is nonzero; otherwise the sample count is the
    // number of listed sizes.
    uint32_t count = 0;
    // Chunk offsets into the file, one per chunk, in chunk order.
    std::vector<uint32_t> chunks;
    std::vector<SttsBox::Entry> stts;
};

struct Track {
    explicit Track(const Tables& t)
    {
        stbl.stsc.Set(new StscBox, true)->entries = t.stsc;
        StszBox* stsz = stbl.stsz.Set(new StszBox, true);
        // A single size with a zero count stays a one-entry list. So {4} with count 0 is one
        // 4-byte sample, while {1} with count 35 is 35 samples of one byte each.
        if (t.sizes.size() == 1 && t.count != 0) {
            stsz->sample_size = t.sizes[0];
            stsz->sample_count = t.count;
        } else {
            stsz->sizes = t.sizes;
            stsz->sample_count = static_cast<uint32_t>(t.sizes.size());
        }
        stbl.stco.Set(new StcoBox, true)->entries = t.chunks;
        stbl.stts.Set(new SttsBox, true)->entries = t.stts;
    }
    StblBox stbl;
};

// A file whose byte at position p is p & 0xFF, so every sample shows where it was read.
std::string FileOf(size_t size)
{
    std::string bytes(size, '\0');
    // The pattern repeats every 256 bytes, so only the low byte of a position can be checked
    // against it.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}

// What the walk reports for one sample; the defaulted comparison lets a whole expected list be
// compared at once.
struct Sample {
    uint32_t size;
    uint64_t position;
    uint64_t time;
    uint32_t delta;
    bool operator==(const Sample&) const = default;
};

// Walks the tables over a stream of fileSize pattern bytes until Next returns false, and checks
// each sample's bytes against the position the walk reports for it.
std::vector<Sample> Walk(const Tables& t, size_t fileSize)
{
    Track track(t);
    std::istringstream in(FileOf(fileSize));
    SampleTableWalk walk(track.stbl, in, fileSize, kCorrupted);
    std::vector<Sample> out;
    while (walk.Next()) {
        const auto bytes = walk.Sample();
        // A sample read from any offset other than Position would break this byte-for-byte match.
        for (size_t i = 0; i < bytes.size(); ++i)
            EXPECT_EQ(bytes[i], static_cast<uint8_t>((walk.Position() + i) & 0xFF));
        out.push_back({walk.Size(), walk.Position(), walk.DecodeTime(), walk.Delta()});
    }
    // The count the walk announces must equal the number of samples it actually yields.
    EXPECT_EQ(out.size(), walk.SampleCount());
    return out;
}

TEST(SampleTableWalk, StscEntriesApplyFromTheirFirstChunkOn)
{
    // {1, 10}, {3, 5} over five chunks: 10, 10, 5, 5, 5 samples.
    Tables t{{{1, 10, 1}, {3, 5, 1}}, {1}, 35, {0, 100, 200, 300, 400}, {{35, 1}}};
    Track track(t);
    EXPECT_EQ(CountSamples(track.stbl), 35u);
    const std::vector<Sample> samples = Walk(t, 1000);
    ASSERT_EQ(samples.size(), 35u);
    // Chunk 1 holds samples 0 to 9 at offsets 0 to 9. Sample 10 opens chunk 2 at 100, sample 20
    // opens chunk 3 (the second entry's first chunk) at 200, and sample 34 is the fifth of chunk
    // 5, at 400 + 4. With one stts entry of delta 1, the decode time equals the index.
    EXPECT_EQ(samples[9], (Sample{1, 9, 9, 1}));
    EXPECT_EQ(samples[10], (Sample{1, 100, 10, 1}));
    EXPECT_EQ(samples[20], (Sample{1, 200, 20, 1}));
    EXPECT_EQ(samples[34], (Sample{1, 404, 34, 1}));
}

TEST(SampleTableWalk, SamplesFollowEachOtherInTheirChunkWithTheirOwnDeltas)
{
    // Two samples a chunk: 3 and 0 bytes at 10 and 13, then 7 and 2 bytes at 50 and 57. The stts
    // entry with count 0 is skipped, which gives deltas 100, 200, 200 and times 0, 100, 300, 500;
    // the fourth sample lies past the counted entries and gets delta 0.
    Tables t{{{1, 2, 1}}, {3, 0, 7, 2}, 0, {10, 50}, {{1, 100}, {0, 5}, {2, 200}}};
    const std::vector<Sample> want = {{3, 10, 0, 100}, {0, 13, 100, 200}, {7, 50, 300, 200}, {2, 57, 500, 0}};
    EXPECT_EQ(Walk(t, 60), want);  // the last sample ends at the file's end; stts covers 3 of 4
}

TEST(SampleTableWalk, ATrackWithoutChunksHasNoSamples)
{
    // Empty tables with no chunk are accepted, unlike "no stsc entry" below, which has a chunk and
    // no entry for it.
    Tables t{{}, {}, 0, {}, {}};
    Track track(t);
    EXPECT_EQ(CountSamples(track.stbl), 0u);
    EXPECT_TRUE(Walk(t, 0).empty());
}

TEST(SampleTableWalk, TablesThatDoNotHoldTogetherAreRefusedBeforeAnyRead)
{
    struct Case {
        const char* name;
        Tables tables;
    } cases[] = {
        {"no stsc entry", {{}, {4}, 0, {0}, {}}},
        {"stsc starts after chunk 1", {{{2, 1, 1}}, {4, 4}, 0, {0, 4}, {}}},
        {"stsc not rising", {{{1, 1, 1}, {3, 1, 1}, {3, 2, 1}}, {4, 4, 4, 4}, 0, {0, 4, 8}, {}}},
        {"fewer sizes than samples", {{{1, 3, 1}}, {4, 4}, 0, {0}, {}}},
        {"fewer samples counted than held", {{{1, 3, 1}}, {4}, 2, {0}, {}}},
        {"sample past the end of the file", {{{1, 2, 1}}, {60, 41}, 0, {0}, {}}},
        {"chunk past the end of the file", {{{1, 1, 1}}, {1}, 0, {100}, {}}},
        {"offset and size beyond 32 bits", {{{1, 1, 1}}, {0x10}, 0, {0xFFFFFFF8}, {}}},
        {"constant sizes past the end", {{{1, 0x80000000, 1}}, {2}, 0xFFFFFFFF, {0}, {}}},
    };
    // Each case is built over a 100-byte file and must throw from the constructor, before any
    // Next. For example, 60 + 41 bytes reach 101, 0xFFFFFFF8 + 0x10 does not fit in 32 bits, and
    // 2^31 held samples of 2 bytes need 2^32 bytes.
    for (const Case& c : cases) {
        Track track(c.tables);
        std::istringstream in(FileOf(100));
        try {
            SampleTableWalk walk(track.stbl, in, 100, kCorrupted);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const SimpleException& e) {
            EXPECT_EQ(e.Message(), kCorrupted) << c.name;
        }
    }
}

TEST(SampleTableWalk, AStreamShorterThanItsSizeIsCorrupted)
{
    Tables t{{{1, 1, 1}}, {50}, 0, {0}, {}};
    Track track(t);
    // The stream holds 20 bytes while the walk is told 100, so the 50-byte sample passes the
    // constructor's checks and the read in Next runs out.
    std::istringstream in(FileOf(20));
    SampleTableWalk walk(track.stbl, in, 100, kCorrupted);
    EXPECT_THROW((void)walk.Next(), SimpleException);
}

TEST(NextSampleDelta, WalksTheEntriesAndGivesZeroBeyondThem)
{
    // The entry with count 0 gives no delta. entry and count are the cursor the function advances,
    // so they must be reset before it is used on another list.
    const std::vector<SttsBox::Entry> entries = {{2, 10}, {0, 99}, {1, 20}};
    size_t entry = 0;
    uint32_t count = 0;
    std::vector<uint32_t> deltas;
    for (int i = 0; i < 5; ++i)
        deltas.push_back(NextSampleDelta(entries, entry, count));
    EXPECT_EQ(deltas, (std::vector<uint32_t>{10, 10, 20, 0, 0}));
    entry = 0;
    count = 0;
    // An empty list gives delta 0 at once.
    EXPECT_EQ(NextSampleDelta({}, entry, count), 0u);
}

TEST(ComputeBitrate, BytesOverTheLengthWithoutWrapping)
{
    // 1000-byte samples counted 10,000,000 times make 10^10 bytes, more than 32 bits hold; over a
    // length of 1000 that is 8 × 10^10 bits × 1000 / 1000 = 80e9.
    Tables constant{{{1, 1, 1}}, {1000}, 10000000, {0}, {}};  // 10 GB: past 32 bits
    EXPECT_DOUBLE_EQ(ComputeBitrate(Track(constant).stbl, 1000), 80e9);
    Tables listed{{{1, 3, 1}}, {100, 200, 300}, 0, {0}, {}};
    // 600 bytes are 4800 bits, and 4800 × 1000 / 2000 = 2400; a zero length gives 0 rather than a
    // division.
    EXPECT_DOUBLE_EQ(ComputeBitrate(Track(listed).stbl, 2000), 2400.0);
    EXPECT_DOUBLE_EQ(ComputeBitrate(Track(listed).stbl, 0), 0.0);
}

TEST(AmrSoundTrack, FrameLengthsAndRatesByType)
{
    struct Case {
        bool wideband;
        uint32_t type;
        uint32_t length;  // 0: invalid
        uint32_t rate;
    } cases[] = {
        {false, 0, 13, 4750},       {false, 7, 32, 12200},      {false, 8, 6, 0xFFFFFFFF},
        {false, 9, 0, 0xFFFFFFFF},  {false, 14, 0, 0xFFFFFFFF}, {false, 15, 1, 0xFFFFFFFF},
        {true, 0, 18, 6600},        {true, 2, 33, 12650},       {true, 8, 61, 23850},
        {true, 9, 6, 0xFFFFFFFF},   {true, 10, 0, 0xFFFFFFFF},  {true, 13, 0, 0xFFFFFFFF},
        {true, 14, 1, 0xFFFFFFFF},  {true, 15, 1, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        const auto length = AmrSoundTrack::FrameLength(c.wideband, c.type);
        // An invalid type gives no length, read here as 0, and its rate is then not checked.
        EXPECT_EQ(length.value_or(0), c.length) << c.wideband << " type " << c.type;
        if (c.length != 0) {
            EXPECT_EQ(AmrSoundTrack::BitRateOfType(c.wideband, c.type), c.rate) << c.wideband << " type " << c.type;
        }
    }
    // Each set bit selects the mode of its position and the highest selected one sets the rate:
    // 0x81 selects narrowband modes 0 and 7, and 0x06 selects modes 1 and 2.
    EXPECT_EQ(AmrSoundTrack::ModeSetBitRate(0x81, false), 12200u);  // the highest mode wins
    EXPECT_EQ(AmrSoundTrack::ModeSetBitRate(0x06, false), 5900u);
    // Bit 8 alone, above the narrowband modes, still yields 12200, and an empty wideband set
    // yields 0.
    EXPECT_EQ(AmrSoundTrack::ModeSetBitRate(0x100, false), 12200u);
    EXPECT_EQ(AmrSoundTrack::ModeSetBitRate(0, true), 0u);
    // 0x05 selects wideband modes 0 and 2, and 0x1FF selects every mode up to 8.
    EXPECT_EQ(AmrSoundTrack::ModeSetBitRate(0x05, true), 12650u);
    EXPECT_EQ(AmrSoundTrack::ModeSetBitRate(0x1FF, true), 23850u);
}

}  // namespace
