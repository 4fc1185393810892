#pragma once

#include <cstdint>

#include "media/MediaFormats.h"

class QVXAudioFile;
class QVXVideoFile;
struct AudioTrackData;
struct VideoTrackData;

namespace Krvn3gp {
class SttsBox;
}

// The media timescale of a video track is this many units per second for
// each tick of mean frame distance: 10000 units per frame.
inline constexpr uint32_t kVideoTimescaleBase = kVideoClockRate * 10000;

// The time-to-sample passes read each input through once (not an audio file
// with a fixed frame length) and leave it at its end. Deltas are in clock
// ticks (90 kHz for video, the sample rate for audio); each sample has the
// distance to the next, the last one that of the one before, and a track of
// one sample gets one frame length (a tenth of a second of video, an audio
// file's frame duration). Time stamps that go backwards are refused. The
// video pass passes over frames without a packet, which are no samples, and
// gathers the samples that pass the codec's key-frame test.
// False when a frame cannot be read.
[[nodiscard]] bool BuildVideoSTTS(Krvn3gp::SttsBox* stts, QVXVideoFile* video, VideoTrackData* track);
[[nodiscard]] bool BuildAudioSTTS(Krvn3gp::SttsBox* stts, QVXAudioFile* audio, uint32_t n);

// The sync-sample tables, final at set-up: from the file's stored index when
// it is usable (a warning when it is not; a video index's frame numbers
// become sample numbers, an entry for a frame without a packet is dropped),
// otherwise, for video, from the key-frame test. No table (false) when every
// sample would be listed or there is nothing to list. Both move the file's
// read position.
[[nodiscard]] bool ReserveVideoSyncEntries(QVXVideoFile* video, VideoTrackData* track);
[[nodiscard]] bool ReserveAudioSyncEntries(QVXAudioFile* audio, AudioTrackData* track);

// The timescales, durations and the two-entry edit list (an empty edit of
// the start time, then the whole media) of a track, after its
// time-to-sample pass. A video input whose frames all share one time, or lie
// so far apart that no media timescale remains, and an audio clock below
// 1 kHz are refused with an error naming the file.
void SetupVideoEditList(QVXVideoFile* video, uint32_t startTime, VideoTrackData* track, uint32_t movieTimescale);
void SetupAudioEditList(QVXAudioFile* audio, uint32_t startTime, AudioTrackData* track, uint32_t movieTimescale);
