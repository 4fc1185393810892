/*
 * Reads and writes AMR audio in the audio file, where each stored frame is one CMR byte followed
 * by the AMR frame. For reading, OpenForRead loads and starts the decoder, reads the headers and
 * the first time stamp, then rewinds. GetNextAudioFrame then reads frames one by one, repeats the
 * current frame to fill gaps in the time stamps, can decode it to PCM and builds a hint sample for
 * it. For writing, OpenForWrite writes the headers, PutNextAudioFrame appends frames and indexes
 * every fourth one, and Close rewrites the frame count and appends the index table.
 */
#include "media/audio/QVXAudioFileAMR08.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/FileIo.h"
#include "core/Log.h"
#include "media/audio/AmrHintSample.h"
#include "media/audio/AudioFileIo.h"
#include "media/audio/AudioRecords.h"
#include "speech/AmrFraming.h"

namespace {

// The CoderType values written into each frame header; BandOf treats any value other than 20 as
// narrowband.
constexpr uint32_t kWideband = 20;
constexpr uint32_t kNarrowband = 10;

AmrBand BandOf(uint32_t amrType) { return amrType == kWideband ? AmrBand::kWide : AmrBand::kNarrow; }

}  // namespace

// 16000 Hz selects wideband at 23850 bit/s and any other rate selects narrowband at 12200. Frames
// are 20 ms, so 8000 Hz gives 160 samples per frame and 16000 Hz gives 320.
QVXAudioFileAMR08::QVXAudioFileAMR08(uint32_t sampleRate)
    : m_bitRate(sampleRate == 16000 ? 23850 : 12200),
      m_frameBuffer(new uint8_t[SavedAmrFrame::kDataSize]()),
      m_payloadBuffer(new uint8_t[kReadBufferSize]()),
      m_sampleRate(sampleRate),
      m_samplesPerFrame((sampleRate / 1000) * 20),
      m_amrType(sampleRate == 16000 ? kWideband : kNarrowband)
{
    SetCodecName(m_codec, sampleRate == 16000 ? "IPP_AMRWB" : "IPP_GSMAMR");
}

// The mode index is added to the band's first coding, so mode 0 gives 26 for narrowband or 43 for
// wideband. A rate the band lacks gives a negative mode and coding 0.
uint32_t QVXAudioFileAMR08::AmrBitRateToCoding(uint32_t bitRate, uint32_t amrType)
{
    const int32_t mode = AmrFrameTypeOfBitRate(BandOf(amrType), bitRate);
    if (mode < 0)
        return 0;
    return static_cast<uint32_t>(mode) + (amrType == kWideband ? kAmrWbFirstCoding : kAmrNbFirstCoding);
}

// The mode goes in the high four bits, so mode 7 gives 0x70. A rate with no mode gives
// kAmrNoModeRequest.
uint8_t QVXAudioFileAMR08::AmrBitRateToCmr(uint32_t bitRate, uint32_t amrType)
{
    const int32_t mode = AmrFrameTypeOfBitRate(BandOf(amrType), bitRate);
    return mode < 0 ? kAmrNoModeRequest : static_cast<uint8_t>(mode << 4);
}

bool QVXAudioFileAMR08::Open(const char* name)
{
    // Frames written or handed out are counted from 0 for each file opened.
    m_frameCount = 0;
    return QVXFile::Open(name);
}

bool QVXAudioFileAMR08::InitializeCodec(bool writeMode, uint32_t bitRate, bool vad, const char* codecName)
{
    m_writeMode = writeMode;
    // Replaces the rate the constructor chose. OpenForWrite derives the coding from it and
    // PutNextAudioFrame derives each frame's CMR from it, so this call must come first.
    m_bitRate = bitRate;
    SetCodecName(m_codec, codecName);
    m_codec.vad = vad ? 1 : 0;
    return true;
}

