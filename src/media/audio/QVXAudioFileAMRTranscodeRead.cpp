// The reading side of QVXAudioFileAMRTranscode: stored frames decoded with
// the file's codec, the PCM encoded as AMR-NB.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/FileIo.h"
#include "core/Log.h"
#include "media/audio/AmrHintSample.h"
#include "media/audio/AudioFileIo.h"
#include "media/audio/QVXAudioFileAMRTranscode.h"

namespace {

constexpr uint32_t kLinearPcmCoding = 8;
// Stored frames with this coder type are skipped whole by ReadNextSample and never decoded.
constexpr uint32_t kSkippedCoderType = 16;
// Forward jumps of this many ticks or more are a discontinuity, not a gap
// to fill with silence: the AMR reader draws the same line.
constexpr uint32_t kMaxFilledGap = 65535 - 2 * 160;

// Debug dump only; it dereferences pInfo, so the codec's info must already be fetched.
void LogCodecInfo(const UscCodecRecord& codec, uint32_t bytesPerSample)
{
    const UscCodecInfo& info = *codec.uscParams.pInfo;
    QVX_DBG2("uscParams.pInfo.maxbitsize: %d", static_cast<int>(info.maxbitsize));
    QVX_DBG2("uscParams.pInfo.nRates: %d", static_cast<int>(info.nRates));
    for (uint32_t i = 0; i < info.nRates; ++i)
        QVX_DBG2("Rate[%d]: %d", static_cast<int>(i), static_cast<int>(info.rates[i]));
    QVX_DBG2("bytes_per_sample*8: %d", static_cast<int>(bytesPerSample * 8));
    QVX_DBG2("Bits per sample %d for the %s codec", static_cast<int>(info.pcmType.bitsPerSample), codec.codecName);
    QVX_DBG2("Sample frequency: %d", static_cast<int>(info.pcmType.sampleFrequency));
    QVX_DBG2("Law: %d", static_cast<int>(info.params.law));
}

}  // namespace

// Order matters: FindFirstFrame runs while m_amrReady is false, so it reads raw frames without
// decoding. The codecs are loaded only afterwards, and any failure releases the file.
bool QVXAudioFileAMRTranscode::OpenForRead(const char* name)
{
    // Frames are read a few bytes at a time: through a large buffer they
    // cost few reads.
    m_file = QVX_CATCH_BOUNDARY(static_cast<std::FILE*>(nullptr), LogLevel::kDebug, LogLevel::kDebug,
                                [&] { return OpenFileForRead(name, &m_fileSize, &m_fileBuffer); });
    if (m_file == nullptr)
        return false;
    if (!FindFirstFrame()) {
        QVX_DBG2("Trouble reading input file: %s", name);
        ReleaseFile();
        return false;
    }
    if (!SetUpReadCodecs()) {
        ReleaseFile();
        FreeCodecs();
        return false;
    }
    return true;
}

