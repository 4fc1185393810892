#pragma once

#include <cstdint>
#include <ostream>

struct AudioTrackData;
struct VideoTrackData;

namespace Krvn3gp {
class MdatBox;
}

// After the media is written: rewrite in place the boxes of a media track
// and of its hint track whose values are known only now (durations,
// timescales, dimensions, the largest RTP packet, sample sizes and chunk
// offsets from the media data box's lists). Each box keeps the size it was
// first written with. Throws when the output fails.
void FixupVideoTrack(VideoTrackData* track, std::ostream& out, Krvn3gp::MdatBox& mdat);
void FixupAudioTrack(AudioTrackData* track, std::ostream& out, Krvn3gp::MdatBox& mdat);
