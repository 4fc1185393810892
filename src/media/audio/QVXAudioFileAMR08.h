#pragma once

#include <cstdint>
#include <memory>

#include "media/audio/QVXAudioFile.h"
#include "speech/UscCodec.h"

// One stored AMR frame held back by the reader.
struct SavedAmrFrame {
    static constexpr uint32_t kDataSize = 100;
    AUD_AudFrame_Native header;
    uint8_t cmr = 0;
    uint8_t data[kDataSize] = {};
    uint32_t length = 0;  // bytes of data in use
};

// AMR-NB (8000 Hz) and AMR-WB (16000 Hz) frames stored as they come: each
// payload is the CMR byte, the table-of-contents byte and the speech bits.
// The reader fills time-stamp gaps by repeating the previous frame and builds
// one RTP hint packet (payload type 97) per frame handed out.
class QVXAudioFileAMR08 : public QVXAudioFile {
public:
    static constexpr uint32_t kMaxFrameSize = 2960;
    static constexpr uint32_t kReadBufferSize = 640;

    explicit QVXAudioFileAMR08(uint32_t sampleRate);

    [[nodiscard]] bool Open(const char* name) override;
    [[nodiscard]] bool Close() override;
    [[nodiscard]] bool Rewind() override;
    uint32_t ScanFrames() override;
    void OpenForWrite() override;
    void OpenForRead() override;
    [[nodiscard]] bool InitializeCodec(bool writeMode, uint32_t bitRate, bool vad, const char* codecName) override;
    [[nodiscard]] bool GetNextAudioFrame(uint8_t** data, uint32_t* size, uint8_t* pcm, uint32_t* pcmSize) override;
    [[nodiscard]] bool PutNextAudioFrame(uint8_t* pFrameStart, uint32_t nCurrentFrameLen, double frame_time,
                                         uint32_t ftype, uint32_t unFlags) override;
    uint32_t GetCurrentFrameTime() override { return m_current.header.TimeStamp; }
    void SetFrameDuration(uint32_t ms) override;
    uint32_t GetFrameDuration() override { return m_frameDurationMs; }
    uint32_t GetMediaLength() override { return GetCurrentFrameTime() - m_firstTime; }
    uint32_t GetClockFrequency() override { return m_sampleRate; }

    [[nodiscard]] bool PrepareFrameHeader(double startTime, uint32_t payloadLength, uint32_t flags);
    [[nodiscard]] bool ReadSampleHeader();
    [[nodiscard]] bool ReadNextSample();
    [[nodiscard]] static bool LoadAmrDecoderCodec(UscCodecRecord& codec);
    static uint32_t AmrBitRateToCoding(uint32_t bitRate, uint32_t amrType);
    static uint8_t AmrBitRateToCmr(uint32_t bitRate, uint32_t amrType);

    uint32_t m_bitRate;
    uint32_t m_frameDurationMs = 20;
    std::unique_ptr<uint8_t[]> m_frameBuffer;
    std::unique_ptr<uint8_t[]> m_payloadBuffer;
    uint32_t m_sampleRate;  // Hz; after OpenForRead the rate the header names
    uint32_t m_samplesPerFrame;
    UscCodecRecord m_codec;
    uint32_t m_amrType;
    uint32_t m_sequence = 0;
    uint32_t m_sampleNumber = 0;
    uint8_t m_cmr = 240;
    int32_t m_headerPos = 0;
    uint32_t m_firstTime = 0;
    SavedAmrFrame m_pending;
    SavedAmrFrame m_current;
    uint32_t m_gapState = 0;

private:
    uint32_t m_readLength = 0;  // frame bytes in m_payloadBuffer (payload without the CMR byte)

    void Deliver(const SavedAmrFrame& frame, uint8_t** data, uint32_t* size);
    void TakeReadFrame(SavedAmrFrame& frame);
    void BuildHintSample(const SavedAmrFrame& frame, uint32_t size);
};
