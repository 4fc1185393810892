// Timing of the 3GP writer's tracks from inputs built in the test: the
// time-to-sample tables, timescales, durations that cover the last sample,
// the edit lists, the refusals, and the sync tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "media/FileFactories.h"
#include "media/MediaFormats.h"
#include "media/audio/AudioFileBuilder.h"
#include "media/audio/QVXAudioFile.h"
#include "media/video/QVXVideoFile.h"
#include "media/video/VideoFileBuilder.h"
#include "tool/AudioTrackData.h"
#include "tool/TrackTiming.h"
#include "tool/VideoTrackData.h"

namespace {

using Entries = std::vector<std::pair<uint32_t, uint32_t>>;
// Movie units per second for every edit-list setup here; the edit segment durations expected below
// are in these units.
constexpr uint32_t kMovieTimescale = 10000;

// Flattens stts to (sample_count, sample_delta) pairs so that whole tables compare with one
// EXPECT_EQ.
Entries SttsOf(const Krvn3gp::SttsBox& stts)
{
    Entries out;
    for (const auto& e : stts.entries)
        out.emplace_back(e.sample_count, e.sample_delta);
    return out;
}

Entries ElstOf(const Krvn3gp::ElstBox& elst)
{
    Entries out;
    // The media_time -1 of an empty edit becomes kEmpty through the 32-bit cast.
    for (const auto& e : elst.entries)
        out.emplace_back(e.segment_duration, static_cast<uint32_t>(e.media_time));
    return out;
}

// One H.263 frame of one packet per time stamp; INTRA where `intra` says.
testvideo::FileRecipe VideoRecipe(const std::vector<uint32_t>& times, const std::vector<bool>& intra = {})
{
    testvideo::FileRecipe recipe;
    uint16_t seq = 1;
    for (size_t i = 0; i < times.size(); ++i) {
        testvideo::Frame frame;
        // Frames without an entry in intra are INTRA only if they are first.
        frame.iframe = i < intra.size() ? intra[i] : i == 0;
        testvideo::Packet packet;
        packet.payload = testvideo::H263Picture(frame.iframe, 40);
        // Stamps start at 1000 rather than 0; the expected tables and empty edits depend only on
        // distances from the first stamp.
        packet.ts = 1000 + times[i];
        // The low 16 bits take a sequence number that rises by one per packet from 1.
        packet.word1 = 0x80A20000 | seq++;
        frame.packets.push_back(packet);
        recipe.frames.push_back(frame);
    }
    return recipe;
}

// Keeps the opened file alive beside the track data, because the timing calls read the file
// through it.
struct OpenVideo {
    std::unique_ptr<QVXVideoFile> file;
    VideoTrackData track;
};

std::unique_ptr<OpenVideo> Open(const testvideo::FileRecipe& recipe, const std::string& name)
{
    auto v = std::make_unique<OpenVideo>();
    v->file.reset(CreateVideoFile(VIDEO_CODEC_H263));
    EXPECT_TRUE(v->file->Initialize(false, nullptr));
    EXPECT_TRUE(v->file->Open(testvideo::WriteTemp(name, testvideo::Build(recipe)).c_str()));
    // The frame count from ScanFrames is taken as the sample count; VideoEmptyFrames below
    // subtracts frames without packets from it.
    v->track.sampleCount = v->file->ScanFrames();
    v->track.codecId = VIDEO_CODEC_H263;
    return v;
}

// One timing expectation: stamps in 90 kHz ticks, the start passed to the edit-list setup, and the
// resulting stts, timescale, durations and edit list.
struct VideoTimingCase {
    const char* name;
    std::vector<uint32_t> times;
    // On the 90 kHz clock: fps15_late's 4500 ticks are 0.05 s, which is 500 movie units of empty
    // edit.
    uint32_t start;
    Entries ticks;  // the stts before rescaling: 90 kHz ticks
    uint32_t timescale;
    // In media timescale units; endTime is in ticks, for example 11 × 6000 = 66000 for fps15.
    uint32_t mediaDuration;
    uint32_t endTime;
    Entries elst;
};

class VideoTiming : public testing::TestWithParam<VideoTimingCase> {};

TEST_P(VideoTiming, CoversTheLastFrameAndDelaysOnlyInTheEmptyEdit)
{
    const VideoTimingCase& c = GetParam();
    auto v = Open(VideoRecipe(c.times), std::string(c.name) + ".qvx");
    ASSERT_TRUE(BuildVideoSTTS(&v->track.stts, v->file.get(), &v->track));
    SetupVideoEditList(v->file.get(), c.start, &v->track, kMovieTimescale);
    // After the edit-list setup the stts still holds ticks; only the durations are in media units.
    EXPECT_EQ(SttsOf(v->track.stts), c.ticks);
    EXPECT_EQ(v->track.clockRate, 90000u);
    EXPECT_EQ(v->track.mediaTimescale, c.timescale);
    EXPECT_EQ(v->track.mediaDuration, c.mediaDuration);
    EXPECT_EQ(v->track.endTime, c.endTime);
    EXPECT_EQ(ElstOf(v->track.elst), c.elst);
    // The media edit's duration is the movie duration and the empty edit's is the start delay, so
    // a start of 0 still leaves a zero-length empty edit first.
    EXPECT_EQ(v->track.movieDuration, c.elst.back().first);
    EXPECT_EQ(v->track.startDelay, c.elst.front().first);
    // The trak must point at the track's own edts, whose edit list was just filled.
    EXPECT_EQ(v->track.trak.edts.get(), &v->track.edts);
}

// n stamps starting at 0, each distance ticks after the one before.
std::vector<uint32_t> Spaced(uint32_t n, uint32_t distance)
{
    std::vector<uint32_t> times;
    for (uint32_t i = 0; i < n; ++i)
        times.push_back(i * distance);
    return times;
}

constexpr uint32_t kEmpty = 0xFFFFFFFF;  // media_time -1

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoTiming,
    testing::Values(
        // 15 fps: 10000 media units a frame; 11 frames last 110000 units,
        // 7333.3 movie units, rounded up so that the edit reaches the end.
        VideoTimingCase{"fps15", Spaced(11, 6000), 0, {{9, 6000}, {2, 6000}}, 150000, 110000, 66000,
                        {{0, kEmpty}, {7334, 0}}},
        // Half a frame late: the same media, 500 movie units of empty edit.
        VideoTimingCase{"fps15_late", Spaced(11, 6000), 4500, {{9, 6000}, {2, 6000}}, 150000, 110000, 66000,
                        {{500, kEmpty}, {7334, 0}}},
        // 29.97 fps: 3003 ticks a frame, 299700 units a second.
        VideoTimingCase{"fps2997", Spaced(2, 3003), 0, {{2, 3003}}, 299700, 20000, 6006, {{0, kEmpty}, {668, 0}}},
        // One frame: a tenth of a second, at the movie timescale.
        VideoTimingCase{"single", {0}, 0, {{1, 9000}}, 10000, 1000, 9000, {{0, kEmpty}, {1000, 0}}},
        // Uneven distances: the mean sets the timescale, each delta is rescaled.
        VideoTimingCase{"uneven", {0, 6000, 18000}, 0, {{1, 6000}, {2, 12000}}, 100000, 6667 + 2 * 13333,
                        30000, {{0, kEmpty}, {3334, 0}}}),
    [](const testing::TestParamInfo<VideoTimingCase>& test) { return std::string(test.param.name); });

