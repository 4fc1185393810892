/*
 * Prepares the transcoding audio file for use and tears it down. SetTranscoder maps a coder type
 * to the file codec's format tag, bit rate, coding and frame geometry through a fixed table.
 * InitializeCodec records the mode, the AMR bit rate and the VAD flag. Open then dispatches on
 * that mode, and a coded file needs the frame sizes SetTranscoder stored. Rewind returns a reader
 * to its first frame. Close flushes a writer, rewrites its headers with the final frame count and
 * frees both codecs.
 */
#include "media/audio/QVXAudioFileAMRTranscode.h"

#include <cstdio>

#include "core/FileIo.h"
#include "core/Log.h"

namespace {

constexpr uint32_t kLinearPcmCoding = 8;

// One row per coder type; the fields are copied one for one into the members SetTranscoder sets,
// storedCoderType into m_CoderType.
struct TranscoderRow {
    uint32_t coderType;
    uint32_t tag, vadTag;  // 0: refused with VAD
    uint32_t bitRate, coding, durationMs, frameBytes, blockBytes, framesPerBlock, codecFrameType, storedCoderType;
};

// Coder type 16 (linear PCM) changes only the coding; it is handled apart.
constexpr TranscoderRow kTranscoders[] = {
    {10, 0x7230, 0x7231, 5300, 34, 30, 20, 20, 1, 0, 0},   // G.723.1 5.3 kbit/s
    {11, 0x7230, 0x7231, 6300, 35, 30, 24, 24, 1, 0, 0},   // G.723.1 6.3 kbit/s
    {12, 0x7260, 0x7260, 32000, 4, 10, 40, 80, 2, 0, 9},   // G.726 32 kbit/s
    {13, 0x729C, 0x729D, 8000, 12, 10, 10, 20, 2, 3, 5},   // G.729A
    {14, 0x729F, 0x72A0, 64000, 3, 10, 80, 160, 2, 3, 3},  // G.711 A-law
    {15, 0x72A1, 0x72A2, 64000, 7, 10, 80, 160, 2, 3, 2},  // G.711 mu-law
    {17, 0x729E, 0, 64000, 42, 10, 80, 80, 1, 0, 19},      // G.722 64 kbit/s
};

}  // namespace

QVXAudioFileAMRTranscode::~QVXAudioFileAMRTranscode()
{
    QVX_DBG2("COUNTED AMR FRAMES: %d", static_cast<int>(m_frameCount));
}

// Always succeeds; VAD applies to both codecs, and emptying the linear buffer drops any PCM held
// from earlier use.
bool QVXAudioFileAMRTranscode::InitializeCodec(bool writeMode, uint32_t bitRate, bool vad, const char* codecName)
{
    m_writeMode = writeMode;
    m_bitRate = bitRate;
    SetCodecName(m_AMRCodec, codecName);
    m_AMRCodec.vad = vad ? 1 : 0;
    m_transCodec.vad = vad ? 1 : 0;
    m_curLineBufSz = 0;
    return true;
}

// Example: coder type 13 without VAD gives format tag 0x729C, 10 ms frames of 10 bytes and stored
// coder type 5, while 17 with VAD is refused. Type 16 sets only the coding and leaves every other
// field as it was. Unknown types return false.
bool QVXAudioFileAMRTranscode::SetTranscoder(uint32_t coderType, uint32_t)
{
    QVX_DBG2("===> SetTranscoder");
    const bool vad = m_transCodec.vad != 0;
    if (coderType == 16) {
        if (vad)
            return false;
        m_transCoding = kLinearPcmCoding;
        QVX_DBG2("--->>> m_CoderType = %d", static_cast<int>(m_CoderType));
        return true;
    }
    for (const TranscoderRow& row : kTranscoders) {
        if (row.coderType != coderType)
            continue;
        const uint32_t tag = vad ? row.vadTag : row.tag;
        if (tag == 0)
            return false;
        m_transCodec.formatTag = tag;
        m_transBitRate = row.bitRate;
        m_transCoding = row.coding;
        m_frameDurationMs = row.durationMs;
        m_transFrameBytes = row.frameBytes;
        m_blockBytes = row.blockBytes;
        m_framesPerBlock = row.framesPerBlock;
        m_codecFrameType = row.codecFrameType;
        m_CoderType = row.storedCoderType;
        // Only the G.722 row changes the clock; every other row keeps the current m_sampleRate.
        if (coderType == 17)
            m_sampleRate = 16000;
        QVX_DBG2("--->>> m_CoderType = %d", static_cast<int>(m_CoderType));
        return true;
    }
    return false;
}

bool QVXAudioFileAMRTranscode::Open(const char* name)
{
    if (name == nullptr)
        return false;
    m_fileName = name;
    return m_writeMode ? OpenForWrite(name) : OpenForRead(name);
}

bool QVXAudioFileAMRTranscode::Rewind()
{
    // A writer has no frames to go back to; seeking would overwrite its headers.
    if (m_writeMode || m_file == nullptr)
        return false;
    QVX_DBG("Rewinding audio file to file position: %d", static_cast<int>(m_firstFrameOffset));
    if (fseeko(m_file, static_cast<off_t>(m_firstFrameOffset), SEEK_SET) != 0)
        return false;
    // Leaves the same read state FindFirstFrame leaves, so the next GetNextAudioFrame starts again
    // from the first stored frame in normal mode.
    m_expectedTime = m_firstaudioTime;
    m_curLineBufSz = 0;
    m_sampleBytesLeft = 0;
    m_sampleOffset = 0;
    m_frameCount = 0;
    m_framesRead = 0;
    m_storedFramesRead = 0;
    m_readMode = 1;
    return true;
}

uint32_t QVXAudioFileAMRTranscode::ScanFrames() { return CountFramesByReading(); }

// With linear PCM no transcoding codec is loaded, so only the AMR codec is freed.
void QVXAudioFileAMRTranscode::FreeCodecs()
{
    FreeCodec(m_AMRCodec.uscParams);
    if (m_transCoding != kLinearPcmCoding)
        FreeCodec(m_transCodec.uscParams);
    m_amrReady = false;
}

bool QVXAudioFileAMRTranscode::Close()
{
    // Closing a file that is not open counts as success.
    if (m_file == nullptr)
        return true;
    const bool ok = QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        if (m_writeMode) {
            QVX_DBG("Leftover buffer processing...");
            // The empty call writes out the last buffered frame, as the log and error text say,
            // before the headers are rewritten.
            if (!PutNextAudioFrame(nullptr, 0, 0, 0, 0))
                QVX_THROW("Unable to write the last audio frame");
            // Rewriting from offset 0 replaces the header written at open with one holding the
            // final frame count; only version 9 and later files carry an index table.
            SeekFile(m_file, 0);
            m_propHeader.nFrames = m_frameCount;
            WriteOwnPropHeader();
            if (m_version >= 9)
                WriteOwnIndexTable();
        }
        return true;
    });
    // The file is closed and the codecs freed even when the flush failed; either failure makes the
    // result false.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    FreeCodecs();
    return ok && closed;
}
