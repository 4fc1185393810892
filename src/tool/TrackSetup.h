#pragma once

#include <cstdint>

class QVXAudioFile;
class QVXVideoFile;
struct AudioTrackData;
struct VideoTrackData;

// Give a media track set and its hint track set every value known before
// the media is written, build the time-to-sample tables, reserve the
// per-sample tables at their final sizes and link the boxes into the track
// trees (never owned). Only for an input with frames.
void SetupVideoTrack(QVXVideoFile* video, VideoTrackData* track);
void SetupAudioTrack(QVXAudioFile* audio, AudioTrackData* track);

// The damr mode-set bit of an AMR coding: factor 10 for narrow band, 20 for
// wide band; a coding that is no AMR mode of that band gives 12.2 kbit/s
// (narrow) or 12.65 kbit/s (wide).
[[nodiscard]] uint16_t AmrCodingToModeSetBit(uint8_t coding, uint32_t factor);
