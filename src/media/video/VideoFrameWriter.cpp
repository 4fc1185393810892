#include "media/video/VideoFrameWriter.h"

#include <cstring>
#include <memory>
#include <new>

#include "core/Log.h"
#include "media/RecordIo.h"
#include "media/video/QVXVideoFile.h"
#include "media/video/VideoLayout.h"
#include "media/video/VideoParams.h"
#include "media/video/VideoRecordIo.h"

void ResetFrameHeader(QVXVideoFile& file, bool iFrame)
{
    const uint32_t v = file.m_version;
    VideoFrameSetSize(v, &file.m_frameHeader, VideoFrameHeaderSizeLogged(v));
    VideoFrameSetPacketCount(v, &file.m_frameHeader, 0);
    VideoFrameSetPad(v, &file.m_frameHeader, 0);
    VideoFrameSetIFrame(v, &file.m_frameHeader, iFrame ? 1 : 0);
}

VideoPacketRecord& QueueFramePacket(QVXVideoFile& file, std::span<const uint8_t> payload, uint32_t arrivalOffset,
                                    uint32_t rtpHeader1, uint32_t rtpTimestamp)
{
    if (payload.size() > VideoPacketRecord::kMaxPayload)
        QVX_THROW("Packet payload of %zu bytes exceeds the %u bytes a packet may hold", payload.size(),
                  VideoPacketRecord::kMaxPayload);
    std::unique_ptr<VideoPacketRecord> packet = file.TakePacketRecord();
    const uint32_t v = file.m_version;
    packet->payloadSize = static_cast<uint32_t>(payload.size());
    if (!payload.empty())
        std::memcpy(packet->payload, payload.data(), payload.size());
    packet->header.PacketSize = VideoPacketHeaderSize(v) + packet->payloadSize;
    packet->header.PktArriavalTimeOffset = arrivalOffset;
    packet->header.PktRTPHeader1 = rtpHeader1;
    packet->header.PktRTPHeader2 = rtpTimestamp;
    VideoPacketRecord& queued = *packet;
    file.m_packets.push_back(std::move(packet));
    VideoFrameSetPacketCount(v, &file.m_frameHeader, VideoFrameGetPacketCount(v, &file.m_frameHeader) + 1);
    VideoFrameSetSize(v, &file.m_frameHeader, VideoFrameGetSize(v, &file.m_frameHeader) + queued.header.PacketSize);
    return queued;
}

void WriteQueuedFrame(QVXVideoFile& file, FrameLogStyle style)
{
    const uint32_t v = file.m_version;
    const uint32_t frameNumber = file.m_propHeader.nFrames + 1;
    const uint32_t size = VideoFrameGetSize(v, &file.m_frameHeader);
    const uint32_t padded = RoundUpToWord(size);
    if (style == FrameLogStyle::H263)
        QVX_DBG2("FrameSize: %d  Padding-adjusted FrameSize: %d", size, padded);
    if (padded >= kMaxVideoFrameSize && file.m_params && file.m_params->frameSizeCheck)
        QVX_THROW("Video Frame %d: Framesize of %d exceeds maximum frame size of %d", frameNumber, padded,
                  kMaxVideoFrameSize);
    VideoFrameSetSize(v, &file.m_frameHeader, padded);
    VideoFrameSetPad(v, &file.m_frameHeader, padded - size);
    if (v >= 10)
        file.m_frameHeader.ExtDataSize = 4;
    const uint32_t pad = padded - size;
    if (style == FrameLogStyle::H263)
        QVX_DBG2("Writing Frame %d  FrameSize %d  FramePad %d", frameNumber, padded, pad);
    else
        QVX_DBG2("Writing frame %d.  FrameSize: %d  FramePad: %d", frameNumber, padded, pad);
    // A frame occupies the bytes its header gives; a write that fails
    // half-way leaves the position to be asked again.
    const int64_t start = file.m_nextFramePos;
    file.m_nextFramePos = -1;
    file.WriteCurrentFrameHeader();
    file.WritePackets();
    WriteVideoFramePadding(file.m_file, pad);
    if (start >= 0)
        file.m_nextFramePos = start + padded;
    file.m_propHeader.nFrames = frameNumber;
}