void QVXAudioFileAMR08::SetFrameDuration(uint32_t ms)
{
    m_frameDurationMs = ms;
    // At 8000 Hz a 30 ms frame gives 240 samples; the gap filling in GetNextAudioFrame advances
    // time stamps by this amount.
    m_samplesPerFrame = (m_sampleRate / 1000) * ms;
}

void QVXAudioFileAMR08::OpenForWrite()
{
    m_file = OpenFileForWrite(m_fileName.c_str(), &m_fileBuffer);
    m_fileSize = 0;
    // The headers are written now so the frames follow them. Close later seeks back to offset 0,
    // rewrites the common header with the real frame count and appends the index table.
    m_propHeader = PROP_Header_Info{};
    m_propHeader.SetFileType(PROP_Header_Info::kAudioType);
    m_propHeader.Version = m_version;
    m_propHeader.Size = AudioHeaderSize(m_version);
    AUD_Codec_Header& codec = m_audHeaders.codecHeader;
    codec.Size = AUD_Codec_Header::kSize;
    codec.Coding = AmrBitRateToCoding(m_bitRate, m_amrType);
    codec.SampleRate = AudioHzToRateCode(m_sampleRate);
    codec.BitsPerSample = m_sampleRate / 1000;
    WriteHeaders();
}

bool QVXAudioFileAMR08::LoadAmrDecoderCodec(UscCodecRecord& codec)
{
    // Each step needs the one before: the format gives the codec name, the name loads the codec,
    // and only then can its info be allocated and read.
    if (GetCodecParamsByFormat(codec, UscQuery::kNameByFormat) != 0) {
        std::printf("Cannot find format description.\n");
        std::fflush(stdout);
        return false;
    }
    if (LoadCodecByName(codec) != 0) {
        std::printf("Cannot find %s codec.\n", codec.codecName);
        std::fflush(stdout);
        return false;
    }
    return AllocCodecInfo(codec.uscParams) == 0 && GetCodecInfo(codec.uscParams) == 0;
}

void QVXAudioFileAMR08::OpenForRead()
{
    m_file = OpenFileForRead(m_fileName.c_str(), &m_fileSize, &m_fileBuffer);
    const bool vad = m_codec.vad != 0;
    // The format tag depends on the band and on VAD, and it selects the decoder that
    // LoadAmrDecoderCodec finds.
    if (m_sampleRate != 16000)
        m_codec.formatTag = vad ? 0x7295 : 0x7294;
    else
        m_codec.formatTag = vad ? 0x7297 : 0x7296;
    if (!LoadAmrDecoderCodec(m_codec))
        QVX_THROW("Cannot find format description for transcoder codec.\n");
    SetDecoderParams(m_codec.uscParams, m_bitRate, m_codec.vad);
    if (AllocCodec(m_codec.uscParams) != 0) {
        ReleaseFile();
        QVX_THROW("Unable to allocate codec");
    }
    if (InitCodec(m_codec.uscParams) != 0)
        QVX_THROW("Unable to initialize decoder.");
    // Sets the first-frame offset that Rewind below needs; without it Rewind returns false.
    ReadHeaders(nullptr);
    m_bitRate = m_audHeaders.codecHeader.Coding;
    m_sampleRate = AudioRateCodeToHz(m_audHeaders.codecHeader.SampleRate);
    // A file without frames has no first time stamp to read.
    m_firstTime = 0;
    if (m_propHeader.nFrames != 0) {
        // Reads only the first frame's header, to take its time stamp; Rewind then goes back to
        // the start of that frame.
        ReadFrameHeader(nullptr);
        m_firstTime = m_frmHdrs.frameHeader.TimeStamp;
    }
    m_gapState = 0;
    if (!Rewind())
        QVX_THROW("Unable to rewind file.");
}

