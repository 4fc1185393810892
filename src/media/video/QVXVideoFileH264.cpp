#include "media/video/QVXVideoFileH264.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "media/video/H264NalUnits.h"
#include "media/video/H264Packetiser.h"
#include "media/video/VideoCodecHeaders.h"
#include "media/video/VideoFrameWriter.h"
#include "media/video/VideoLayout.h"
#include "media/video/VideoParams.h"

bool QVXVideoFileH264::Initialize(bool writeMode, VideoParams* params)
{
    const bool ok = QVXVideoFile::Initialize(writeMode, params);
    if (ok)
        InitRtpHeaderTemplateH264(m_rtpTemplate);
    return ok;
}

void QVXVideoFileH264::SetupCodecHeaders()
{
    QVX_DBG("Setting up H264 headers");
    SetCodecInfoAndPictureSize(*this, "s264", VID_Header_H264CodecConfig::kSize);
    VID_Header_H264CodecConfig& config = m_vidHeaders.H264CodecConfig;
    RequireNalLengthSize(m_params->nalUnitLengthSize);
    config.nalUnitLengthSize = m_params->nalUnitLengthSize;
    config.dciSize = CopyDecoderConfig(config.dciBuffer, m_params->dci, m_params->dciSize, "H.264");
    const uint32_t size = config.dciSize;
    const bool hasProfile = size >= 9;
    config.profile = hasProfile ? config.dciBuffer[5] : 0;
    config.profile_iop = hasProfile ? config.dciBuffer[6] : 0;
    config.level = hasProfile ? config.dciBuffer[7] : 0;
}

uint32_t QVXVideoFileH264::GetFramePayload(std::span<const uint8_t> payload, std::span<uint8_t> frame, uint32_t at,
                                           PayloadLayout* layout)
{
    // Checked for every packet: the size comes from the file.
    m_depacketiser.SetLengthSize(m_vidHeaders.H264CodecConfig.nalUnitLengthSize);
    // Nothing of this frame written yet: no unit of it can be open, and one
    // left open by the previous frame lives in a buffer that is gone.
    if (at == 0)
        m_depacketiser.StartFrame();
    return m_depacketiser.Append(payload, frame, at, layout);
}

bool QVXVideoFileH264::PutNextVideoFrame(const uint8_t* data, uint32_t size, double time, uint32_t, uint32_t)
{
    return QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        m_sample.Take(data, size, time);
        const uint32_t packets = PacketizeH264Sample();
        QVX_DBG2("Frame size: %d  Num packets: %d", m_sample.totalSize, packets);
        return true;
    });
}

uint32_t QVXVideoFileH264::PacketizeH264Sample()
{
    const uint32_t frameNumber = m_propHeader.nFrames + 1;
    const VID_Header_H264CodecConfig& config = m_vidHeaders.H264CodecConfig;
    // Checked whole before anything is queued, so a damaged sample stores nothing.
    const H264PacketisedSample sample =
        PacketiseH264Sample({m_sample.data, m_sample.data ? m_sample.size : 0}, config.nalUnitLengthSize,
                            {config.dciBuffer, std::min<size_t>(config.dciSize, kVideoDciBufferSize)});
    ResetFrameHeader(*this, sample.isIFrame);
    const uint32_t ts = RtpTimestampFromSeconds(m_sample.time);
    m_rtpTemplate.timestamp = ts;
    if (m_propHeader.nFrames == 0)
        m_firstRtpTs = ts;
    const uint32_t framePos = NextFramePosition();
    ClearPackets();
    if (sample.isIFrame) {
        m_sample.isIFrame = 1;
        QVX_DBG("Frame %d is an i-frame", frameNumber);
    }
    for (const RtpPayloadChunk& chunk : sample.packets) {
        m_rtpTemplate.marker = chunk.marker ? 1 : 0;
        m_rtpTemplate.payloadSize = static_cast<uint32_t>(chunk.bytes.size());
        const VideoPacketRecord& record =
            QueueFramePacket(*this, chunk.bytes, ts - m_firstRtpTs, ComposeRtpHeaderWordH264(m_rtpTemplate), ts);
        if (NalType(chunk.bytes[0]) != kNalTypeFuA)
            QVX_DBG2("RTP packet size %d : ", record.header.PacketSize);
        ++m_rtpTemplate.sequenceNumber;
    }
    WriteQueuedFrame(*this, FrameLogStyle::Sample);
    if (sample.isIFrame)
        AddIndexEntry(framePos, ts, frameNumber);
    return static_cast<uint32_t>(sample.packets.size());
}
