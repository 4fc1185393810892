#pragma once

#include <cstdint>
#include <ostream>

class CommandOptions;
class QVXAudioFile;
class QVXVideoFile;
struct AudioTrackData;
struct VideoTrackData;

namespace Krvn3gp {
class MdatBox;
}

// What -d0 reads and writes; borrows the options' strings.
struct ProprietaryTo3gpParams {
    const char* soundFileName = nullptr;
    const char* videoFileName = nullptr;
    const char* file3gpName = nullptr;
    uint32_t audioFormat = 0;  // of the sound input, from its identification
    uint32_t videoCodec = 0;   // of the video input, the same way
};

// -d0: proprietary video and audio files to 3GP. 0 on success, -1 on failure.
int RunProprietaryTo3gp(CommandOptions& options);

// Writes the 3GP file: ftyp, the movie box, then one media data box in which
// every media sample is followed by its RTP hint sample, frames interleaved
// by time. All or nothing: the output appears under its name only once it
// is whole. Throws SimpleException on every failure.
void ConvertProprietaryTo3gp(const ProprietaryTo3gpParams* params);

// Appends the frames of both inputs (rewound first) to the media data box,
// each media sample followed by its hint sample, interleaved by time: audio
// while its last time is below the last video frame's, else video.
void SendFramesTo3gp(QVXVideoFile* video, QVXAudioFile* audio, VideoTrackData* videoTrack,
                     AudioTrackData* audioTrack, std::ostream& out, Krvn3gp::MdatBox& mdat);
