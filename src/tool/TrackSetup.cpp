#include "tool/TrackSetup.h"

#include <exception>

#include "core/Log.h"
#include "media/MediaFormats.h"
#include "media/audio/AudioRecords.h"
#include "media/audio/QVXAudioFile.h"
#include "media/video/QVXVideoFile.h"
#include "tool/AudioTrackData.h"
#include "tool/HintTrackData.h"
#include "tool/TrackTiming.h"
#include "tool/VideoTrackData.h"

namespace {

constexpr uint32_t kVideoTrackId = 1;
constexpr uint32_t kAudioTrackId = 2;
constexpr uint32_t kVideoHintTrackId = 3;
constexpr uint32_t kAudioHintTrackId = 4;
constexpr uint32_t kNarrowbandFactor = 10;
constexpr uint32_t kWidebandFactor = 20;
constexpr uint16_t kWidebandSampleRate = 16000;

// The hint track's own boxes and its reference to the media track.
void SetupHintTrack(HintTrackData& hint, uint32_t trackId, uint32_t mediaTrackId)
{
    hint.tkhd.track_ID = trackId;
    hint.hint.track_ID = mediaTrackId;
    hint.tref.hint.Set(&hint.hint, false);
    hint.hdlr.handler_type = Krvn3gp::FourCC("hint");
    hint.rtp.tims.Set(&hint.tims, false);
    hint.stsd.entries.Add(&hint.rtp, false);
    hint.dref.entries.Add(&hint.url, false);
}

// Per-sample tables at their final sizes, so that the rewritten boxes keep
// the size they were first written with. Any failure (an exhausted heap)
// becomes the caller's message.
void ReserveSizes(TrackData& track, const char* message)
{
    try {
        for (TrackData* t : {static_cast<TrackData*>(&track), static_cast<TrackData*>(track.hintTrack)}) {
            t->stsz.sizes.assign(track.sampleCount, 0);
            t->stsz.sample_count = track.sampleCount;
        }
    } catch (const std::exception&) {
        QVX_THROW("%s", message);
    }
}

void ReserveOffsets(TrackData& track, const char* message)
{
    try {
        track.stco.entries.assign(track.sampleCount, 0);
        track.hintTrack->stco.entries.assign(track.sampleCount, 0);
    } catch (const std::exception&) {
        QVX_THROW("%s", message);
    }
}

// Every sample is a chunk of its own; the hint track shares the media
// track's timing in clock ticks, copied before any rescaling.
void ShareTiming(TrackData& track)
{
    track.stsc.entries.push_back({1, 1, track.stsd.sampleDescriptionIndex});
    track.hintTrack->stts = track.stts;
    track.hintTrack->stsc = track.stsc;
}

void LinkTables(TrackData& t)
{
    t.dinf.dref.Set(&t.dref, false);
    t.stbl.stsd.Set(&t.stsd, false);
    t.stbl.stts.Set(&t.stts, false);
    t.stbl.stsc.Set(&t.stsc, false);
    t.stbl.stsz.Set(&t.stsz, false);
    t.stbl.stco.Set(&t.stco, false);
    t.minf.dinf.Set(&t.dinf, false);
    t.minf.stbl.Set(&t.stbl, false);
    t.mdia.mdhd.Set(&t.mdhd, false);
    t.mdia.hdlr.Set(&t.hdlr, false);
    t.mdia.minf.Set(&t.minf, false);
    t.trak.tkhd.Set(&t.tkhd, false);
    t.trak.mdia.Set(&t.mdia, false);
}

void LinkHintTrack(HintTrackData& hint)
{
    LinkTables(hint);
    hint.minf.hmhd.Set(&hint.hmhd, false);
    hint.trak.tref.Set(&hint.tref, false);
}

Krvn3gp::SampleEntry* SetupVideoSampleEntry(QVXVideoFile* video, VideoTrackData& track)
{
    const VideoHeaderRecord& headers = video->m_vidHeaders;
    switch (track.codecId) {
    case VIDEO_CODEC_H263:
    case VIDEO_CODEC_H263_1998:
        track.s263.d263.Set(&track.d263, false);
        track.s263.SetDimensions(track.width, track.height);
        return &track.s263;
    case VIDEO_CODEC_MPEG4:
        track.mp4v.SetDimensions(track.width, track.height);
        track.esds.maxBitrate = track.bitRate;
        track.esds.avgBitrate = track.bitRate;
        track.esds.SetDecoderConfig(headers.MPEG4CodecConfig.dciSize, headers.MPEG4CodecConfig.dciBuffer);
        track.mp4v.esds.Set(&track.esds, false);
        return &track.mp4v;
    case VIDEO_CODEC_H264:
        track.avc1.SetDimensions(track.width, track.height);
        track.avcC.SetDecoderConfig(headers.H264CodecConfig.dciSize, headers.H264CodecConfig.dciBuffer);
        track.avcC.nalLengthSize = headers.H264CodecConfig.nalUnitLengthSize;
        track.avc1.avcC.Set(&track.avcC, false);
        return &track.avc1;
    default:
        return nullptr;
    }
}

}  // namespace