// The transcoding codec is found by the format tag SetTranscoder stored, then loaded with its
// info. The AMR codec is loaded by name, its format is looked up, and it gets encoder parameters
// while the other gets decoder parameters.
bool QVXAudioFileAMRTranscode::SetUpReadCodecs()
{
    if (m_transCoding != kLinearPcmCoding) {
        // ReadNextSample divides by this size and DecodeHeld advances by it, so a missing table
        // row is refused here.
        if (m_transFrameBytes == 0) {
            QVX_ERR("No transcoder set up for audio coding %u", m_transCoding);
            return false;
        }
        if (GetCodecParamsByFormat(m_transCodec, UscQuery::kNameByFormat) != 0) {
            QVX_DBG2("Cannot find format description for transcoder codec.");
            return false;
        }
        QVX_DBG2("Before Load codec name=%s", m_transCodec.codecName);
        if (LoadCodecByName(m_transCodec) != 0) {
            QVX_DBG2("Cannot find %s codec.", m_transCodec.codecName);
            return false;
        }
        if (AllocCodecInfo(m_transCodec.uscParams) != 0 || GetCodecInfo(m_transCodec.uscParams) != 0)
            return false;
        QVX_DBG2("m_transCodec.uscParams.pInfo->params.framesize: %d",
                 static_cast<int>(m_transCodec.uscParams.pInfo->params.framesize));
        LogCodecInfo(m_transCodec, m_bytesPerSample);
    }
    if (LoadCodecByName(m_AMRCodec) != 0) {
        QVX_DBG2("Cannot find %s codec.", m_AMRCodec.codecName);
        return false;
    }
    if (AllocCodecInfo(m_AMRCodec.uscParams) != 0 || GetCodecInfo(m_AMRCodec.uscParams) != 0)
        return false;
    // Set as soon as the AMR info exists; a later failure is undone by OpenForRead's FreeCodecs.
    m_amrReady = true;
    if (GetCodecParamsByFormat(m_AMRCodec, UscQuery::kFormatByName) != 0) {
        QVX_DBG2("Cannot find %s codec format description.", m_AMRCodec.codecName);
        return false;
    }
    SetEncoderParams(m_AMRCodec.uscParams, m_bitRate, m_AMRCodec.vad);
    if (m_transCoding != kLinearPcmCoding) {
        SetDecoderParams(m_transCodec.uscParams, m_transBitRate, m_transCodec.vad);
        if (AllocCodec(m_transCodec.uscParams) != 0) {
            QVX_DBG2("Failed to allocate transcoded");
            return false;
        }
        if (InitCodec(m_transCodec.uscParams) != 0)
            return false;
    }
    return AllocCodec(m_AMRCodec.uscParams) == 0 && InitCodec(m_AMRCodec.uscParams) == 0;
}

// Coding and sample rate come from the file's codec header and replace what SetTranscoder chose. A
// throw anywhere makes the result false.
bool QVXAudioFileAMRTranscode::FindFirstFrame()
{
    return QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        ReadHeaders(nullptr);
        m_transCoding = m_audHeaders.codecHeader.Coding;
        m_sampleRate = AudioRateCodeToHz(m_audHeaders.codecHeader.SampleRate);
        if (m_sampleRate == 0)
            QVX_THROW("Unknown sample rate code %u", m_audHeaders.codecHeader.SampleRate);
        // Linear PCM gets a frame size from the clock. Example: 8000 Hz, 20 ms and 2 bytes per
        // sample give 8 × 20 × 2 = 320 bytes.
        if (m_transCoding == kLinearPcmCoding && m_transFrameBytes == 0)
            m_transFrameBytes = (m_sampleRate / 1000) * m_frameDurationMs * m_bytesPerSample;
        // Rewind seeks back to this offset, just past the headers.
        m_firstFrameOffset = TellOffset32(m_file);
        m_framesRead = 0;
        uint32_t firstTime = 0;
        // A file without frames has no first time stamp to read.
        if (m_propHeader.nFrames != 0) {
            uint32_t size = 0;
            // With codecs not yet loaded, this reads the first stored frame raw, skipping any of
            // coder type 16, just to learn its time stamp.
            if (!GetNextAudioFrame(nullptr, &size, nullptr, nullptr))
                QVX_THROW("Unable to retrieve first audio frame");
            QVX_DBG2("Got next audio");
            firstTime = m_frmHdrs.frameHeader.TimeStamp;
        }
        m_firstaudioTime = firstTime;
        m_expectedTime = firstTime;
        m_readMode = 1;
        QVX_DBG2(" m_firstaudioTime: %d", static_cast<int>(m_firstaudioTime));
        m_sampleBytesLeft = 0;
        m_sampleOffset = 0;
        // The frame read above is read again: every stored frame counts.
        m_framesRead = 0;
        m_storedFramesRead = 0;
        QVX_DBG2("Seeking to first frame");
        if (fseeko(m_file, static_cast<off_t>(m_firstFrameOffset), SEEK_SET) != 0)
            QVX_THROW("fseek failed");
        return true;
    });
}

