#include "tool/AmrSoundTrack.h"

#include <cstdio>

#include "box/AMRSampleEntry.h"
#include "core/Log.h"
#include "media/FileFactories.h"
#include "media/MediaFormats.h"
#include "speech/AmrFraming.h"
#include "tool/CommandOptions.h"
#include "tool/SampleTableWalk.h"
#include "tool/VersionMap.h"

namespace {

constexpr uint32_t kNoRate = 0xFFFFFFFF;

AmrBand BandOf(bool wideband) { return wideband ? AmrBand::kWide : AmrBand::kNarrow; }

// What an output that decodes AMR-NB is called in the refusal of a wide
// band track.
const char* NarrowbandOutputName(uint32_t format)
{
    switch (format) {
    case AUDIO_FILE_FORMAT_VOX:
        return "linear PCM";
    case AUDIO_FILE_FORMAT_G711A:
    case AUDIO_FILE_FORMAT_G711U:
        return "G.711";
    case AUDIO_FILE_FORMAT_G723_5300:
    case AUDIO_FILE_FORMAT_G723_6300:
        return "G.723.1";
    case AUDIO_FILE_FORMAT_G726:
        return "G.726";
    case AUDIO_FILE_FORMAT_G729A:
        return "G.729A";
    default:
        return "ZRB AMR-NB";
    }
}

}  // namespace

void OpenAudioFileForWrite(QVXAudioFile* file, uint32_t bitRate, uint32_t audioVersion, uint32_t mediaLengthMs,
                           uint32_t transcoderType, const std::string& fileName, const std::string& path)
{
    if (!file->InitializeCodec(true, bitRate, false, "IPP_GSMAMR"))
        QVX_THROW("Error initializing audio codec");
    file->SetVersion(MapAudioFileVersion(audioVersion));
    file->SetMediaLengthMs(mediaLengthMs);
    if (transcoderType != 0 && !file->SetTranscoder(transcoderType, 0))
        QVX_THROW("Error setting transcoder for file %s", fileName.c_str());
    if (!file->Open(path.c_str()))
        QVX_THROW("Error opening file %s", fileName.c_str());
    file->m_fileName = fileName;
}

AmrSoundTrack::AmrSoundTrack(const CommandOptions& options, const SourceTrack& track, std::istream& input,
                             uint64_t fileSize)
    : m_options(options), m_track(track), m_input(input), m_fileSize(fileSize)
{
}

std::optional<uint32_t> AmrSoundTrack::FrameLength(bool wideband, uint32_t type)
{
    const int32_t bytes = AmrStoredFrameBytes(BandOf(wideband), type & 15);
    if (bytes < 0)
        return std::nullopt;
    return static_cast<uint32_t>(bytes);
}

uint32_t AmrSoundTrack::ModeSetBitRate(uint32_t modeSet, bool wideband)
{
    if (modeSet == 0)
        return 0;
    const AmrBand band = BandOf(wideband);
    // The speech modes are the frame types below the SID type.
    const uint32_t modes = AmrSidFrameType(band);
    for (uint32_t bit = modes; bit-- > 0;)
        if ((modeSet & (1u << bit)) != 0)
            return AmrFrameTypeBitRate(band, bit);
    return AmrFrameTypeBitRate(band, modes - 1);
}

uint32_t AmrSoundTrack::BitRateOfType(bool wideband, uint32_t type)
{
    const uint32_t rate = AmrFrameTypeBitRate(BandOf(wideband), type);
    return rate != 0 ? rate : kNoRate;
}

void AmrSoundTrack::ReadSampleEntries()
{
    bool found = false;
    for (const Krvn3gp::SampleEntry* entry : m_track.stbl->stsd->entries) {
        const bool wideband = entry->type == Krvn3gp::FourCC("sawb");
        if (!wideband && entry->type != Krvn3gp::FourCC("samr"))
            continue;
        found = true;
        m_wideband = wideband;
        const auto& amr = static_cast<const Krvn3gp::AMRSampleEntry&>(*entry);
        if (amr.damr)
            m_bitRate = ModeSetBitRate(amr.damr->mode_set, wideband);
        else
            QVX_WARN("No AMRSpecificBox associated with current AMRSampleEntry box in 3gp file");
    }
    if (!found)
        QVX_THROW("Error: No AMRSampleEntry Box in 3gp file");
}

// Only the AMR-WB output takes wide band frames as they are; every other
// output decodes through the AMR-NB decoder, which would make noise of them.
void AmrSoundTrack::RefuseKindMismatch() const
{
    const uint32_t format = m_options.audioFormat;
    if (format == AUDIO_FILE_FORMAT_AMR_WB && !m_wideband)
        QVX_THROW("3gp file containing AMR-NB to ZRB AMR-WB conversion not supported");
    if (format != AUDIO_FILE_FORMAT_AMR_WB && m_wideband)
        QVX_THROW("3gp file containing AMR-WB to %s conversion not supported", NarrowbandOutputName(format));
}