void SetupVideoTrack(QVXVideoFile* video, VideoTrackData* track)
{
    HintTrackData& hint = *track->hintTrack;
    track->hdlr.handler_type = Krvn3gp::FourCC("vide");
    track->tkhd.track_ID = kVideoTrackId;
    track->dref.entries.Add(&track->url, false);
    SetupHintTrack(hint, kVideoHintTrackId, track->tkhd.GetTrackId());
    if (Krvn3gp::SampleEntry* entry = SetupVideoSampleEntry(video, *track))
        track->stsd.entries.Add(entry, false);
    ReserveSizes(*track, "Failed to reserve video sizes table");
    if (!BuildVideoSTTS(&track->stts, video, track))
        QVX_THROW("Failed to build video time-to-sample table");
    ShareTiming(*track);
    ReserveOffsets(*track, "Failed to reserve video offsets table");
    if (ReserveVideoSyncEntries(video, track))
        track->stbl.stss.Set(&track->stss, false);
    LinkTables(*track);
    track->minf.vmhd.Set(&track->vmhd, false);
    LinkHintTrack(hint);
}

void SetupAudioTrack(QVXAudioFile* audio, AudioTrackData* track)
{
    HintTrackData& hint = *track->hintTrack;
    track->tkhd.track_ID = kAudioTrackId;
    track->tkhd.volume = 0x0100;
    track->tkhd.SetDimensions(0, 0);
    track->hdlr.handler_type = Krvn3gp::FourCC("soun");
    track->dref.entries.Add(&track->url, false);
    SetupHintTrack(hint, kAudioHintTrackId, track->tkhd.GetTrackId());
    uint32_t factor = kNarrowbandFactor;
    if (audio->m_wideband) {
        track->samr.type = Krvn3gp::FourCC("sawb");
        track->samr.samplerate = kWidebandSampleRate;
        factor = kWidebandFactor;
    }
    track->damr.mode_set = AmrCodingToModeSetBit(static_cast<uint8_t>(audio->m_coding), factor);
    track->samr.damr.Set(&track->damr, false);
    track->stsd.entries.Add(&track->samr, false);
    ReserveSizes(*track, "Failed to reserve audio sizes table");
    // A frame that cannot be read here fails the sending loop with its number.
    (void)BuildAudioSTTS(&track->stts, audio, track->sampleCount);
    ShareTiming(*track);
    ReserveOffsets(*track, "Failed to reserve audio offsets table");
    if (ReserveAudioSyncEntries(audio, track))
        track->stbl.stss.Set(&track->stss, false);
    LinkTables(*track);
    track->minf.smhd.Set(&track->smhd, false);
    LinkHintTrack(hint);
}

uint16_t AmrCodingToModeSetBit(uint8_t coding, uint32_t factor)
{
    if (factor == kNarrowbandFactor)
        return IsNarrowbandCoding(coding) ? static_cast<uint16_t>(1u << (coding - kAmrNbFirstCoding)) : 0x80;
    return IsWidebandCoding(coding) ? static_cast<uint16_t>(1u << (coding - kAmrWbFirstCoding)) : 0x04;
}
