#include "tool/ProprietaryTo3gp.h"

#include <algorithm>
#include <cinttypes>
#include <ostream>
#include <memory>

#include "box/FtypBox.h"
#include "box/MdatBox.h"
#include "box/MoovBox.h"
#include "box/MvhdBox.h"
#include "core/BufferedOutputFile.h"
#include "core/Log.h"
#include "core/ReplaceOnCommit.h"
#include "media/CHintPacket.h"
#include "media/CHintSample.h"
#include "media/FileFactories.h"
#include "media/RTPimmediateconstructor.h"
#include "media/RTPsampleconstructor.h"
#include "media/audio/QVXAudioFile.h"
#include "media/video/QVXVideoFile.h"
#include "tool/AudioTrackData.h"
#include "tool/CommandOptions.h"
#include "tool/HintTrackData.h"
#include "tool/TrackFixup.h"
#include "tool/TrackSetup.h"
#include "tool/TrackTiming.h"
#include "tool/VideoTrackData.h"

namespace {

constexpr uint32_t kVideoVersion7 = 1;  // version 7 as stored
constexpr uint32_t kVideoVersion8 = 8;

// A boundary that passes errors on: shown at debug level, any other
// exception replaced by a SimpleException.
template <typename Body>
void PassOn(Body&& body)
{
    try {
        body();
    } catch (const SimpleException& e) {
        if (g_logLevel >= LogLevel::kDebug)
            e.Print("DBG: ");
        throw;
    } catch (...) {
        QVX_THROW("Unhandled exception caught");
    }
}

// A frame without a packet is no sample (the time-to-sample pass and the
// sending loop pass over it too); said once, here.
void GetVideoTrackInfo(QVXVideoFile* video, VideoTrackData* track)
{
    const uint32_t frames = video->ScanFrames();
    for (uint32_t frame : video->m_emptyFrames)
        QVX_WARN("Video frame %u of %s holds no packet: left out of the 3GP file", frame, video->m_fileName.c_str());
    track->sampleCount = frames - static_cast<uint32_t>(video->m_emptyFrames.size());
    QVX_DBG("Video frames: %d", static_cast<int>(track->sampleCount));
    const VID_Header_CodecInfo& info = video->m_vidHeaders.CodecInfo;
    track->codecId = video->m_codecId;
    track->width = info.ImageWidth;
    track->height = info.ImageHeight;
    track->bitRate = info.BitRate;
}

void GetAudioTrackInfo(QVXAudioFile* audio, AudioTrackData* track)
{
    track->sampleCount = audio->ScanFrames();
    QVX_DBG("Audio frames: %d", static_cast<int>(track->sampleCount));
}

// The largest RTP packet a hint sample sends: header and payload.
uint32_t LargestRtpPacket(const CHintSample& hint)
{
    uint32_t largest = 0;
    for (const auto& packet : hint.packets) {
        uint32_t size = CHintPacket::kHeaderSize;
        for (const auto& c : packet->constructors) {
            if (c->constructorType == RTPconstructor::kImmediate)
                size += static_cast<const RTPimmediateconstructor&>(*c).count;
            else if (c->constructorType == RTPconstructor::kSample)
                size += static_cast<const RTPsampleconstructor&>(*c).length;
        }
        largest = std::max(largest, size);
    }
    return largest;
}

// Appends a frame's hint sample right after its media sample, and keeps
// the track's largest RTP packet for its hint sample entry.
template <typename Append>
void AppendHintSample(CHintSample* hint, TrackData* track, const char* kind, Append append)
{
    if (!hint)
        QVX_THROW("%s Hint sample is NULL", kind);
    if (!append(hint))
        QVX_THROW("Error writing %s hint data to destination file", kind[0] == 'A' ? "audio" : "video");
    track->maxPacketSize = std::max(track->maxPacketSize, LargestRtpPacket(*hint));
}

void WriteAudioFrame(QVXAudioFile* audio, AudioTrackData* track, uint32_t i, std::ostream& out,
                     Krvn3gp::MdatBox& mdat)
{
    QVX_DBG2("Getting Audio frame==> %d of %d", static_cast<int>(i + 1), static_cast<int>(track->sampleCount));
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!audio->GetNextAudioFrame(&data, &size, nullptr, nullptr))
        QVX_THROW("Error processing audio frame %d", static_cast<int>(i + 1));
    if (!mdat.AddAudioSample(out, data, size).good())
        QVX_THROW("Error writing audio to destination file");
    AppendHintSample(audio->GetHintSample(), track, "Audio",
                     [&](CHintSample* hint) { return mdat.AddAudioHintSample(out, hint).good(); });
}