bool QVXAudioFileAMR08::Rewind()
{
    // A writer is never rewound: starting over would truncate what it wrote.
    if (m_writeMode || m_file == nullptr || m_firstFrameOffset == 0)
        return false;
    // The counters below are reset only after the seek succeeds, so a failed rewind leaves them
    // unchanged.
    if (fseeko(m_file, static_cast<off_t>(m_firstFrameOffset), SEEK_SET) != 0)
        return false;
    m_gapState = 0;
    m_framesRead = 0;
    // CountFramesByReading reads this before it rewinds, because it is cleared here.
    m_storedFramesRead = 0;
    // Frames handed out are counted afresh: one that does not decode is
    // named by its place in this reading, not after an earlier pass's.
    m_frameCount = 0;
    m_sequence = 0;
    m_sampleNumber = 0;
    return true;
}

bool QVXAudioFileAMR08::Close()
{
    if (m_file == nullptr)
        return true;
    const bool ok = QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        // A writer's header is rewritten in place at offset 0 with the frames actually written.
        // The index table is appended only from version 9.
        if (m_writeMode) {
            SeekFile(m_file, 0);
            m_propHeader.nFrames = m_frameCount;
            WriteOwnPropHeader();
            if (m_version >= 9)
                WriteOwnIndexTable();
        }
        return true;
    });
    m_gapState = 0;
    // The file is closed even when finishing the headers failed; the result is false if either
    // step went wrong.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return ok && closed;
}

// Counts frames as a reader receives them, repeats that fill gaps included, rather than the frames
// stored.
uint32_t QVXAudioFileAMR08::ScanFrames() { return CountFramesByReading(); }

bool QVXAudioFileAMR08::ReadSampleHeader()
{
    return QVX_CATCH_BOUNDARY(false, LogLevel::kDebug, LogLevel::kDebug, [&] {
        const uint64_t pos = TellFile(m_file);
        // The position is kept as an int32, so a header past 2^31 - 1 fails the read.
        if (pos > INT32_MAX)
            QVX_THROW("ftell failed while storing header position");
        m_headerPos = static_cast<int32_t>(pos);
        // Never reads past the header's frame count, even when the file holds more frames.
        if (static_cast<int32_t>(m_framesRead) >= static_cast<int32_t>(m_propHeader.nFrames))
            QVX_THROW("Attempting to read more frames than reported in the header.  Frame count: %d",
                      static_cast<int>(m_propHeader.nFrames));
        ReadFrameHeader(nullptr);
        ++m_framesRead;
        m_amrType = m_frmHdrs.frameHeader.CoderType;
        return true;
    });
}

bool QVXAudioFileAMR08::ReadNextSample()
{
    return QVX_CATCH_BOUNDARY(false, LogLevel::kDebug, LogLevel::kDebug, [&] {
        if (!ReadSampleHeader())
            QVX_THROW("ReadSampleHeader returned failure");
        if (std::feof(m_file))
            QVX_THROW("Unexpected end of file reached");
        const uint32_t headerSize = AudioFrameHeaderSize(m_version);
        // Size includes the header, so in version 10 a Size of 56 leaves a payload of 32: one CMR
        // byte and 31 bytes of AMR frame. A Size below the header size wraps to a large value and
        // fails the kDataSize check below.
        const uint32_t payload = m_frmHdrs.frameHeader.Size - headerSize;
        if (payload == 0)
            QVX_THROW("Zero length payload found.");
        // The CMR byte alone carries no frame.
        if (payload < 2)
            QVX_THROW("Payload of %u byte holds no AMR frame.", payload);
        // Keeps the frame within SavedAmrFrame::kDataSize, the size that TakeReadFrame and Deliver
        // copy into.
        if (payload - 1 > SavedAmrFrame::kDataSize)
            QVX_THROW("Damaged frame: payload of %u bytes exceeds the %u bytes of an AMR frame.", payload,
                      SavedAmrFrame::kDataSize + 1);
        if (std::fread(&m_cmr, 1, 1, m_file) != 1)
            QVX_THROW("fread failed to read CMR");
        if (std::feof(m_file))
            QVX_THROW("Unexpected end of file reached");
        if (std::fread(m_payloadBuffer.get(), 1, payload - 1, m_file) != payload - 1)
            QVX_THROW("fread failed to read Linear Buffer");
        m_readLength = payload - 1;
        // Counted only after the whole frame is read, so a cut frame is not counted as stored.
        ++m_storedFramesRead;
        return true;
    });
}

