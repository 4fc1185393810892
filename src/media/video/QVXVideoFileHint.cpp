// Video hint samples: each stored frame becomes a 3GP media sample (its
// payloads depacketised by the codec class) and the RTP hint sample that
// rebuilds the stored packets from it.

#include <algorithm>
#include <memory>
#include <new>

#include "core/FileIo.h"
#include "core/Log.h"
#include "media/MediaFormats.h"
#include "media/video/H264NalUnits.h"
#include "media/video/QVXVideoFile.h"
#include "media/video/VideoHintPacket.h"
#include "media/video/VideoRecordIo.h"

namespace {

constexpr uint32_t kMaxFramePad = 4;

}  // namespace

bool QVXVideoFile::BuildHintSample(std::FILE* dumpOut, bool build)
{
    const bool ok = QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        ReadHintFrame(dumpOut, build);
        return true;
    });
    if (!ok)
        m_frameBufferSize = 0;
    return ok;
}

void QVXVideoFile::ReadHintFrame(std::FILE* dumpOut, bool build)
{
    m_hintSample.Clear();
    m_frameBufferSize = 0;

    const uint64_t framePos = TellFile(m_file);
    const uint32_t headerSize = m_frameBlock.ReadHeader(m_file, m_version, &m_frameHeader, nullptr, false);
    const uint32_t frameNumber = m_frameIndex + 1;
    const uint32_t frameSize = VideoFrameGetSize(m_version, &m_frameHeader);
    const uint32_t packetCount = VideoFrameGetPacketCount(m_version, &m_frameHeader);
    QVX_DBG2("Frame %d:  FrameSize: %d  Retrieving %d packets", m_frameIndex, frameSize, packetCount);
    const uint64_t bodyStart = framePos + headerSize;
    if (frameSize > m_fileSize || bodyStart > m_fileSize)
        QVX_THROW("Video frame %u claims %u bytes, more than the file holds", frameNumber, frameSize);
    ReadCursor frame = m_frameBlock.ReadRest(m_file, frameSize, m_fileSize - bodyStart);

    // The media sample never holds more than the frame's payloads, save the
    // longer length fields an aggregate may be rewritten with: twice the frame
    // bounds it. Every copy is bounded by the buffer all the same.
    uint32_t capacity = 0;
    if (build) {
        capacity = frameSize <= 0x7FFFFFFFu ? frameSize * 2 : 0xFFFFFFFFu;
        if (!m_frameBuffer || capacity > m_frameBufferCapacity) {
            m_frameBufferCapacity = 0;
            m_frameBuffer.reset(new (std::nothrow) uint8_t[capacity == 0 ? 1 : capacity]);
            if (!m_frameBuffer)
                QVX_THROW("Unable to allocate %d bytes for packet payload", frameSize);
            m_frameBufferCapacity = capacity;
        }
    }
    ClearPackets();
    uint32_t copyOffset = 0;
    auto packet = std::make_unique<VideoPacketRecord>();
    for (uint32_t j = 0; j < packetCount; ++j) {
        ReadPacketOf(frame, packet.get(), dumpOut, frameNumber, j + 1);
        if (!build) {
            frame.skip(packet->payloadSize, "packet payload");
            continue;
        }
        CopyPacketPayload(frame, packet.get());
        try {
            copyOffset += AddHintPacket(*packet, {m_frameBuffer.get(), capacity}, copyOffset);
        } catch (const SimpleException& e) {
            QVX_THROW("Video packet %u in frame %u: %s", j + 1, frameNumber, e.Message().c_str());
        }
    }
    const uint32_t pad = VideoFrameGetPad(m_version, &m_frameHeader);
    if (pad > kMaxFramePad)
        QVX_THROW("Invalid frame padding: %d", pad);
    frame.skip(pad, "frame padding");
    if (m_frameIndex == 0)
        m_firstRtpTs = packet->header.PktRTPHeader2;
    m_frameIndex += 1;
    m_frameBufferSize = copyOffset;
}

uint32_t QVXVideoFile::AddHintPacket(const VideoPacketRecord& packet, std::span<uint8_t> frame, uint32_t copyOffset)
{
    const std::span<const uint8_t> payload(packet.payload, std::min(packet.payloadSize, VideoPacketRecord::kMaxPayload));
    QVX_DBG2("FrameSize: %d  PayloadCopyOffset: %d  Payload Bytes: %d", VideoFrameGetSize(m_version, &m_frameHeader),
             copyOffset, packet.payloadSize);
    if (m_codecId == VIDEO_CODEC_H264 && !payload.empty() && IsParameterSet(payload[0])) {
        // The sample entry carries the parameter sets; later hint packets are
        // renumbered so that the sequence stays without gaps, in every frame.
        ++m_droppedPackets;
        return 0;
    }
    PayloadLayout layout;
    const uint32_t n = GetFramePayload(payload, frame, copyOffset, &layout);
    CHintPacket& hint = m_hintSample.AddPacket();
    hint.rtpHeaderBits = static_cast<uint16_t>(packet.header.PktRTPHeader1 >> 16);
    hint.sequenceNumber = static_cast<uint16_t>(packet.header.PktRTPHeader1 - m_droppedPackets);
    AddHintConstructors(hint, layout, payload, m_frameIndex + 1, copyOffset);
    return n;
}