void WriteVideoFrame(QVXVideoFile* video, VideoTrackData* track, uint32_t i, std::ostream& out,
                     Krvn3gp::MdatBox& mdat)
{
    QVX_DBG2("Getting Video frame==> %d of %d", static_cast<int>(i + 1), static_cast<int>(track->sampleCount));
    if (!video->BuildNextSample(true))
        QVX_THROW("Unable to retrieve next video frame");
    uint8_t* data = nullptr;
    const uint32_t size = video->GetFrameData(&data);
    if (!mdat.AddVideoSample(out, data, size).good())
        QVX_THROW("Error writing video to destination file");
    AppendHintSample(video->GetHintSample(), track, "Video",
                     [&](CHintSample* hint) { return mdat.AddVideoHintSample(out, hint).good(); });
}

}  // namespace

void SendFramesTo3gp(QVXVideoFile* video, QVXAudioFile* audio, VideoTrackData* videoTrack,
                     AudioTrackData* audioTrack, std::ostream& out, Krvn3gp::MdatBox& mdat)
{
    const uint32_t videoCount = videoTrack->sampleCount;
    const uint32_t audioCount = audioTrack->sampleCount;
    const uint32_t audioTicksPerMs = audioTrack->clockRate / 1000;
    // One entry a sample in each list: sized once, not regrown as they fill.
    mdat.videoChunks.reserve(videoCount);
    mdat.videoHintChunks.reserve(videoCount);
    mdat.audioChunks.reserve(audioCount);
    mdat.audioHintChunks.reserve(audioCount);
    if (!audio->Rewind())
        QVX_THROW("Error rewinding audio file");
    if (!video->Rewind())
        QVX_THROW("Error rewinding video file");
    PassOn([&] {
        QVX_DBG("Outputting %d video frames, %d audio frames", static_cast<int>(videoCount),
                static_cast<int>(audioCount));
        // Audio goes next while its time is below that of the last video
        // frame; ties, and so the start, go to video; a side with no frame
        // left never goes next. Both times run from their track's first
        // frame, on the video clock, in 64 bits: an audio stamp scaled to
        // that clock in 32 bits wraps past 2^32 / 90 ticks (99 minutes at
        // 8 kHz, sooner when the stamps start high) and would send the rest
        // of the sound in one run.
        uint64_t tAudio = 0;
        uint64_t tVideo = 0;
        uint32_t firstAudioTime = 0;
        uint32_t audioIndex = 0;
        uint32_t videoIndex = 0;
        while (audioIndex < audioCount || videoIndex < videoCount) {
            if (audioIndex < audioCount && (videoIndex == videoCount || tAudio < tVideo)) {
                WriteAudioFrame(audio, audioTrack, audioIndex, out, mdat);
                const uint32_t frameTime = audio->GetCurrentFrameTime();
                if (audioIndex++ == 0)
                    firstAudioTime = frameTime;
                tAudio = uint64_t{frameTime - firstAudioTime} * kVideoTicksPerMs / audioTicksPerMs;
                QVX_DBG2(" tAudio = %" PRIu64, tAudio);
            } else {
                WriteVideoFrame(video, videoTrack, videoIndex++, out, mdat);
                tVideo = video->GetElapsedTime();
                QVX_DBG2(" tVideo = %" PRIu64, tVideo);
            }
        }
    });
}