void QVXAudioFileAMR08::TakeReadFrame(SavedAmrFrame& frame)
{
    // Copies out of the shared read buffer, so the next read cannot overwrite a frame still held
    // for repeating.
    frame.header = m_frmHdrs.frameHeader;
    frame.cmr = m_cmr;
    frame.length = m_readLength;
    std::memcpy(frame.data, m_payloadBuffer.get(), m_readLength);
}

void QVXAudioFileAMR08::Deliver(const SavedAmrFrame& frame, uint8_t** data, uint32_t* size)
{
    // The caller and the decoder get the frame buffer's copy, never the held frame itself.
    std::memcpy(m_frameBuffer.get(), frame.data, frame.length);
    if (data)
        *data = m_frameBuffer.get();
    if (size)
        *size = frame.length;
}

bool QVXAudioFileAMR08::GetNextAudioFrame(uint8_t** data, uint32_t* size, uint8_t* pcm, uint32_t* pcmSize)
{
    if (m_writeMode)
        return true;
    const auto spf = static_cast<int32_t>(m_samplesPerFrame);
    // m_gapState is 0 before the first frame, 1 when the frame last read is current, and 2 while
    // repeats fill a gap before the pending frame.
    if (m_gapState == 0) {
        if (!ReadNextSample())
            return false;
        TakeReadFrame(m_current);
        m_gapState = 1;
    } else if (m_gapState == 1) {
        if (!ReadNextSample())
            return false;
        // Both time stamps count samples. Example with 160 samples per frame: current at 1000 and
        // next at 1480 give a gap of 480, so the next frame waits as pending and the current one
        // goes out again at 1160. A difference of 65535 - 2 * spf or more (65215 at 160) is not
        // filled, and neither is a negative one, because the difference is taken as signed.
        const auto gap = static_cast<int32_t>(m_frmHdrs.frameHeader.TimeStamp - m_current.header.TimeStamp);
        // Without a frame length no repeat could ever close the gap.
        if (spf > 0 && gap > spf && gap < 65535 - 2 * spf) {
            TakeReadFrame(m_pending);
            m_current.header.TimeStamp += m_samplesPerFrame;  // a repeat of the current frame
            m_gapState = 2;
        } else {
            TakeReadFrame(m_current);
        }
    } else {
        // Continuing the example: 1480 - 1160 = 320 is more than 160, so a repeat goes out at
        // 1320. Next, 1480 - 1320 = 160 is not more than 160, so the pending frame becomes current
        // and goes out at 1480.
        if (static_cast<int32_t>(m_pending.header.TimeStamp - m_current.header.TimeStamp) > spf) {
            m_current.header.TimeStamp += m_samplesPerFrame;
        } else {
            m_current = m_pending;
            m_gapState = 1;
        }
    }
    uint32_t delivered = 0;
    Deliver(m_current, data, &delivered);
    if (size)
        *size = delivered;

    if (pcm) {
        // The decoder works on the frame buffer's copy, so the held frames
        // stay as stored; a frame that does not decode ends the reading.
        uint32_t consumed = 0, produced = 0;
        // *pcmSize is the capacity on entry and the PCM bytes produced on return; without pcmSize
        // the decoder gets a capacity of 0.
        const uint32_t capacity = pcmSize ? *pcmSize : 0;
        if (ProcessOneFrame(m_codec.uscParams, m_frameBuffer.get(), delivered, pcm, capacity, &consumed,
                            &produced) != 0) {
            QVX_ERR("Unable to decode AMR frame %d", static_cast<int>(m_frameCount + 1));
            return false;
        }
        if (pcmSize)
            *pcmSize = produced;
    }
    // Counts frames handed out, repeats included; the decode error above names the frame by this
    // count plus one.
    ++m_frameCount;
    // The hint sample is built only when the caller asks for the frame data.
    if (!data)
        return true;
    BuildHintSample(m_current, delivered);
    return true;
}

