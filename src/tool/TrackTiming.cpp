#include "tool/TrackTiming.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Log.h"
#include "media/audio/QVXAudioFile.h"
#include "media/video/QVXVideoFile.h"
#include "tool/AudioTrackData.h"
#include "tool/KeyFrameTest.h"
#include "tool/VideoTrackData.h"

namespace {

constexpr uint32_t kDefaultAudioFrameMs = 20;

// Builds a time-to-sample table from one time stamp per frame.
class SttsFromTimes {
public:
    SttsFromTimes(Krvn3gp::SttsBox& stts, uint32_t n, uint32_t singleDelta, const char* kind, const std::string& file)
        : m_stts(stts), m_n(n), m_singleDelta(singleDelta), m_kind(kind), m_file(file)
    {
    }

    void Add(uint32_t i, uint32_t time)
    {
        if (i == 0) {
            if (m_n == 1)
                m_stts.entries.push_back({1, m_singleDelta});
        } else {
            const uint32_t delta = time - m_previous;
            if (static_cast<int32_t>(delta) < 0)
                QVX_THROW("%s time stamps go backwards at frame %u of %s", m_kind, i + 1, m_file.c_str());
            m_stts.AddSampleDelta(delta, i + 1 == m_n);
        }
        m_previous = time;
    }

private:
    Krvn3gp::SttsBox& m_stts;
    uint32_t m_n;
    uint32_t m_singleDelta;
    const char* m_kind;
    const std::string& m_file;
    uint32_t m_previous = 0;
};

uint64_t SumOfDeltas(const Krvn3gp::SttsBox& stts)
{
    uint64_t sum = 0;
    for (const Krvn3gp::SttsBox::Entry& e : stts.entries)
        sum += uint64_t{e.sample_count} * e.sample_delta;
    return sum;
}

uint32_t Checked32(uint64_t value, const char* what, const std::string& file)
{
    if (value > UINT32_MAX)
        QVX_THROW("%s of %s does not fit in 32 bits", what, file.c_str());
    return static_cast<uint32_t>(value);
}

// Keeps the sample numbers of a stored index that can serve as sync samples:
// strictly rising within 1..n. Empty when they cannot.
std::vector<uint32_t> UsableSyncNumbers(const std::vector<uint32_t>& numbers, uint32_t n)
{
    if (numbers.size() > n)
        return {};
    uint32_t previous = 0;
    for (uint32_t number : numbers) {
        if (number <= previous || number > n)
            return {};
        previous = number;
    }
    return numbers;
}

// The sample numbers of a video track for frame numbers of its file, whose
// frames without a packet are no samples: an entry for such a frame is
// dropped, later frames move up.
std::vector<uint32_t> FramesToSamples(const std::vector<uint32_t>& frames, const std::vector<uint32_t>& emptyFrames)
{
    std::vector<uint32_t> samples;
    for (uint32_t frame : frames) {
        const auto before = std::lower_bound(emptyFrames.begin(), emptyFrames.end(), frame);
        if (before == emptyFrames.end() || *before != frame)
            samples.push_back(frame - static_cast<uint32_t>(before - emptyFrames.begin()));
    }
    return samples;
}

// A table that lists every sample says no more than no table.
bool TakeSyncNumbers(Krvn3gp::StssBox& stss, std::vector<uint32_t> numbers, uint32_t n)
{
    if (numbers.empty() || numbers.size() == n)
        return false;
    stss.entries = std::move(numbers);
    return true;
}

// Timescale, durations and edit list of a track whose time-to-sample table
// holds clock ticks: the media duration covers every sample, last included;
// the start time lies in the empty edit alone.
void FinishTiming(TrackData& track, uint32_t startTime, uint32_t movieTimescale, const char* kind,
                  const std::string& file)
{
    const uint32_t C = track.clockRate;
    const uint32_t T = track.mediaTimescale;
    track.endTime = Checked32(SumOfDeltas(track.stts), "Track duration", file);
    Krvn3gp::SttsBox scaled = track.stts;
    scaled.SetTimescale(T, C);
    track.mediaDuration = Checked32(SumOfDeltas(scaled), "Track duration", file);
    // Rounded up, so that the edit reaches the end of the last sample.
    track.movieDuration =
        Checked32((uint64_t{track.mediaDuration} * movieTimescale + T - 1) / T, "Track duration", file);
    track.startDelay = Checked32(uint64_t{startTime} * movieTimescale / C, "Start time", file);
    if (track.movieDuration > UINT32_MAX - track.startDelay)
        QVX_THROW("Start time and duration of %s do not fit in 32 bits", file.c_str());
    track.elst.entries.clear();
    track.elst.entries.push_back({track.startDelay, -1, 1, 0});
    QVX_DBG("%s 3gp ELST entry: %d  NTS: %d  timescale_mvhd: %d  ClockFreq: %d", kind,
            static_cast<int>(track.startDelay), static_cast<int>(startTime), static_cast<int>(movieTimescale),
            static_cast<int>(C));
    track.elst.entries.push_back({track.movieDuration, 0, 1, 0});
    track.edts.elst.Set(&track.elst, false);
    track.trak.edts.Set(&track.edts, false);
}

}  // namespace

