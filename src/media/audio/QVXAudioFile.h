#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "media/QVXFile.h"
#include "media/audio/AudioRecords.h"

// The proprietary audio file: headers, frames and the index of every fourth
// frame. Used as it is for dumps and version conversion; the codec classes
// override the frame-level operations.
class QVXAudioFile : public QVXFile {
public:
    QVXAudioFile();
    ~QVXAudioFile() override = default;

    uint32_t ScanFrames() override;
    uint32_t ReadHeaders(std::FILE* dumpOut) override;
    void WriteHeaders() override;
    void WriteOwnIndexTable() override;
    void WriteFileHeaders(std::FILE* dest, uint32_t version) override;
    void WriteFrames(std::FILE* dest, uint32_t version) override;
    void ClearIndex() override;
    void AddIndexEntry(uint32_t offset, uint32_t timestamp, uint32_t number) override;
    void WriteIndexInfo(std::FILE* dest, uint32_t tableOffset) override;

    [[nodiscard]] virtual bool InitializeCodec(bool writeMode, uint32_t bitRate, bool vad, const char* codecName);
    void WriteIndexTable(std::FILE* dest, uint32_t version) override;
    // Hands out the next frame (data, size) and, when pcm is given, its PCM;
    // *pcmSize holds pcm's capacity on entry. False at the end or on failure.
    [[nodiscard]] virtual bool GetNextAudioFrame(uint8_t** data, uint32_t* size, uint8_t* pcm, uint32_t* pcmSize);
    // The scan of the classes that deliver frames one by one: reads every
    // frame as a reader would, then rewinds, and returns the frames handed
    // out. 0 for a file being written.
    uint32_t CountFramesByReading();
    // The stored frames a scan read whole against those the header reports:
    // an error line when there are fewer, a debug line otherwise.
    void ReportFrameCount(uint32_t storedFrames) const;
    // Stores one AMR frame (table-of-contents byte first); frame_time in seconds.
    [[nodiscard]] virtual bool PutNextAudioFrame(uint8_t* pFrameStart, uint32_t nCurrentFrameLen, double frame_time,
                                                 uint32_t ftype, uint32_t unFlags);
    virtual uint32_t GetCurrentFrameTime() { return 0; }
    virtual void SetFrameDuration(uint32_t) {}
    virtual uint32_t GetFrameDuration() { return 0; }
    virtual uint32_t GetPcmBytes() { return 0; }
    virtual uint32_t GetMediaLength();
    virtual void SetMediaLengthMs(uint32_t ms) { m_audHeaders.fileInfo.MediaLengthMs = ms; }
    virtual uint32_t GetClockFrequency() { return 0; }
    virtual uint32_t GetSamplesPerFrame() { return 0; }
    [[nodiscard]] virtual bool SetTranscoder(uint32_t coderType, uint32_t ignored);
    virtual uint32_t ReadFrameHeader(std::FILE* dumpOut);
    // With wantPayload the payload is held in m_payload until the next call.
    virtual uint32_t ReadFrame(std::FILE* dumpOut, bool wantPayload);
    virtual void WriteFrameHeader();
    void UpdateFileInfo(std::FILE* dest, uint32_t version) override;
    virtual void ReadAllFrameHeaders();

    // Appends the stored index table to m_index (without clearing it first)
    // and leaves the file after the table; the caller rewinds.
    const std::vector<AUD_Indx>& LoadIndexTable();

    AudioHeaderRecord m_audHeaders;
    AudioFrameHeaderRecord m_frmHdrs;
    std::vector<AUD_Indx> m_index;
    std::unique_ptr<uint8_t[]> m_payload;
    bool m_wideband = false;
    uint32_t m_coding = 0;
    // Where the stored frames end: the file's end, or from version 9 the
    // index table's start. Set by ReadHeaders.
    uint32_t m_framesEnd = 0;
    // Stored frames read whole since the last rewind, by the readers that
    // deliver frames one by one: repeats and re-cut frames are not stored
    // frames, and one passed over on purpose was read all the same.
    uint32_t m_storedFramesRead = 0;
};