// Records where the header starts and refuses to read once nFrames headers have been taken. Each
// header read counts in m_framesRead, and its coder type becomes m_CoderType.
bool QVXAudioFileAMRTranscode::ReadSampleHeader()
{
    return QVX_CATCH_BOUNDARY(false, LogLevel::kDebug, LogLevel::kDebug, [&] {
        m_headerPos = static_cast<int32_t>(TellOffset32(m_file));
        QVX_DBG2("ReadSampleHeader::Reading header at : %d", static_cast<int>(m_headerPos));
        if (m_headerPos < 0 || m_framesRead >= m_propHeader.nFrames)
            return false;
        ReadFrameHeader(nullptr);
        ++m_framesRead;
        m_CoderType = m_frmHdrs.frameHeader.CoderType;
        return true;
    });
}

// Adds one decoded codec frame of zero PCM and advances the expected time by one codec frame.
// Example: G.729A at 8000 Hz and 10 ms moves it by 80 ticks.
void QVXAudioFileAMRTranscode::AppendSilence()
{
    const uint32_t bytes = m_transCodec.uscParams.pInfo ? m_transCodec.uscParams.pInfo->params.framesize : 0;
    // The encoder loop drains the buffer below one codec frame first; the
    // buffer's own size bounds the write all the same.
    const uint32_t room = m_curLineBufSz < kLinearBufferSize ? kLinearBufferSize - m_curLineBufSz : 0;
    const uint32_t n = std::min(bytes, room);
    std::memset(m_linearBuffer + m_curLineBufSz, 0, n);
    m_curLineBufSz += n;
    m_expectedTime += TicksPerTransFrame();
}

// Mode 1 reads the next stored frame. Mode 2 holds a frame already read in m_sampleBuffer and adds
// silence on each call until the expected time reaches its time stamp.
bool QVXAudioFileAMRTranscode::ReadNextSample(bool wantData)
{
    const uint32_t headerSize = AudioFrameHeaderSize(m_version);
    if (m_readMode == 1) {
        QVX_DBG2("Reading sample normally");
        if (!ReadSampleHeader())
            return false;
        // A stored size below the frame header would wrap what follows.
        if (m_frmHdrs.frameHeader.Size < headerSize)
            return false;
        // Each skipped frame's payload is seeked over and counted as a stored frame read, so a run
        // of them is passed in one call.
        while (m_CoderType == kSkippedCoderType) {
            const uint32_t skip = m_frmHdrs.frameHeader.Size - headerSize;
            if (skip != 0 && fseeko(m_file, static_cast<off_t>(skip), SEEK_CUR) != 0)
                return false;
            ++m_storedFramesRead;
            if (!ReadSampleHeader() || m_frmHdrs.frameHeader.Size < headerSize)
                return false;
        }
        const uint32_t len = m_frmHdrs.frameHeader.Size - headerSize;
        QVX_DBG2("ReadNextSample inputlen: %d", static_cast<int>(len));
        m_sampleBytesLeft = 0;
        m_sampleOffset = 0;
        // The payload must fit m_sampleBuffer.
        if (len > kSampleBufferSize) {
            QVX_ERR("Corrupt sample - buffer size of %d found", static_cast<int>(len));
            return false;
        }
        const size_t got = len == 0 ? 0 : std::fread(m_sampleBuffer, 1, len, m_file);
        QVX_DBG2("ReadNextSample read %d bytes", static_cast<int>(got));
        if (got != len) {
            QVX_ERR("ERR: File read error. Expected to read (%d) but got: (%d)", static_cast<int>(len),
                    static_cast<int>(got));
            return false;
        }
        m_sampleBytesLeft = static_cast<int32_t>(len);
        // Before the codecs are loaded, as in FindFirstFrame, only the raw bytes are wanted.
        if (!m_amrReady)
            return true;
        // Linear PCM gets no gap filling from time stamps.
        if (m_transCoding == kLinearPcmCoding)
            return DecodeHeld(wantData);
        const uint32_t timeStamp = m_frmHdrs.frameHeader.TimeStamp;
        // Only a stamp later than expected but less than kMaxFilledGap ahead is filled. Example:
        // expected 1000, stamp 1160, 80 ticks per frame; this call adds silence up to 1080 and
        // mode 2 adds the rest.
        if (TicksPerTransFrame() > 0 && timeStamp > m_expectedTime && timeStamp - m_expectedTime < kMaxFilledGap) {
            m_readMode = 2;
            AppendSilence();
            QVX_DBG2("ReadNextSample switch to future mode until %u - next expected: %u", timeStamp, m_expectedTime);
            return true;
        }
        // The next frame is due one codec frame per whole frame held. Example: a 20-byte G.729A
        // payload holds 2 frames, due 160 ticks after its stamp.
        m_expectedTime = timeStamp + TicksPerTransFrame() * (len / m_transFrameBytes);
        QVX_DBG2("ReadNextSample next EXPECTED timestamp should be: %u", m_expectedTime);
        return DecodeHeld(wantData);
    }
    // Mode 2: m_sampleBytesLeft still holds the length of the frame read earlier, so its bytes are
    // decoded once its time comes.
    QVX_DBG2("ReadNextSample:FutureHoldoff expected: %u ", m_expectedTime);
    const uint32_t timeStamp = m_frmHdrs.frameHeader.TimeStamp;
    if (m_expectedTime < timeStamp) {
        QVX_DBG2(" still waiting");
        AppendSilence();
        return true;
    }
    QVX_DBG2(" packet in buffer within expected: %u ", m_expectedTime);
    m_expectedTime = timeStamp + TicksPerTransFrame() * (static_cast<uint32_t>(m_sampleBytesLeft) / m_transFrameBytes);
    QVX_DBG2("ReadNextSample next EXPECTED timestamp  should be: %u", m_expectedTime);
    m_readMode = 1;
    return DecodeHeld(wantData);
}

