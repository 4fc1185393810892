#pragma once

#include <cstdint>

#include "media/audio/QVXAudioFile.h"
#include "speech/UscCodec.h"

// A proprietary audio file of another speech codec (G.711, G.723.1, G.726,
// G.729A, G.722) or of linear PCM, seen as a stream of 20 ms AMR-NB frames:
// reading decodes the stored frames and encodes the PCM as AMR-NB, writing
// decodes AMR-NB frames and encodes the PCM with the file's codec. Gaps in the
// stored time stamps are filled with silence. Each AMR frame handed out gets
// its RTP hint sample, as an AMR file's frames do.
class QVXAudioFileAMRTranscode : public QVXAudioFile {
public:
    static constexpr uint32_t kSampleBufferSize = 1024;
    static constexpr uint32_t kLinearBufferSize = 2024;
    static constexpr uint32_t kWriterPcmSize = 2032;
    static constexpr uint32_t kMaxFrameSize = 2960;
    static constexpr uint32_t kAmrPcmBytes = 320;

    QVXAudioFileAMRTranscode() = default;
    ~QVXAudioFileAMRTranscode() override;

    [[nodiscard]] bool Open(const char* name) override;
    [[nodiscard]] bool Close() override;
    [[nodiscard]] bool Rewind() override;
    uint32_t ScanFrames() override;
    [[nodiscard]] bool InitializeCodec(bool writeMode, uint32_t bitRate, bool vad, const char* codecName) override;
    [[nodiscard]] bool GetNextAudioFrame(uint8_t** data, uint32_t* size, uint8_t* pcm, uint32_t* pcmSize) override;
    [[nodiscard]] bool PutNextAudioFrame(uint8_t* pFrameStart, uint32_t nCurrentFrameLen, double frame_time,
                                         uint32_t ftype, uint32_t unFlags) override;
    uint32_t GetCurrentFrameTime() override { return (m_sampleRate * 20 / 1000) * m_frameCount; }
    void SetFrameDuration(uint32_t ms) override { m_frameDurationMs = ms; }
    uint32_t GetFrameDuration() override { return m_frameDurationMs; }
    uint32_t GetPcmBytes() override { return m_audHeaders.codecHeader.BitsPerSample / 8; }
    uint32_t GetMediaLength() override { return m_frmHdrs.frameHeader.TimeStamp - m_firstaudioTime; }
    uint32_t GetClockFrequency() override { return m_sampleRate; }
    uint32_t GetSamplesPerFrame() override { return m_writeMode ? 0 : m_sampleRate * 20 / 1000; }
    [[nodiscard]] bool SetTranscoder(uint32_t coderType, uint32_t ignored) override;

    // The file's own opening steps, by name; the base's operations of the
    // same names stay callable beside them.
    using QVXFile::OpenForRead;
    using QVXFile::OpenForWrite;
    [[nodiscard]] bool OpenForRead(const char* name);
    [[nodiscard]] bool OpenForWrite(const char* name);
    [[nodiscard]] bool FindFirstFrame();
    [[nodiscard]] bool ReadSampleHeader();
    [[nodiscard]] bool ReadNextSample(bool wantData);
    [[nodiscard]] bool PrepareFrameHeader(uint32_t storedBytes);

    uint32_t m_bitRate = 12200;
    uint32_t m_transBitRate = 0;
    bool m_amrReady = false;
    uint32_t m_codecFrameType = 0;
    uint32_t m_transCoding = 0;
    uint32_t m_sampleRate = 8000;
    uint32_t m_frameDurationMs = 20;
    uint32_t m_bytesPerSample = 2;
    uint8_t m_sampleBuffer[kSampleBufferSize] = {};
    uint8_t m_linearBuffer[kLinearBufferSize] = {};
    UscCodecRecord m_AMRCodec;
    UscCodecRecord m_transCodec;
    uint32_t m_curLineBufSz = 0;
    int32_t m_sampleBytesLeft = 0;
    uint32_t m_transFrameBytes = 0;
    uint32_t m_blockBytes = 0;
    uint32_t m_framesPerBlock = 0;
    uint32_t m_expectedTime = 0;
    uint32_t m_readMode = 1;
    uint32_t m_firstaudioTime = 0;
    uint32_t m_sequence = 0;
    int32_t m_headerPos = 0;
    uint32_t m_CoderType = 0;

    // Writer state.
    uint32_t m_blockCounter = 0;
    uint8_t m_outBuffer[kSampleBufferSize] = {};
    uint32_t m_bytesOut = 0;
    uint8_t m_writePcm[kWriterPcmSize] = {};
    uint32_t m_writeLineBufSz = 0;

private:
    uint32_t m_sampleOffset = 0;  // next byte of m_sampleBuffer to decode
    uint8_t m_amrOut[64] = {};    // the AMR frame handed out

    [[nodiscard]] bool DecodeHeld(bool wantData);
    [[nodiscard]] bool SetUpReadCodecs();
    [[nodiscard]] bool SetUpWriteCodecs();
    [[nodiscard]] bool EncodeHeldPcm(bool flush);
    void AppendSilence();
    uint32_t TicksPerTransFrame() const { return (m_sampleRate / 1000) * m_frameDurationMs; }
    void FreeCodecs();
};
