#include "media/video/QVXVideoFileH263Base.h"

#include <cmath>
#include <vector>

#include "core/ByteOrder.h"
#include "core/Log.h"
#include "media/MediaFormats.h"
#include "framework/QVXMediaData.h"
#include "media/video/PayloadLayout.h"
#include "media/video/RtpHeaderTemplate.h"
#include "media/video/VideoFrameWriter.h"
#include "media/video/VideoLayout.h"

namespace {

constexpr uint32_t kRtpHeaderSize = 12;
// The compressor's SSRC is replaced before storing; the file does not keep it.
constexpr uint32_t kStoredSsrc = 0x3333;

// frameTime / timescale on a clock of `rate` ticks per second, rounded, kept to
// 32 bits. The frame time is signed.
uint32_t ScaleFrameTime(uint32_t frameTime, uint32_t timescale, double rate)
{
    const double value = std::floor(double(static_cast<int32_t>(frameTime)) * rate / double(timescale) + 0.5);
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

}  // namespace

bool QVXVideoFileH263Base::PutVideoFrame(QVXMediaData* packet)
{
    return QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        if (!packet)
            QVX_THROW("No packet supplied");
        StorePacket(*packet);
        return true;
    });
}

void QVXVideoFileH263Base::StartFirstFrame(uint32_t ts, uint32_t ms, const uint8_t* payload)
{
    QVX_DBG2("*************** FIRST frame");
    m_firstPacket = false;
    m_firstRtpTs = ts;
    m_framePos = NextFramePosition();
    m_firstPacketMs = ms;
    ClearPackets();
    SetDimensions(payload);
    ResetFrameHeader(*this, false);
}

void QVXVideoFileH263Base::StorePacket(QVXMediaData& packet)
{
    const uint32_t size = static_cast<uint32_t>(packet.GetDataSize());
    if (size < kRtpHeaderSize || !packet.GetDataPointer())
        QVX_THROW("RTP packet of %u bytes is shorter than its %u-byte header", size, kRtpHeaderSize);
    uint32_t frameTime = 0;
    uint32_t timescale = 0;
    (void)packet.GetFrameTimeTs(&frameTime);
    (void)packet.GetTimescale(&timescale);
    if (timescale == 0)
        QVX_THROW("Invalid timescale 0 for the frame time of an RTP packet");
    const uint32_t ts = ScaleFrameTime(frameTime, timescale, double(kVideoClockRate));
    const uint32_t ms = ScaleFrameTime(frameTime, timescale, 1000.0);

    std::vector<uint8_t> rtp(packet.GetDataPointer(), packet.GetDataPointer() + size);
    StoreBe32(rtp.data() + 4, ts);            // timestamp
    StoreBe32(rtp.data() + 8, kStoredSsrc);   // SSRC
    const std::span<const uint8_t> payload(rtp.data() + kRtpHeaderSize, size - kRtpHeaderSize);
    QVX_DBG2("packet_length = %d  usPayloadSize = %d", size, size + 8);
    if ((rtp[1] & 0x7F) != kRtpPayloadTypeH263)
        return;
    // The header parsers and SetDimensions read the payload header: it must be there.
    RequirePayloadHeader(static_cast<uint32_t>(payload.size()),
                         GetPayloadHeaderSize(static_cast<uint32_t>(payload.size()), payload.data()));

    if (m_firstPacket)
        StartFirstFrame(ts, ms, payload.data());
    m_currentRtpTs = ts;
    VideoPacketRecord& record = QueueFramePacket(*this, payload, (ms - m_firstPacketMs) * kVideoTicksPerMs, LoadBe32(rtp.data()), ts);
    QVX_DBG2("Storing packet of size %d with payload size %d", record.header.PacketSize, record.payloadSize);

    const uint32_t packets = VideoFrameGetPacketCount(m_version, &m_frameHeader);
    if (packets == 1 && IsIFrame(&record)) {
        AddIndexEntry(m_framePos, ts, m_propHeader.nFrames + 1);
        VideoFrameSetIFrame(m_version, &m_frameHeader, 1);
    }
    if (rtp[1] & 0x80) {  // marker: the frame is complete
        WriteQueuedFrame(*this, FrameLogStyle::H263);
        ClearPackets();
        ResetFrameHeader(*this, false);
        m_framePos = NextFramePosition();
        QVX_DBG2("*************** New frame");
    }
    QVX_DBG2("FrameCount: %d  PacketCount: %d", m_propHeader.nFrames, VideoFrameGetPacketCount(m_version, &m_frameHeader));
}