// Moves held stored bytes into the linear buffer. When wantData is false, sizes and offsets
// advance as though each codec frame gave pcmFrame bytes, and nothing is copied or decoded.
bool QVXAudioFileAMRTranscode::DecodeHeld(bool wantData)
{
    auto left = static_cast<uint32_t>(m_sampleBytesLeft);
    if (m_transCoding == kLinearPcmCoding) {
        // Linear PCM is copied in whatever amount fits; the rest waits.
        const uint32_t n = std::min(left, kLinearBufferSize - m_curLineBufSz);
        if (wantData)
            std::memcpy(m_linearBuffer + m_curLineBufSz, m_sampleBuffer + m_sampleOffset, n);
        m_curLineBufSz += n;
        m_sampleOffset += n;
        m_sampleBytesLeft = static_cast<int32_t>(left - n);
        // A stored frame counts as read only once all its bytes are taken.
        if (left == n)
            ++m_storedFramesRead;
        return true;
    }
    const uint32_t pcmFrame = m_transCodec.uscParams.pInfo->params.framesize;
    // Decode only what the linear buffer has room for; the rest of the stored
    // frame waits for the next call.
    while (left >= m_transFrameBytes) {
        if (m_curLineBufSz + pcmFrame > kLinearBufferSize)
            break;
        left -= m_transFrameBytes;
        if (wantData) {
            QVX_DBG2("DECODE: %d bytes", static_cast<int>(m_transFrameBytes));
            UscBitstream bits{m_sampleBuffer + m_sampleOffset, static_cast<int32_t>(m_transFrameBytes),
                              static_cast<int32_t>(m_codecFrameType), m_transBitRate, 0};
            UscPcmStream pcm{m_linearBuffer + m_curLineBufSz, 0, {}, 0, kLinearBufferSize - m_curLineBufSz};
            if (DecodeFrame(m_transCodec.uscParams, bits, pcm) < 0) {
                m_sampleBytesLeft = 0;
                return false;
            }
            QVX_DBG2("DECODE: produced %d PCM bytes", static_cast<int>(pcm.nbytes));
            m_curLineBufSz += static_cast<uint32_t>(pcm.nbytes);
        } else {
            m_curLineBufSz += pcmFrame;
        }
        m_sampleOffset += m_transFrameBytes;
    }
    m_sampleBytesLeft = static_cast<int32_t>(left);
    // Full codec frames still held wait for room in a later call.
    if (left >= m_transFrameBytes)
        return true;
    // The stored frame is used up. A remainder shorter than a codec frame is
    // voice activity detection's in G.729A and G.723.1, damage in any other.
    m_sampleBytesLeft = 0;
    if (left != 0) {
        // This is the frame header's coder type; 5 and 0 are what the table stores for G.729A and
        // G.723.1.
        if (m_CoderType != 5 && m_CoderType != 0) {
            QVX_ERR("ERROR: Not enough bytes left in sample to decode");
            return false;
        }
        QVX_DBG2("ReadNextSample: VAD");
    }
    ++m_storedFramesRead;
    return true;
}

