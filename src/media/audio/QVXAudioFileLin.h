#pragma once

#include <cstdint>
#include <memory>

#include "media/audio/QVXAudioFile.h"
#include "speech/UscCodec.h"

// A headerless file of linear PCM (8000 Hz, 16-bit, mono) seen as AMR-NB
// frames: reading encodes 20 ms of PCM per frame, writing decodes each frame.
class QVXAudioFileLin : public QVXAudioFile {
public:
    static constexpr uint32_t kAmrBufferSize = 50;
    static constexpr uint32_t kPcmBufferSize = 640;
    static constexpr uint32_t kMaxFrameSize = 2960;

    QVXAudioFileLin();

    [[nodiscard]] bool Open(const char* name) override;
    [[nodiscard]] bool Close() override;
    [[nodiscard]] bool Rewind() override;
    uint32_t ScanFrames() override;
    [[nodiscard]] bool InitializeCodec(bool writeMode, uint32_t bitRate, bool vad, const char* codecName) override;
    [[nodiscard]] bool GetNextAudioFrame(uint8_t** data, uint32_t* size, uint8_t* pcm, uint32_t* pcmSize) override;
    [[nodiscard]] bool PutNextAudioFrame(uint8_t* pFrameStart, uint32_t nCurrentFrameLen, double frame_time,
                                         uint32_t ftype, uint32_t unFlags) override;
    uint32_t GetCurrentFrameTime() override { return m_sampleRate * m_frameDurationMs / 1000 * m_linFrames; }
    void SetFrameDuration(uint32_t ms) override { m_frameDurationMs = ms; }
    uint32_t GetFrameDuration() override { return m_frameDurationMs; }
    uint32_t GetPcmBytes() override { return m_sampleRate * m_frameDurationMs / 1000 * m_bytesPerSample; }
    uint32_t GetMediaLength() override { return ScanFrames() * (m_sampleRate * m_frameDurationMs / 1000); }
    uint32_t GetClockFrequency() override { return m_sampleRate; }
    uint32_t GetSamplesPerFrame() override { return GetClockFrequency() * GetFrameDuration() / 1000; }

    uint32_t m_bitRate = 12200;
    uint32_t m_frameDurationMs = 20;
    uint32_t m_bytesPerSample = 2;
    std::unique_ptr<uint8_t[]> m_amrBuffer;
    std::unique_ptr<uint8_t[]> m_pcmBuffer;
    uint32_t m_sampleRate = 8000;
    UscCodecRecord m_codec;
    uint32_t m_linFrames = 0;

private:
    [[nodiscard]] bool SetUpCodec();
    void CloseFile();
};
