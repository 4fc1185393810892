#include "tool/TrackFixup.h"

#include <algorithm>

#include "box/MdatBox.h"
#include "core/SimpleException.h"
#include "media/MediaFormats.h"
#include "tool/AudioTrackData.h"
#include "tool/HintTrackData.h"
#include "tool/VideoTrackData.h"

namespace {

// The packet size a hint entry announces unless a packet is larger.
constexpr uint32_t kDefaultMaxPacketSize = 1400;

void Rewrite(std::ostream& out, Krvn3gp::Box& box, const char* message)
{
    box.Rewind(out);
    Krvn3gp::WriteBox(out, box);
    if (!out.good())
        QVX_THROW("%s", message);
}

// The track lasts its empty edit and its media.
void SetTrackHeader(Krvn3gp::TkhdBox& tkhd, const TrackData& track)
{
    tkhd.SetDuration(track.startDelay + track.movieDuration);
}

// The sample tables of a media track and its hint track: which of the media
// data box's lists each fills, and the message of each failed rewrite.
struct SampleTables {
    void (Krvn3gp::Box::*mediaList)(Krvn3gp::MdatBox&);
    void (Krvn3gp::Box::*hintList)(Krvn3gp::MdatBox&);
    const char* stts;
    const char* stco;
    const char* stsz;
    const char* hintStsd;
    const char* hintStco;
    const char* hintStsz;
};

constexpr SampleTables kVideoTables = {
    &Krvn3gp::Box::Fixup0, &Krvn3gp::Box::Fixup1,
    "Error writing video STTS to destination file", "Error writing video STCO to destination file",
    "Error writing video STSZ to destination file", "Error writing video hint STSD to destination file",
    "Error writing video hint STCO to destination file", "Error writing video hint STSZ to destination file"};

constexpr SampleTables kAudioTables = {
    &Krvn3gp::Box::Fixup2, &Krvn3gp::Box::Fixup3,
    "Error writing audio STTS to destination file", "Error writing audio STCO to destination file",
    "Error writing audio STSZ to destination file", "Error writing audio hint STSD to destination file",
    "Error writing audio STCO to destination file", "Error writing audio STSZ to destination file"};

// The media track's deltas go to its media timescale; the hint track's stay
// in clock ticks, its own timescale.
void RewriteSampleTables(TrackData& track, std::ostream& out, Krvn3gp::MdatBox& mdat, const SampleTables& tables)
{
    HintTrackData& hint = *track.hintTrack;
    hint.tims.timescale = hint.mdhd.GetTimescale();
    hint.rtp.maxpacketsize = std::max(kDefaultMaxPacketSize, track.maxPacketSize);
    Rewrite(out, hint.stsd, tables.hintStsd);
    track.stts.SetTimescale(track.mediaTimescale, track.clockRate);
    Rewrite(out, track.stts, tables.stts);
    (track.stco.*tables.mediaList)(mdat);
    Rewrite(out, track.stco, tables.stco);
    (track.stsz.*tables.mediaList)(mdat);
    Rewrite(out, track.stsz, tables.stsz);
    (hint.stco.*tables.hintList)(mdat);
    Rewrite(out, hint.stco, tables.hintStco);
    (hint.stsz.*tables.hintList)(mdat);
    Rewrite(out, hint.stsz, tables.hintStsz);
}

}  // namespace

void FixupVideoTrack(VideoTrackData* track, std::ostream& out, Krvn3gp::MdatBox& mdat)
{
    HintTrackData& hint = *track->hintTrack;
    // Track header dimensions are 16.16 fixed point.
    for (Krvn3gp::TkhdBox* tkhd : {&track->tkhd, &hint.tkhd}) {
        tkhd->SetDimensions(track->width << 16, track->height << 16);
        SetTrackHeader(*tkhd, *track);
        Rewrite(out, *tkhd, "Error writing video THKD to destination file");
    }
    switch (track->codecId) {
    case VIDEO_CODEC_H263:
    case VIDEO_CODEC_H263_1998:
        track->s263.SetDimensions(track->width, track->height);
        Rewrite(out, track->s263, "Error writing video h263sample to destination file");
        break;
    case VIDEO_CODEC_MPEG4:
        track->mp4v.SetDimensions(track->width, track->height);
        Rewrite(out, track->mp4v, "Error writing video mp4SampleEntry to destination file");
        break;
    case VIDEO_CODEC_H264:
        track->avc1.SetDimensions(track->width, track->height);
        Rewrite(out, track->avc1, "Error writing video h264SampleEntry to destination file");
        break;
    default:
        break;
    }
    track->mdhd.SetTimescale(track->mediaTimescale, track->clockRate);
    track->mdhd.SetDuration(track->mediaDuration);
    Rewrite(out, track->mdhd, "Error writing video MDHD to destination file");
    // The hint track keeps the RTP clock and its ticks.
    hint.mdhd.SetTimescale(track->clockRate, track->clockRate);
    hint.mdhd.SetDuration(track->endTime);
    Rewrite(out, hint.mdhd, "Error writing video MDHD to destination file");
    RewriteSampleTables(*track, out, mdat, kVideoTables);
}

void FixupAudioTrack(AudioTrackData* track, std::ostream& out, Krvn3gp::MdatBox& mdat)
{
    HintTrackData& hint = *track->hintTrack;
    for (Krvn3gp::MdhdBox* mdhd : {&track->mdhd, &hint.mdhd}) {
        mdhd->SetTimescale(track->mediaTimescale, track->clockRate);
        mdhd->SetDuration(track->mediaDuration);
        Rewrite(out, *mdhd, "Error writing audio MDHD to destination file");
    }
    for (Krvn3gp::TkhdBox* tkhd : {&track->tkhd, &hint.tkhd}) {
        SetTrackHeader(*tkhd, *track);
        Rewrite(out, *tkhd, "Error writing audio TKHD to destination file");
    }
    RewriteSampleTables(*track, out, mdat, kAudioTables);
}