void QVXAudioFileAMR08::BuildHintSample(const SavedAmrFrame& frame, uint32_t size)
{
    // The sequence number is passed as 16 bits, so it wraps to 0 after 65535.
    ++m_sequence;
    ++m_sampleNumber;
    BuildAmrHintSample(m_hintSample, frame.cmr, frame.data, size, static_cast<uint16_t>(m_sequence), m_sampleNumber);
}

bool QVXAudioFileAMR08::PutNextAudioFrame(uint8_t* pFrameStart, uint32_t nCurrentFrameLen, double frame_time,
                                          uint32_t, uint32_t unFlags)
{
    if (!m_writeMode)
        return true;
    if (m_file == nullptr)
        return false;
    // The limit applies to the frame bytes without the CMR byte, and a frame of exactly
    // kMaxFrameSize is refused too.
    if (nCurrentFrameLen >= kMaxFrameSize)
        QVX_THROW("Audio Frame %d: Framesize of %d exceeds maximum frame size of %d", static_cast<int>(m_frameCount),
                  static_cast<int>(nCurrentFrameLen), static_cast<int>(kMaxFrameSize));
    m_cmr = AmrBitRateToCmr(m_bitRate, m_amrType);
    // The payload length counts the CMR byte written first, so a 31-byte frame gives a payload of
    // 32.
    if (!PrepareFrameHeader(frame_time, nCurrentFrameLen + 1, unFlags))
        return false;
    // Incremented after the header is written, so PrepareFrameHeader indexes with the count before
    // this frame, and the first frame becomes entry number 1.
    ++m_frameCount;
    if (std::fwrite(&m_cmr, 1, 1, m_file) != 1)
        return false;
    // An empty frame stores only the CMR byte.
    return nCurrentFrameLen == 0 || std::fwrite(pFrameStart, 1, nCurrentFrameLen, m_file) == nCurrentFrameLen;
}

bool QVXAudioFileAMR08::PrepareFrameHeader(double startTime, uint32_t payloadLength, uint32_t flags)
{
    // Seconds are rounded to whole milliseconds: 1.2345 s gives floor(1234.5 + 0.5) = 1235.
    const auto ms = static_cast<uint32_t>(static_cast<int64_t>(std::floor(startTime * 1000 + 0.5)));
    // Milliseconds after m_firstTime, times samples per millisecond: at 8000 Hz, 1235 ms with
    // m_firstTime 0 gives 9880.
    const uint32_t ticks = (ms - m_firstTime) * (m_sampleRate / 1000);
    AUD_AudFrame_Native& header = m_frmHdrs.frameHeader;
    header.Size = AudioFrameSizeFromPayload(m_version, payloadLength);
    header.CoderType = m_amrType;
    header.TimeStamp = ticks;
    header.RefLocalTime = ticks;
    // Post-incremented, so the first frame written gets SeqNo 0.
    header.SeqNo = static_cast<uint16_t>(m_sequence++);
    // Any non-zero flags give 1, otherwise 0.
    header.m = flags != 0 ? 1 : 0;
    m_frmHdrs.ExtDataSize = 0;
    const off_t pos = ftello(m_file);
    // The position is recorded before the header is written, so index entries point at the header.
    // A position past 2^31 - 1 makes the frame fail.
    if (pos < 0 || pos > INT32_MAX)
        return false;
    m_headerPos = static_cast<int32_t>(pos);
    // Every fourth frame from the first is indexed: counts 0, 4 and 8 give numbers 1, 5 and 9.
    if (m_version >= 9 && m_frameCount % kAudioIndexInterval == 0)
        AddIndexEntry(static_cast<uint32_t>(m_headerPos), ticks, m_frameCount + 1);
    WriteFrameHeader();
    return true;
}