// The thrown message must contain this fragment as well as the input file's name.
struct VideoRefusal {
    const char* name;
    std::vector<uint32_t> times;
    const char* message;
};

class VideoTimingRefusal : public testing::TestWithParam<VideoRefusal> {};

TEST_P(VideoTimingRefusal, NamesTheFile)
{
    const VideoRefusal& c = GetParam();
    const std::string file = std::string(c.name) + ".qvx";
    auto v = Open(VideoRecipe(c.times), file);
    try {
        // Either step may throw. The edit-list setup runs only when the stts was built, and
        // getting past both means the stamps were accepted.
        if (BuildVideoSTTS(&v->track.stts, v->file.get(), &v->track))
            SetupVideoEditList(v->file.get(), 0, &v->track, kMovieTimescale);
        FAIL() << "no error";
    } catch (const SimpleException& e) {
        EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(file), std::string::npos) << e.Message();
    }
}

// In backwards the third stamp, 3000, follows 6000; in far, 900000001 ticks at 90 kHz are just
// over 10000 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoTimingRefusal,
    testing::Values(VideoRefusal{"backwards", {0, 6000, 3000, 9000}, "Video time stamps go backwards at frame 3"},
                    VideoRefusal{"still", {0, 0, 0}, "carry one time stamp"},
                    // A mean distance beyond 10000 s leaves no timescale.
                    VideoRefusal{"far", {0, 900000001}, "too far for a media timescale"}),
    [](const testing::TestParamInfo<VideoRefusal>& test) { return std::string(test.param.name); });

