#include "tool/Convert3gpToProprietary.h"

#include <cinttypes>
#include <fstream>
#include <memory>
#include <string>

#include "box/H263SampleEntry.h"
#include "box/H264SampleEntry.h"
#include "box/MP4VisualSampleEntry.h"
#include "box/Simple3gp.h"
#include "core/H263SourceFormat.h"
#include "core/Log.h"
#include "core/ReplaceOnCommit.h"
#include "h263/H263Compressor.h"
#include "h263/H263Decoder.h"
#include "h263/SimpleEncoderParams.h"
#include "h263/SimpleVideoEncoder.h"
#include "media/FileFactories.h"
#include "media/MediaFormats.h"
#include "media/video/QVXVideoFile.h"
#include "media/video/VideoParams.h"
#include "tool/AmrSoundTrack.h"
#include "tool/CommandOptions.h"
#include "tool/SampleTableWalk.h"
#include "tool/SourceTrack.h"
#include "tool/VersionMap.h"

namespace {

struct SourceTracks {
    uint32_t videoCount = 0;
    uint32_t soundCount = 0;
    SourceTrack video;  // the track counted last of each kind
    SourceTrack sound;
};

[[noreturn]] void ParseError(const std::string& name) { QVX_THROW("Error parsing 3gp file (%s)", name.c_str()); }

// The boxes a media track must have for the conversion to read it.
SourceTrack AcceptTrack(const Krvn3gp::TrakBox& trak, const std::string& name)
{
    const Krvn3gp::MdiaBox& mdia = *trak.mdia;
    if (!mdia.mdhd || !mdia.minf->stbl)
        ParseError(name);
    const Krvn3gp::StblBox& stbl = *mdia.minf->stbl;
    if (!stbl.stsd || !stbl.stts || !stbl.stsc || !stbl.stsz || !stbl.stco)
        ParseError(name);
    SourceTrack track;
    track.mdhd = mdia.mdhd.get();
    track.stbl = &stbl;
    track.elst = trak.edts ? trak.edts->elst.get() : nullptr;
    return track;
}

// A track whose media information has a video header is a video track, one
// with a sound header a sound track (a track with both counts as both); hint
// tracks are neither.
SourceTracks FindTracks(const Krvn3gp::MoovBox& moov, const std::string& name)
{
    SourceTracks tracks;
    for (const Krvn3gp::TrakBox* trak : moov.traks) {
        if (!trak->mdia || !trak->mdia->minf)
            ParseError(name);
        const Krvn3gp::MinfBox& minf = *trak->mdia->minf;
        if (minf.vmhd) {
            ++tracks.videoCount;
            tracks.video = AcceptTrack(*trak, name);
        }
        if (minf.smhd) {
            ++tracks.soundCount;
            tracks.sound = AcceptTrack(*trak, name);
        }
    }
    return tracks;
}

void CheckTracks(const SourceTracks& tracks, const std::string& name)
{
    if (tracks.videoCount == 0) {
        std::printf("Warning: no video tracks in source file \"%s\"\n", name.c_str());
        std::fflush(stdout);
    } else {
        if (tracks.soundCount == 0) {
            std::printf("Warning: no sound traks in source file \"%s\"\n", name.c_str());
            std::fflush(stdout);
        }
        if (tracks.videoCount > 1)
            QVX_THROW("Error: Multiple video traks in source file");
    }
    if (tracks.soundCount > 1)
        QVX_THROW("Error: Multiple sound traks in source file");
}

// The start delay an empty edit (media_time -1) gives, in units of
// `clockRate`; the last empty edit of the list wins.
uint32_t StartDelay(const Krvn3gp::ElstBox* elst, uint32_t movieTimescale, uint32_t clockRate, const char* label)
{
    uint32_t start = 0;
    if (elst == nullptr)
        return start;
    for (const Krvn3gp::ElstBox::Entry& e : elst->entries) {
        if (e.media_time != -1)
            continue;
        // Multiplied first: exact in a double, so whole results stay whole.
        start = CheckedU32(double(e.segment_duration) * clockRate / movieTimescale, "start delay");
        QVX_DBG("%s: %d  In 3gp file: %d  timescale_mvhd: %d  ClockFreq: %d", label, static_cast<int>(start),
                static_cast<int>(e.segment_duration), static_cast<int>(movieTimescale), static_cast<int>(clockRate));
    }
    return start;
}

// The first sample entry of a codec the video files can hold.
const Krvn3gp::SampleEntry* FindVideoEntry(const Krvn3gp::StsdBox& stsd, uint32_t& codecId)
{
    for (const Krvn3gp::SampleEntry* entry : stsd.entries) {
        if (entry->type == Krvn3gp::FourCC("s263")) {
            codecId = VIDEO_CODEC_H263;
            return entry;
        }
        if (entry->type == Krvn3gp::FourCC("avc1")) {
            codecId = VIDEO_CODEC_H264;
            return entry;
        }
        if (entry->type == Krvn3gp::FourCC("mp4v")) {
            codecId = VIDEO_CODEC_MPEG4;
            return entry;
        }
    }
    QVX_THROW("Neither H.263, H.264, nor MPEG4 tracks found in 3gp file");
}

// Picture size and decoder configuration of an MPEG-4 or H.264 entry; the
// configuration stays in the box tree, which outlives the video half.
void TakeCodecConfiguration(const Krvn3gp::SampleEntry& entry, uint32_t codecId, VideoParams& params,
                            const std::string& name)
{
    const auto& visual = static_cast<const Krvn3gp::VisualSampleEntry&>(entry);
    params.pictureWidth = visual.width;
    params.pictureHeight = visual.height;
    if (codecId == VIDEO_CODEC_MPEG4) {
        const auto& mp4v = static_cast<const Krvn3gp::MP4VisualSampleEntry&>(entry);
        if (!mp4v.esds)
            ParseError(name);
        params.dciSize = static_cast<uint32_t>(mp4v.esds->decSpecificInfo.size());
        params.dci = mp4v.esds->decSpecificInfo.data();
    } else {
        const auto& avc1 = static_cast<const Krvn3gp::H264SampleEntry&>(entry);
        if (!avc1.avcC)
            ParseError(name);
        params.dciSize = static_cast<uint32_t>(avc1.avcC->parameterSets.size());
        params.dci = avc1.avcC->parameterSets.data();
        params.nalUnitLengthSize = avc1.avcC->nalLengthSize;
    }
}

// The block's codec fields for this run (it holds no decoder configuration
// between runs: CodecConfigurationRelease lets go of it). `h263Size` is the
// picture size CheckH263Track approved, for H.263 alone.
VideoParams* StartVideoParams(uint32_t codecId, bool frameSizeCheck, H263PictureSize h263Size)
{
    VideoParams* params = GetVideoParams();
    if (params == nullptr)
        QVX_THROW("Unable to allocate the video parameters");
    params->codecId = codecId;
    params->frameSizeCheck = frameSizeCheck;
    params->width = 352;
    params->height = 288;
    if (codecId == VIDEO_CODEC_H263) {
        params->width = h263Size.width;
        params->height = h263Size.height;
    }
    return params;
}

// The block keeps pointing at a decoder configuration in the box tree, which
// ends with the action while the block lives on; whichever way the video
// half ends, the block lets go of it.
class CodecConfigurationRelease {
public:
    explicit CodecConfigurationRelease(VideoParams& params) : m_params(params) {}
    CodecConfigurationRelease(const CodecConfigurationRelease&) = delete;
    CodecConfigurationRelease& operator=(const CodecConfigurationRelease&) = delete;
    ~CodecConfigurationRelease()
    {
        m_params.dci = nullptr;
        m_params.dciSize = 0;
    }

private:
    VideoParams& m_params;
};

// RFC 2190 carries only pictures without an extended PTYPE, and the analysis
// holds no more macroblocks than 4CIF has. A track beyond either is refused
// by its sample entry and its first picture, before any output exists.
// Returns the size to set the analysis up with: the entry's, or the first
// picture's when the entry lacks one. Later pictures are not looked at here:
// one with an extended PTYPE that the analysis reads is stored as it reads
// it; one it refuses, or one beyond the analysis size, stops the sample loop.
H263PictureSize CheckH263Track(const Krvn3gp::H263SampleEntry& s263, SampleTableWalk& first)
{
    const int format = first.Next() ? h263PictureSourceFormat(first.Sample().data(), first.Size()) : -1;
    if (format == 7)
        QVX_THROW("3gp file containing H.263 with extended picture type (PLUSPTYPE) not supported");
    const H263PictureSize picture =
        format > 0 ? H263SourceFormatSize(static_cast<uint32_t>(format)) : H263PictureSize{};
    H263PictureSize size{s263.width, s263.height};
    for (const H263PictureSize& s : {size, picture})
        if (!UMC::SimpleVideoEncoder::GridFits(s.width, s.height))
            QVX_THROW("3gp file containing H.263 of %ux%u not supported: the largest picture is 4CIF (704x576)",
                      s.width, s.height);
    if (size.width == 0 || size.height == 0)
        size = picture;
    if (size.width == 0 || size.height == 0)
        QVX_THROW("3gp file containing H.263 of %ux%u not supported: neither the sample entry nor the first "
                  "picture gives a picture size",
                  s263.width, s263.height);
    return size;
}

// Says why the compressor could not store a frame when its analysis refused
// the picture; `frame` counts from 1.
void ReportRefusedPicture(const H263Compressor& compressor, uint64_t frame)
{
    const UMC::H263PictureFault fault = compressor.PictureFault();
    if (fault != UMC::H263_FAULT_NONE)
        QVX_ERR("Error: Analysing H.263 frame %" PRIu64 " in source file: %s", frame,
                UMC::H263PictureFaultText(fault));
}

// Everything the video half needs besides the options.
struct VideoSource {
    const SourceTrack& track;
    const SourceTrack* sound;  // null without a sound track
    uint32_t movieTimescale;
    std::istream& input;
    uint64_t fileSize;
};

// Hands every sample to the compressor (H.263) or to the file, which
// packetises it (MPEG-4, H.264).
void StoreVideoSamples(SampleTableWalk& walk, QVXVideoFile& file, H263Compressor* compressor, uint32_t timescale)
{
    for (uint64_t frame = 1; walk.Next(); ++frame) {
        const double seconds = static_cast<double>(walk.DecodeTime()) / timescale;
        QVX_DBG2("Video frame %d:%d dTotalFrameTimeSecs=%f", static_cast<int>(walk.Position()),
                 static_cast<int>(walk.Size()), seconds);
        // RTP time stamps are 32 bits and wrap; so does the decode time handed on.
        const auto units = static_cast<uint32_t>(walk.DecodeTime());
        bool stored = false;
        if (compressor != nullptr) {
            stored = walk.Size() <= INT32_MAX &&
                     compressor->ProcessFrame(walk.Sample().data(), static_cast<int>(walk.Size()), seconds,
                                              static_cast<int>(units), timescale) == 0;
            if (!stored)
                ReportRefusedPicture(*compressor, frame);
        } else {
            stored = file.PutNextVideoFrame(walk.Sample().data(), walk.Size(), seconds, units, timescale);
        }
        if (!stored)
            QVX_THROW("Error: Processing media (video) in source file");
    }
}

void ConvertVideoTrack(const CommandOptions& options, const VideoSource& source)
{
    const std::string& name = options.file3gpName;
    const uint32_t timescale = source.track.Timescale();
    if (timescale == 0)
        QVX_THROW("Error: Undefined video timescale in source file");
    QVX_DBG("Video timescale: %d", static_cast<int>(timescale));
    const uint32_t lengthMs = source.track.MediaLengthMs();
    uint32_t codecId = VIDEO_CODEC_H263;
    const Krvn3gp::SampleEntry* entry = FindVideoEntry(*source.track.stbl->stsd, codecId);
    const char* const corrupted = "Error: Corrupted media (video) in source file";
    SampleTableWalk walk(*source.track.stbl, source.input, source.fileSize, corrupted);
    H263PictureSize h263Size{};
    if (codecId == VIDEO_CODEC_H263) {
        SampleTableWalk first(*source.track.stbl, source.input, source.fileSize, corrupted);
        h263Size = CheckH263Track(static_cast<const Krvn3gp::H263SampleEntry&>(*entry), first);
    }

    VideoParams* params = StartVideoParams(codecId, options.frameSizeCheck, h263Size);
    const CodecConfigurationRelease release(*params);
    H263Compressor compressor;
    if (codecId == VIDEO_CODEC_H263) {
        const char* const args[] = {"H263Compressor", "3gp", "", ""};
        if (compressor.Init(4, args, params) != 0)
            QVX_THROW("Error initializing compressor");
    }
    OutputFilePtr<QVXVideoFile> file(CreateVideoFile(codecId));
    if (!file)
        QVX_THROW("Error retriving video file object pointer");
    file->SetVersion(MapVideoFileVersion(options.videoVersion));

    const uint32_t samples = walk.SampleCount();
    params->mediaLengthMs = lengthMs;
    params->frameRate = lengthMs == 0 ? 0.0 : samples / (lengthMs / 1000.0);
    params->bitRate = CheckedU32(ComputeBitrate(*source.track.stbl, lengthMs), "bit rate");
    QVX_DBG("Video FPS: %f  Duration: %d  Bitrate: %d", params->frameRate, static_cast<int>(lengthMs),
            static_cast<int>(params->bitRate));
    if (codecId == VIDEO_CODEC_H263) {
        params->pictureWidth = static_cast<uint32_t>(compressor.GetEncoderParams()->info.width);
        params->pictureHeight = static_cast<uint32_t>(compressor.GetEncoderParams()->info.height);
        compressor.SetOutputFile(file.get());
    } else {
        TakeCodecConfiguration(*entry, codecId, *params, name);
    }
    if (!file->Initialize(true, params))
        QVX_THROW("Unable to initialize video object");
    VID_Header_NTSInfo& nts = file->m_vidHeaders.NTSInfo;
    nts.StartVideoNTS = StartDelay(source.track.elst, source.movieTimescale, kVideoClockRate, "VideoNTS");
    if (source.sound != nullptr)
        nts.StartAudioNTS =
            StartDelay(source.sound->elst, source.movieTimescale, source.sound->Timescale(), "AudioNTS");

    // Written under a temporary name and renamed into place once complete.
    ReplaceOnCommit output(options.videoFileName);
    if (!file->Open(output.TempName().c_str()))
        QVX_THROW("Unable to open video output file %s", options.videoFileName.c_str());
    file->m_fileName = options.videoFileName;
    file->WriteHeaders();
    StoreVideoSamples(walk, *file, codecId == VIDEO_CODEC_H263 ? &compressor : nullptr, timescale);
    if (!file->Close())
        QVX_THROW("Unable to write video output file %s", options.videoFileName.c_str());
    file.reset();
    if (!output.Commit())
        QVX_THROW("Unable to write video output file %s", options.videoFileName.c_str());
}

void Convert(const CommandOptions& options)
{
    const std::string& name = options.file3gpName;
    std::ifstream input(name, std::ios::binary | std::ios::in);
    if (!input.is_open())
        QVX_THROW("Error opening 3gp file (%s)", name.c_str());
    auto tree = std::make_unique<Krvn3gp::Simple3gp>();
    tree->Read(input, 0);
    if (input.fail() || input.bad())
        ParseError(name);
    if (tree->fragmented)
        QVX_THROW("Error: 3gp file (%s) is fragmented; movie fragments are not supported", name.c_str());
    if (!tree->moov || !tree->moov->mvhd)
        ParseError(name);
    const uint64_t fileSize = Krvn3gp::GetStreamSize(input);

    const SourceTracks tracks = FindTracks(*tree->moov, name);
    CheckTracks(tracks, name);
    const uint32_t movieTimescale = tree->moov->mvhd->GetTimescale();
    if (movieTimescale == 0)
        ParseError(name);
    if (tracks.soundCount != 0 && tracks.sound.Timescale() == 0)
        QVX_THROW("Error: Undefined sound timescale in source file");

    if (tracks.videoCount != 0) {
        const VideoSource source{tracks.video, tracks.soundCount != 0 ? &tracks.sound : nullptr, movieTimescale,
                                 input, fileSize};
        ConvertVideoTrack(options, source);
    }
    if (tracks.soundCount != 0) {
        AmrSoundTrack sound(options, tracks.sound, input, fileSize);
        sound.Convert();
    }
    input.clear();
    input.close();
    if (input.fail())
        QVX_THROW("Error closing source file");
}

}  // namespace

int Convert3gpToProprietary(CommandOptions& options)
{
    return QVX_CATCH_BOUNDARY(-1, LogLevel::kError, LogLevel::kAlways, [&] {
        Convert(options);
        return 0;
    });
}
