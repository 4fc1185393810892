#pragma once

#include <cstdint>

#include "media/video/QVXVideoFile.h"
#include "media/video/RtpHeaderTemplate.h"

// The 3GP sample being packetised by an MPEG-4 or H.264 file.
struct VideoSampleInProgress {
    uint32_t isIFrame = 0;   // MPEG-4: the DCI is to be put in front of this sample
    uint32_t totalSize = 0;  // bytes to packetise, DCI included
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    double time = 0.0;  // seconds

    // The next 3GP sample to store, not yet an I-frame and without the DCI;
    // one that claims bytes without data is refused.
    void Take(const uint8_t* sampleData, uint32_t sampleSize, double seconds)
    {
        if (!sampleData && sampleSize > 0)
            QVX_THROW("No sample data supplied");
        time = seconds;
        data = sampleData;
        size = sampleSize;
        isIFrame = 0;
        totalSize = sampleSize;
    }
};

// MPEG-4 visual (codec name "mp4v"): 3GP samples become RTP packets of payload
// type 102 without a payload header, cut at 1400 bytes; I-frames carry the
// decoder configuration in band.
class QVXVideoFileMPEG4 : public QVXVideoFile {
public:
    ~QVXVideoFileMPEG4() override = default;

    [[nodiscard]] bool Initialize(bool writeMode, VideoParams* params) override;
    [[nodiscard]] bool PutNextVideoFrame(const uint8_t* data, uint32_t size, double time, uint32_t,
                                         uint32_t) override;
    void SetupCodecHeaders() override;
    bool IsIFrame(const VideoPacketRecord* packet) override;

    VideoSampleInProgress m_sample;
    RtpHeaderTemplate m_rtpTemplate;

private:
    void HandleMPEG4Dci(bool iframe);
    uint32_t PacketizeMPEG4Sample(bool iframe);
};