struct OpenAudio {
    std::unique_ptr<QVXAudioFile> file;
    AudioTrackData track;
};

// CreateAudioFile reports a transcoder and a rate through its pointers. A nonzero transcoder is
// installed before the file is opened, and ScanFrames' count again becomes the sample count.
std::unique_ptr<OpenAudio> OpenSound(const std::string& path, uint32_t format)
{
    auto a = std::make_unique<OpenAudio>();
    uint32_t transcoder = 0, rate = 0;
    a->file.reset(CreateAudioFile(format, &transcoder, &rate));
    EXPECT_TRUE(a->file->InitializeCodec(false, 12200, false, "IPP_GSMAMR"));
    if (transcoder != 0) {
        EXPECT_TRUE(a->file->SetTranscoder(transcoder, 0));
    }
    EXPECT_TRUE(a->file->Open(path.c_str()));
    a->track.sampleCount = a->file->ScanFrames();
    return a;
}

std::string AmrFile(const std::string& name, const std::vector<uint32_t>& times)
{
    std::vector<audiotest::Frame> frames;
    for (uint32_t t : times) {
        audiotest::Frame f;
        f.timeStamp = t;
        // The payload byte follows the stamp only so that the frames differ from one another.
        f.payload = audiotest::AmrFrame(static_cast<uint8_t>(t));
        f.payload.insert(f.payload.begin(), 0xF0);  // CMR
        frames.push_back(f);
    }
    audiotest::Layout layout;
    layout.version = 8;
    return audiotest::Write(name, audiotest::Build(layout, frames));
}

// start and the stts are on the 8 kHz clock: amr_late's 800 is 0.1 s, an empty edit of 1000 movie
// units.
struct AudioTimingCase {
    const char* name;
    std::string path;
    uint32_t format;
    uint32_t start;
    Entries stts;
    uint32_t mediaDuration;
    Entries elst;
};

class AudioTiming : public testing::TestWithParam<AudioTimingCase> {};

TEST_P(AudioTiming, CoversTheLastFrame)
{
    const AudioTimingCase& c = GetParam();
    auto a = OpenSound(c.path, c.format);
    ASSERT_TRUE(BuildAudioSTTS(&a->track.stts, a->file.get(), a->track.sampleCount));
    SetupAudioEditList(a->file.get(), c.start, &a->track, kMovieTimescale);
    EXPECT_EQ(SttsOf(a->track.stts), c.stts);
    EXPECT_EQ(a->track.mediaTimescale, 8000u);
    // In every case here the media duration and the end time coincide: 5 AMR frames × 160 = 800,
    // or 10 G.711 frames × 160 = 1600, which is 2000 movie units.
    EXPECT_EQ(a->track.mediaDuration, c.mediaDuration);
    EXPECT_EQ(a->track.endTime, c.mediaDuration);
    EXPECT_EQ(ElstOf(a->track.elst), c.elst);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioTiming,
    testing::Values(
        AudioTimingCase{"amr", AmrFile("five.qvx", {0, 160, 320, 480, 640}), AUDIO_FILE_FORMAT_AMR_NB, 0,
                        {{3, 160}, {2, 160}}, 800, {{0, kEmpty}, {1000, 0}}},
        // A tenth of a second late.
        AudioTimingCase{"amr_late", AmrFile("late.qvx", {0, 160, 320, 480, 640}), AUDIO_FILE_FORMAT_AMR_NB, 800,
                        {{3, 160}, {2, 160}}, 800, {{1000, kEmpty}, {1000, 0}}},
        // One frame lasts its 20 ms.
        AudioTimingCase{"amr_single", AmrFile("one.qvx", {0}), AUDIO_FILE_FORMAT_AMR_NB, 0, {{1, 160}}, 160,
                        {{0, kEmpty}, {200, 0}}},
        // A fixed frame length: one entry, no frame read.
        AudioTimingCase{"g711", std::string(QVX_TEST_DATA) + "/audio/g711a_v9.qvx", AUDIO_FILE_FORMAT_G711A, 0,
                        {{10, 160}}, 1600, {{0, kEmpty}, {2000, 0}}}),
    [](const testing::TestParamInfo<AudioTimingCase>& test) { return std::string(test.param.name); });

