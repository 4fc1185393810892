#include "media/video/QVXVideoFileMPEG4.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "media/video/Mpeg4Payload.h"
#include "media/video/VideoCodecHeaders.h"
#include "media/video/VideoFrameWriter.h"
#include "media/video/VideoLayout.h"
#include "media/video/VideoParams.h"

bool QVXVideoFileMPEG4::Initialize(bool writeMode, VideoParams* params)
{
    const bool ok = QVXVideoFile::Initialize(writeMode, params);
    if (ok)
        InitRtpHeaderTemplateMPEG4(m_rtpTemplate);
    return ok;
}

void QVXVideoFileMPEG4::SetupCodecHeaders()
{
    QVX_DBG("Setting up MPEG4 headers");
    SetCodecInfoAndPictureSize(*this, "mp4v", VID_Header_MPEG4CodecConfig::kSize);
    VID_Header_MPEG4CodecConfig& config = m_vidHeaders.MPEG4CodecConfig;
    config.dciSize = CopyDecoderConfig(config.dciBuffer, m_params->dci, m_params->dciSize, "MPEG-4");
    const uint8_t* d = config.dciBuffer;
    config.profilelevelID = config.dciSize > 4 && d[0] == 0 && d[1] == 0 && d[2] == 1 && d[3] == 0xB0 ? d[4] : 0;
}

bool QVXVideoFileMPEG4::IsIFrame(const VideoPacketRecord* packet)
{
    return Mpeg4IsIFrame(packet->payload, std::min(packet->payloadSize, VideoPacketRecord::kMaxPayload));
}

bool QVXVideoFileMPEG4::PutNextVideoFrame(const uint8_t* data, uint32_t size, double time, uint32_t, uint32_t)
{
    return QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        m_sample.Take(data, size, time);
        HandleMPEG4Dci(Mpeg4IsIFrame(data, size));
        return true;
    });
}

void QVXVideoFileMPEG4::HandleMPEG4Dci(bool iframe)
{
    const uint32_t frameNumber = m_propHeader.nFrames + 1;
    VID_Header_MPEG4CodecConfig& config = m_vidHeaders.MPEG4CodecConfig;
    m_sample.isIFrame = 0;
    uint32_t total = m_sample.size;
    if (iframe) {
        QVX_DBG2("Frame %d: IFrame", frameNumber);
        const uint8_t* vos = FindStartCode(m_sample.data, m_sample.size, kMpeg4VisualObjectSequenceCode);
        int64_t length = -1;
        if (vos) {
            const uint32_t vosOffset = static_cast<uint32_t>(vos - m_sample.data);
            const uint8_t* vop = FindStartCode(vos, m_sample.size - vosOffset, kMpeg4VopCode);
            length = vop ? vop - vos : -1;
            QVX_DBG2("Frame %d: Found DCI length: %d", frameNumber, static_cast<int>(length));
        }
        if (length > 0) {
            if (length > kVideoDciBufferSize)
                QVX_THROW("Invalid size DCI buffer found in frame: %d bytes", static_cast<int>(length));
            QVX_DBG2("Frame %d: Copying %d bytes into DCI buffer", frameNumber, static_cast<int>(length));
            config.dciSize = CopyDecoderConfig(config.dciBuffer, vos, static_cast<uint32_t>(length), "MPEG-4");
        } else if (config.dciSize > 0) {
            m_sample.isIFrame = 1;
            total += config.dciSize;
            QVX_DBG2("Frame %d: Must prepend DCI to this payload", frameNumber);
        } else {
            QVX_WARN("Frame %d: No DCI information to add to frame", frameNumber);
        }
    }
    m_sample.totalSize = total;
    const uint32_t packets = PacketizeMPEG4Sample(iframe);
    QVX_DBG2("Frame size: %d  Num packets: %d", total, packets);
}

uint32_t QVXVideoFileMPEG4::PacketizeMPEG4Sample(bool iframe)
{
    const uint32_t frameNumber = m_propHeader.nFrames + 1;
    ResetFrameHeader(*this, iframe);
    const uint32_t ts = RtpTimestampFromSeconds(m_sample.time);
    m_rtpTemplate.timestamp = ts;
    if (m_propHeader.nFrames == 0)
        m_firstRtpTs = ts;
    const uint32_t framePos = NextFramePosition();

    const VID_Header_MPEG4CodecConfig& config = m_vidHeaders.MPEG4CodecConfig;
    std::span<const uint8_t> prefix;
    if (m_sample.isIFrame) {
        QVX_DBG2("Frame %d: Copying %d bytes of DCI into frame buffer", frameNumber, config.dciSize);
        prefix = {config.dciBuffer, std::min<size_t>(config.dciSize, kVideoDciBufferSize)};
        m_sample.isIFrame = 0;
    }
    const std::vector<RtpPayloadChunk> chunks =
        PacketiseMpeg4Sample(prefix, {m_sample.data, m_sample.data ? m_sample.size : 0});
    ClearPackets();
    for (const RtpPayloadChunk& chunk : chunks) {
        m_rtpTemplate.marker = chunk.marker ? 1 : 0;
        m_rtpTemplate.payloadSize = static_cast<uint32_t>(chunk.bytes.size());
        const VideoPacketRecord& record =
            QueueFramePacket(*this, chunk.bytes, ts - m_firstRtpTs, ComposeRtpHeaderWordMPEG4(m_rtpTemplate), ts);
        QVX_DBG2("RTP packet size %d : ", record.header.PacketSize);
        ++m_rtpTemplate.sequenceNumber;
    }
    WriteQueuedFrame(*this, FrameLogStyle::Sample);
    // Indexed once written, so a refused frame leaves no entry behind.
    if (m_version >= 9 && iframe) {
        QVX_DBG("Frame %d is an i-frame", frameNumber);
        AddIndexEntry(framePos, ts, frameNumber);
    }
    return static_cast<uint32_t>(chunks.size());
}