namespace {

// The input files and their track sets.
struct Inputs {
    std::unique_ptr<QVXAudioFile> audio;
    std::unique_ptr<QVXVideoFile> video;
    AudioTrackData audioTrack;
    VideoTrackData videoTrack;
    HintTrackData audioHint;
    HintTrackData videoHint;
};

void OpenAudio(const ProprietaryTo3gpParams& params, Inputs& in)
{
    QVX_DBG("Initializing audio object");
    in.audioTrack.hintTrack = &in.audioHint;
    uint32_t transcoderType = 0;
    uint32_t sampleRate = 0;
    in.audio.reset(CreateAudioFile(params.audioFormat, &transcoderType, &sampleRate));
    if (!in.audio)
        QVX_THROW("Unable to retrieve pointer to audio file object");
    if (!in.audio->InitializeCodec(false, 12200, false, "IPP_GSMAMR"))
        QVX_THROW("Error initializing audio codec");
    if (transcoderType != 0 && !in.audio->SetTranscoder(transcoderType, 0))
        QVX_THROW("Error setting transcoder");
    if (!in.audio->Open(params.soundFileName))
        QVX_THROW("Error opening source file - pAudFile->Open(%s) failed", params.soundFileName);
    GetAudioTrackInfo(in.audio.get(), &in.audioTrack);
}

void OpenVideo(const ProprietaryTo3gpParams& params, Inputs& in)
{
    QVX_DBG("Initializing video object");
    in.videoTrack.hintTrack = &in.videoHint;
    in.video.reset(CreateVideoFile(params.videoCodec));
    if (!in.video)
        QVX_THROW("Error retrieving video object pointer");
    if (!in.video->Initialize(false, nullptr))
        QVX_THROW("Error initializing video instance.");
    if (!in.video->Open(params.videoFileName))
        QVX_THROW("Unable to open video file");
    GetVideoTrackInfo(in.video.get(), &in.videoTrack);
}

// The start times of both tracks, from the video file's header; versions 7
// and 8 may carry values that mean nothing.
void StartTimes(QVXVideoFile* video, uint32_t* videoStart, uint32_t* audioStart)
{
    *videoStart = video->m_vidHeaders.NTSInfo.StartVideoNTS;
    *audioStart = video->m_vidHeaders.NTSInfo.StartAudioNTS;
    const uint32_t version = video->GetVersion();
    const bool either = *videoStart != 0 || *audioStart != 0;
    const bool both = *videoStart != 0 && *audioStart != 0;
    if ((version == kVideoVersion7 && either) || (version == kVideoVersion8 && both)) {
        QVX_WARN("Invalid NTS values found for this file version - forcing to zeroes");
        *videoStart = 0;
        *audioStart = 0;
    }
}

// Everything the movie box needs before the media is written.
void SetupTracks(Inputs& in, Krvn3gp::MoovBox& moov, uint32_t movieTimescale)
{
    const bool hasVideo = in.videoTrack.sampleCount != 0;
    const bool hasAudio = in.audioTrack.sampleCount != 0;
    if (hasVideo) {
        QVX_DBG("Setting up video track");
        SetupVideoTrack(in.video.get(), &in.videoTrack);
        moov.traks.Add(&in.videoTrack.trak, false);
        moov.traks.Add(&in.videoHint.trak, false);
    }
    if (hasAudio) {
        QVX_DBG("Setting up audio track");
        SetupAudioTrack(in.audio.get(), &in.audioTrack);
        moov.traks.Add(&in.audioTrack.trak, false);
        moov.traks.Add(&in.audioHint.trak, false);
    }
    uint32_t videoStart = 0;
    uint32_t audioStart = 0;
    StartTimes(in.video.get(), &videoStart, &audioStart);
    if (hasVideo) {
        QVX_DBG("Setting up video times and delay");
        SetupVideoEditList(in.video.get(), videoStart, &in.videoTrack, movieTimescale);
    }
    if (hasAudio) {
        QVX_DBG("Setting up audio times and delay");
        SetupAudioEditList(in.audio.get(), audioStart, &in.audioTrack, movieTimescale);
    }
}

// The movie lasts as long as its longest track.
uint32_t MovieDuration(const Inputs& in)
{
    uint32_t duration = 0;
    for (const TrackData* t : {static_cast<const TrackData*>(&in.videoTrack),
                               static_cast<const TrackData*>(&in.audioTrack)})
        if (t->sampleCount != 0)
            duration = std::max(duration, t->startDelay + t->movieDuration);
    return duration;
}

void WriteOutput(Inputs& in, const char* outputName, BufferedOutputFile& file, Krvn3gp::FtypBox& ftyp,
                 Krvn3gp::MoovBox& moov, Krvn3gp::MvhdBox& mvhd)
{
    std::ostream& out = file.Stream();
    Krvn3gp::WriteBox(out, ftyp);
    if (!out.good())
        QVX_THROW("Error writing header to destination file (%s)", outputName);
    Krvn3gp::WriteBox(out, moov);
    if (!out.good())
        QVX_THROW("Error writing metadata to destination file (%s)", outputName);
    Krvn3gp::MdatBox mdat;
    QVX_DBG("Sending frames to 3gp file");
    SendFramesTo3gp(in.video.get(), in.audio.get(), &in.videoTrack, &in.audioTrack, out, mdat);
    if (mdat.headerWritten)
        mdat.WriteHeader(out);
    else
        out.setstate(std::ios::failbit);  // no media: the file cannot be finished
    mvhd.SetDuration(MovieDuration(in));
    mvhd.Rewind(out);
    Krvn3gp::WriteBox(out, mvhd);
    if (in.videoTrack.sampleCount != 0) {
        QVX_DBG("Fixing up video");
        FixupVideoTrack(&in.videoTrack, out, mdat);
    }
    if (in.audioTrack.sampleCount != 0) {
        QVX_DBG("Fixing up audio");
        FixupAudioTrack(&in.audioTrack, out, mdat);
    }
    if (!file.Close())
        QVX_THROW("Error closing destination file");
}

void Convert(const ProprietaryTo3gpParams& params)
{
    auto in = std::make_unique<Inputs>();
    OpenAudio(params, *in);
    OpenVideo(params, *in);

    Krvn3gp::FtypBox ftyp;
    ftyp.compatible_brands = {Krvn3gp::FourCC("3gp4"), Krvn3gp::FourCC("isom")};
    Krvn3gp::MoovBox moov;
    Krvn3gp::MvhdBox mvhd;
    moov.mvhd.Set(&mvhd, false);
    const uint32_t movieTimescale = mvhd.GetTimescale();
    // Every input is read and checked before the output is created.
    SetupTracks(*in, moov, movieTimescale);

    ReplaceOnCommit output(params.file3gpName);
    BufferedOutputFile out;
    if (!out.Open(output.TempName()))
        QVX_THROW("Error opening destination file (%s)", params.file3gpName);
    WriteOutput(*in, params.file3gpName, out, ftyp, moov, mvhd);
    if (!in->video->Close())
        QVX_THROW("Error closing source video file");
    if (!in->audio->Close())
        QVX_THROW("Error closing source audio file");
    if (!output.Commit())
        QVX_THROW("Unable to move the finished output into place as %s", params.file3gpName);
    QVX_DBG("Processing complete");
}

}  // namespace

void ConvertProprietaryTo3gp(const ProprietaryTo3gpParams* params)
{
    PassOn([&] { Convert(*params); });
}

int RunProprietaryTo3gp(CommandOptions& options)
{
    ProprietaryTo3gpParams params;
    params.soundFileName = options.soundFileName.c_str();
    params.videoFileName = options.videoFileName.c_str();
    params.file3gpName = options.file3gpName.c_str();
    params.audioFormat = options.audioFormat;
    params.videoCodec = options.videoCodec;
    return QVX_CATCH_BOUNDARY(-1, LogLevel::kError, LogLevel::kAlways, [&] {
        ConvertProprietaryTo3gp(&params);
        return 0;
    });
}