bool BuildVideoSTTS(Krvn3gp::SttsBox* stts, QVXVideoFile* video, VideoTrackData* track)
{
    const uint32_t n = track->sampleCount;
    const uint32_t nalLengthSize = video->m_vidHeaders.H264CodecConfig.nalUnitLengthSize;
    SttsFromTimes times(*stts, n, kVideoClockRate / 10, "Video", video->m_fileName);
    track->keyFrames.clear();
    for (uint32_t i = 0; i < n; ++i) {
        // Times and key frames need the media sample, not the hint sample.
        if (!video->BuildNextSample(false)) {
            QVX_ERR("Failure retrieving frame %d", static_cast<int>(video->m_frameIndex + 1));
            return false;
        }
        uint8_t* data = nullptr;
        const uint32_t size = video->GetFrameData(&data);
        if (IsKeyFrameSample(track->codecId, {data, size}, nalLengthSize))
            track->keyFrames.push_back(i + 1);
        times.Add(i, video->GetElapsedTime());
    }
    return true;
}

bool BuildAudioSTTS(Krvn3gp::SttsBox* stts, QVXAudioFile* audio, uint32_t n)
{
    const uint32_t samplesPerFrame = audio->GetSamplesPerFrame();
    if (samplesPerFrame != 0) {
        if (n != 0)
            stts->entries.push_back({n, samplesPerFrame});
        return true;
    }
    const uint32_t frameMs = audio->GetFrameDuration() != 0 ? audio->GetFrameDuration() : kDefaultAudioFrameMs;
    SttsFromTimes times(*stts, n, audio->GetClockFrequency() / 1000 * frameMs, "Audio", audio->m_fileName);
    for (uint32_t i = 0; i < n; ++i) {
        QVX_DBG2("BuildAudioSTTS frame==> %d of %d\n", static_cast<int>(i), static_cast<int>(n));
        if (!audio->GetNextAudioFrame(nullptr, nullptr, nullptr, nullptr))
            return false;
        const uint32_t t = audio->GetCurrentFrameTime();
        QVX_DBG2("cur_frame_time=%d", static_cast<int>(t));
        times.Add(i, t);
    }
    return true;
}

bool ReserveVideoSyncEntries(QVXVideoFile* video, VideoTrackData* track)
{
    const uint32_t n = track->sampleCount;
    const uint32_t stored = video->m_vidHeaders.IndxInfo.nIndex;
    if (stored != 0) {
        video->ClearIndex();
        std::vector<uint32_t> frames;
        for (const VID_IframeIndx& entry : *video->LoadIndexTable())
            frames.push_back(entry.framenum);
        std::vector<uint32_t> numbers = FramesToSamples(frames, video->m_emptyFrames);
        if (frames.size() == stored && !UsableSyncNumbers(numbers, n).empty())
            return TakeSyncNumbers(track->stss, std::move(numbers), n);
        QVX_WARN("I-frame index of %s is not usable: sync frames are found by their picture types",
                 video->m_fileName.c_str());
    }
    return TakeSyncNumbers(track->stss, track->keyFrames, n);
}

bool ReserveAudioSyncEntries(QVXAudioFile* audio, AudioTrackData* track)
{
    const uint32_t stored = audio->m_audHeaders.indxInfo.nIndex;
    if (stored == 0)
        return false;
    std::vector<uint32_t> numbers;
    try {
        audio->ClearIndex();
        for (const AUD_Indx& entry : audio->LoadIndexTable())
            numbers.push_back(entry.blocknum);
    } catch (const SimpleException&) {
        numbers.clear();  // a table outside the file: reported below
    }
    if (numbers.size() != stored || UsableSyncNumbers(numbers, track->sampleCount).empty()) {
        QVX_WARN("Index of %s is not usable: no sync sample table", audio->m_fileName.c_str());
        return false;
    }
    return TakeSyncNumbers(track->stss, std::move(numbers), track->sampleCount);
}

void SetupVideoEditList(QVXVideoFile* video, uint32_t startTime, VideoTrackData* track, uint32_t movieTimescale)
{
    const uint32_t n = track->sampleCount;
    const std::string& file = video->m_fileName;
    track->clockRate = kVideoClockRate;
    if (n >= 2) {
        const uint32_t meanDistance = video->GetElapsedTime() / (n - 1);
        if (meanDistance == 0)
            QVX_THROW("Video frames of %s carry one time stamp: no frame rate", file.c_str());
        track->mediaTimescale = kVideoTimescaleBase / meanDistance;
        if (track->mediaTimescale == 0)
            QVX_THROW("Video frames of %s lie %u ticks apart on average: too far for a media timescale", file.c_str(),
                      meanDistance);
    } else {
        track->mediaTimescale = movieTimescale;
    }
    FinishTiming(*track, startTime, movieTimescale, "Video", file);
}

void SetupAudioEditList(QVXAudioFile* audio, uint32_t startTime, AudioTrackData* track, uint32_t movieTimescale)
{
    track->clockRate = audio->GetClockFrequency();
    // The interleaving counts audio time in whole kilohertz.
    if (track->clockRate < 1000)
        QVX_THROW("Audio clock rate of %u Hz in %s is not supported: below 1000 Hz", track->clockRate,
                  audio->m_fileName.c_str());
    track->mediaTimescale = track->clockRate;
    FinishTiming(*track, startTime, movieTimescale, "Audio", audio->m_fileName);
}