// Sync samples: a usable stored index wins; otherwise the frames' own
// picture types; no table when every frame would be listed.
struct SyncCase {
    const char* name;
    // The cases give the file an index only with versions 9 and 10; in the version 8 cases the
    // sync frames follow the pictures.
    uint32_t version;
    std::vector<bool> flagged;  // frames the file's index lists
    std::vector<bool> intra;    // frames whose pictures are INTRA
    std::vector<uint32_t> corruptIndex;  // framenum values written over the index
    std::vector<uint32_t> stss;          // empty: no table
};

class VideoSync : public testing::TestWithParam<SyncCase> {};

TEST_P(VideoSync, ListsTheSyncFrames)
{
    const SyncCase& c = GetParam();
    // intra seeds the frames, but the flags and the pictures are both set again below, so a flag
    // and a picture type can disagree.
    testvideo::FileRecipe recipe = VideoRecipe(Spaced(static_cast<uint32_t>(c.intra.size()), 6000), c.intra);
    recipe.version = c.version;
    for (size_t i = 0; i < recipe.frames.size(); ++i)
        recipe.frames[i].iframe = c.flagged[i];
    for (size_t i = 0; i < recipe.frames.size(); ++i)  // pictures by `intra`, flags by `flagged`
        recipe.frames[i].packets[0].payload = testvideo::H263Picture(c.intra[i], 40);
    testvideo::Bytes bytes = testvideo::Build(recipe);
    // The 32-bit little-endian value at byte 36 is taken as the index table's offset; each entry
    // spans 12 bytes, with its framenum at byte 8.
    const uint32_t table = testvideo::GetLe32(bytes, 36);
    for (size_t i = 0; i < c.corruptIndex.size(); ++i)
        testvideo::SetLe32(bytes, table + 12 * i + 8, c.corruptIndex[i]);
    auto v = std::make_unique<OpenVideo>();
    v->file.reset(CreateVideoFile(VIDEO_CODEC_H263));
    ASSERT_TRUE(v->file->Initialize(false, nullptr));
    ASSERT_TRUE(v->file->Open(testvideo::WriteTemp(std::string(c.name) + ".qvx", bytes).c_str()));
    v->track.sampleCount = v->file->ScanFrames();
    ASSERT_TRUE(BuildVideoSTTS(&v->track.stts, v->file.get(), &v->track));
    // A warning about an unusable index goes to stderr, which is captured to check that it appears
    // exactly when the index was overwritten.
    testing::internal::CaptureStderr();
    const bool hasTable = ReserveVideoSyncEntries(v->file.get(), &v->track);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(hasTable, !c.stss.empty());
    EXPECT_EQ(v->track.stss.entries, hasTable ? c.stss : std::vector<uint32_t>{});
    EXPECT_EQ(err.find("is not usable") != std::string::npos, !c.corruptIndex.empty()) << err;
}

// In index, frame 2 comes from the index although its picture is not INTRA. index_falling,
// index_beyond (frame 5 of 4) and index_zero break the index, so the pictures' frames 1 and 3 are
// listed instead. all_intra and index_of_all would list every frame, so they get no table.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoSync,
    testing::Values(
        SyncCase{"index", 9, {true, true, false, false}, {true, false, true, false}, {}, {1, 2}},
        SyncCase{"index_v10", 10, {true, false, true, false}, {true, false, false, false}, {}, {1, 3}},
        SyncCase{"index_falling", 9, {true, true, false, false}, {true, false, true, false}, {2, 1}, {1, 3}},
        SyncCase{"index_beyond", 9, {true, true, false, false}, {true, false, true, false}, {1, 5}, {1, 3}},
        SyncCase{"index_zero", 9, {true, true, false, false}, {true, false, true, false}, {0, 2}, {1, 3}},
        SyncCase{"no_index", 8, {false, false, false, false}, {true, false, false, true}, {}, {1, 4}},
        SyncCase{"all_intra", 8, {false, false, false}, {true, true, true}, {}, {}},
        SyncCase{"index_of_all", 9, {true, true}, {true, false}, {}, {}}),
    [](const testing::TestParamInfo<SyncCase>& test) { return std::string(test.param.name); });