void AmrSoundTrack::OpenOutput()
{
    QVX_DBG("Initializing audio file; soundRate[%u]", m_bitRate);
    m_output.emplace(m_options.soundFileName);
    OpenAudioFileForWrite(m_file.get(), m_bitRate, m_options.audioVersion, m_mediaLengthMs, m_transcoderType,
                          m_options.soundFileName, m_output->TempName());
}

void AmrSoundTrack::Convert()
{
    ReadSampleEntries();
    QVX_DBG("Audio timescale: %d  Audio bitrate: %d", static_cast<int>(m_track.Timescale()),
            static_cast<int>(m_bitRate));
    m_mediaLengthMs = m_track.MediaLengthMs();
    RefuseKindMismatch();
    SampleTableWalk walk(*m_track.stbl, m_input, m_fileSize, "Error: Corrupted media (sound) in source file");
    uint32_t sampleRate = 0;
    m_file.reset(CreateAudioFile(m_options.audioFormat, &m_transcoderType, &sampleRate));
    if (!m_file)
        QVX_THROW("Error creating output file");
    if (m_bitRate != 0)
        OpenOutput();
    while (walk.Next())
        ConvertSample(walk);
    // A track without a valid frame never opened its output: nothing to keep.
    if (!m_output)
        return;
    if (!m_file->Close())
        QVX_THROW("Unable to write sound output file %s", m_options.soundFileName.c_str());
    m_file.reset();
    if (!m_output->Commit())
        QVX_THROW("Unable to write sound output file %s", m_options.soundFileName.c_str());
}

void AmrSoundTrack::WarnCorrupted(uint32_t type)
{
    if (m_warned)
        return;
    m_warned = true;
    std::printf("Warning: Corrupted %s sound samples detected in source file %s; ftype[%u]\n",
                m_wideband ? "AMR-WB" : "AMR-NB", m_options.file3gpName.c_str(), type);
    std::fflush(stdout);
}

std::optional<uint32_t> AmrSoundTrack::ValidFrame(std::span<const uint8_t> sample, uint32_t offset, uint32_t& type)
{
    type = (sample[offset] >> 3) & 15;
    std::optional<uint32_t> length = FrameLength(m_wideband, type);
    if (!length || *length > sample.size() - offset) {
        WarnCorrupted(type);
        return std::nullopt;
    }
    return length;
}

void AmrSoundTrack::ConvertSample(SampleTableWalk& walk)
{
    const std::span<uint8_t> sample = walk.Sample();
    const uint32_t size = walk.Size();
    const uint32_t timescale = m_track.Timescale();
    QVX_DBG("Processing sound sample - iSoundChunk: %d sampleOffset: %d  nSampleLen: %d",
            static_cast<int>(walk.ChunkNumber()), static_cast<int>(walk.Position()), static_cast<int>(size));
    const double sampleTime = static_cast<double>(walk.DecodeTime()) / timescale;
    QVX_DBG("i_stts2: %d sample_delta: %d sample_time: %d frame_time: %f", static_cast<int>(walk.SttsEntry()),
            static_cast<int>(walk.Delta()), static_cast<int>(walk.DecodeTime()), sampleTime);

    uint32_t frames = 0;
    uint32_t type = 0;
    for (uint32_t offset = 0; offset < size; ++frames) {
        QVX_DBG("Processing sound frame %d for sound sample with sampleOffset: %d", static_cast<int>(frames),
                static_cast<int>(walk.Position()));
        const std::optional<uint32_t> length = ValidFrame(sample, offset, type);
        if (!length)
            break;
        if (m_bitRate == 0) {
            m_bitRate = BitRateOfType(m_wideband, type);
            OpenOutput();
        }
        offset += *length;
    }
    if (frames == 0)
        return;
    // The sample's frames share its own duration evenly.
    const double frameDuration = static_cast<double>(walk.Delta()) / frames / timescale;
    QVX_DBG("Calculated frame size %f", frameDuration);

    double frameTime = sampleTime;
    uint32_t previousType = 0;
    uint32_t offset = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t length = *ValidFrame(sample, offset, type);
        // A speech frame after a run of no-data frames starts a talk spurt.
        const uint32_t flags = type != 15 && previousType == 15 ? 1 : 0;
        previousType = type;
        uint8_t* frame = sample.data() + offset;
        QVX_DBG("iSample Delta: %d - PutNextAudioFrame(pFrameStart: 0x%x, nCurrentFrameLen: %d, frame_time: %f, "
                "ftype: %d, unFlags: %u);",
                static_cast<int>(offset), static_cast<unsigned>(reinterpret_cast<uintptr_t>(frame)),
                static_cast<int>(length), frameTime, static_cast<int>(type), flags);
        if (!m_file->PutNextAudioFrame(frame, length, frameTime, type, flags))
            QVX_THROW("Error: Failed writing sound sample to destination file");
        offset += length;
        frameTime += frameDuration;
    }
}