// A writer gets true with nothing filled. Without codecs one stored frame is read raw. Otherwise
// 320 bytes of PCM, 160 samples of 16 bits at 8000 Hz, are gathered by draining held bytes,
// reading frames or adding silence. They are then encoded as one AMR frame with its hint sample.
bool QVXAudioFileAMRTranscode::GetNextAudioFrame(uint8_t** data, uint32_t* size, uint8_t* pcm, uint32_t* pcmSize)
{
    if (m_writeMode)
        return true;
    const bool wantData = data != nullptr || pcm != nullptr;
    if (!m_amrReady)
        return ReadNextSample(wantData);
    // In mode 2, ReadNextSample must run even with bytes held, so that silence comes before the
    // held frame.
    while (m_curLineBufSz < kAmrPcmBytes) {
        const bool held = m_readMode == 1 && m_sampleBytesLeft > 0;
        if (!(held ? DecodeHeld(wantData) : ReadNextSample(wantData)))
            return false;
    }
    if (data) {
        uint32_t consumed = 0, produced = 0;
        if (ProcessOneFrame(m_AMRCodec.uscParams, m_linearBuffer, kAmrPcmBytes, m_amrOut, sizeof m_amrOut, &consumed,
                            &produced) != 0)
            return false;
        QVX_DBG2("ENCODE: AMR produced %d  bytes", static_cast<int>(produced));
        *data = m_amrOut;
        if (size)
            *size = produced;
        // The hint sample is numbered by frames handed out, starting at 1.
        BuildAmrHintSample(m_hintSample, kAmrNoModeRequest, m_amrOut, produced,
                           static_cast<uint16_t>(m_frameCount + 1), m_frameCount + 1);
    }
    if (pcm) {
        // A PCM buffer that is too small is only logged; the PCM is still consumed below.
        if (pcmSize && *pcmSize >= kAmrPcmBytes) {
            std::memcpy(pcm, m_linearBuffer, kAmrPcmBytes);
            *pcmSize = kAmrPcmBytes;
        } else {
            QVX_ERR("ERROR: Linear buffer was size: %d needed: %d", static_cast<int>(pcmSize ? *pcmSize : 0),
                    static_cast<int>(kAmrPcmBytes));
        }
    }
    // The 320 bytes are dropped whatever was asked for, so a call with no outputs skips 20 ms.
    m_curLineBufSz -= kAmrPcmBytes;
    if (m_curLineBufSz > 0) {
        std::memmove(m_linearBuffer, m_linearBuffer + kAmrPcmBytes, m_curLineBufSz);
        QVX_DBG2("ENCODE: Shifted %d unused bytes", static_cast<int>(m_curLineBufSz));
    }
    // GetCurrentFrameTime derives the clock from this count, 160 ticks per frame at 8000 Hz.
    ++m_frameCount;
    QVX_DBG2("AMR FRAMENUM: %d", static_cast<int>(m_frameCount));
    return true;
}