// Frames without a packet are no samples: with them first, between and last
// in the file, and listed in its index, the track is timed and synced as
// without them.
TEST(VideoEmptyFrames, LeaveTheTimingAndSyncSamplesAsWithoutThem)
{
    // Four frames, INTRA at 1 and 3, in version 9 so that the flags are also listed in an index.
    testvideo::FileRecipe plain = VideoRecipe(Spaced(4, 6000), {true, false, true, false});
    plain.version = 9;
    testvideo::FileRecipe holed = plain;
    testvideo::Frame empty;
    empty.iframe = true;
    // Inserting at 0, 3 and 6 in turn puts the packetless frames at positions 1, 4 and 7 of seven.
    for (size_t at : {0, 3, 6})
        holed.frames.insert(holed.frames.begin() + static_cast<std::ptrdiff_t>(at), empty);
    std::unique_ptr<OpenVideo> tracks[2] = {Open(plain, "plain.qvx"), Open(holed, "holed.qvx")};
    for (auto& v : tracks) {
        // The frame count includes packetless frames, so they are taken off to count samples, 7 -
        // 3 = 4; plain has none to subtract.
        v->track.sampleCount -= static_cast<uint32_t>(v->file->m_emptyFrames.size());
        ASSERT_TRUE(BuildVideoSTTS(&v->track.stts, v->file.get(), &v->track));
        SetupVideoEditList(v->file.get(), 0, &v->track, kMovieTimescale);
        ASSERT_TRUE(ReserveVideoSyncEntries(v->file.get(), &v->track));
    }
    const TrackData& a = tracks[0]->track;
    const TrackData& b = tracks[1]->track;
    EXPECT_EQ(tracks[1]->file->m_emptyFrames, (std::vector<uint32_t>{1, 4, 7}));
    EXPECT_EQ(b.sampleCount, 4u);
    EXPECT_EQ(SttsOf(b.stts), SttsOf(a.stts));
    EXPECT_EQ(b.mediaTimescale, 150000u);
    EXPECT_EQ(b.mediaDuration, a.mediaDuration);
    // These numbers count samples, not frames: the INTRA frames sit at frames 2 and 5 of the holed
    // file but are samples 1 and 3.
    EXPECT_EQ(b.stss.entries, (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(b.stss.entries, a.stss.entries);
}

TEST(AudioSync, TakesAUsableIndexAndWarnsOfOneOutsideTheFrames)
{
    std::vector<audiotest::Frame> frames;
    // Nine AMR frames 160 apart, all with the same payload, in a version 9 file that carries an
    // index.
    for (uint32_t i = 0; i < 9; ++i) {
        audiotest::Frame f;
        f.timeStamp = i * 160;
        f.payload = audiotest::AmrFrame(0x11);
        f.payload.insert(f.payload.begin(), 0xF0);
        frames.push_back(f);
    }
    audiotest::Layout layout;
    layout.version = 9;
    std::vector<uint8_t> bytes = audiotest::Build(layout, frames);
    auto good = OpenSound(audiotest::Write("indexed.qvx", bytes), AUDIO_FILE_FORMAT_AMR_NB);
    ASSERT_TRUE(ReserveAudioSyncEntries(good->file.get(), &good->track));
    // The stored index gives samples 1, 5 and 9 as the sync samples.
    EXPECT_EQ(good->track.stss.entries, (std::vector<uint32_t>{1, 5, 9}));

    // The 32-bit value at byte 44 is taken as the index's offset; 99 points the second entry past
    // the nine frames.
    StoreLe32(bytes.data() + LoadLe32(bytes.data() + 44) + 20, 99);  // second entry's blocknum
    auto bad = OpenSound(audiotest::Write("badindex.qvx", bytes), AUDIO_FILE_FORMAT_AMR_NB);
    testing::internal::CaptureStderr();
    // An index that reaches outside the frames is dropped with a warning naming the file, and the
    // function returns false and leaves no entries.
    EXPECT_FALSE(ReserveAudioSyncEntries(bad->file.get(), &bad->track));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("badindex.qvx is not usable"), std::string::npos);
    EXPECT_TRUE(bad->track.stss.entries.empty());
}

}  // namespace
