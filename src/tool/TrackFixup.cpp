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

void SetHintEntry(HintTrackData& hint, const TrackData& track)
{
    hint.tims.timescale = hint.mdhd.GetTimescale();
    hint.rtp.maxpacketsize = std::max(kDefaultMaxPacketSize, track.maxPacketSize);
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
    SetHintEntry(hint, *track);
    Rewrite(out, hint.stsd, "Error writing video hint STSD to destination file");
    track->stts.SetTimescale(track->mediaTimescale, track->clockRate);
    Rewrite(out, track->stts, "Error writing video STTS to destination file");
    track->stco.Fixup0(mdat);
    Rewrite(out, track->stco, "Error writing video STCO to destination file");
    track->stsz.Fixup0(mdat);
    Rewrite(out, track->stsz, "Error writing video STSZ to destination file");
    hint.stco.Fixup1(mdat);
    Rewrite(out, hint.stco, "Error writing video hint STCO to destination file");
    hint.stsz.Fixup1(mdat);
    Rewrite(out, hint.stsz, "Error writing video hint STSZ to destination file");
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
    track->stts.SetTimescale(track->mediaTimescale, track->clockRate);
    Rewrite(out, track->stts, "Error writing audio STTS to destination file");
    track->stco.Fixup2(mdat);
    Rewrite(out, track->stco, "Error writing audio STCO to destination file");
    track->stsz.Fixup2(mdat);
    Rewrite(out, track->stsz, "Error writing audio STSZ to destination file");
    SetHintEntry(hint, *track);
    Rewrite(out, hint.stsd, "Error writing audio hint STSD to destination file");
    hint.stco.Fixup3(mdat);
    Rewrite(out, hint.stco, "Error writing audio STCO to destination file");
    hint.stsz.Fixup3(mdat);
    Rewrite(out, hint.stsz, "Error writing audio STSZ to destination file");
}
