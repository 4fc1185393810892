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

bool QVXVideoFile::BuildHintSample(std::FILE* dumpOut, bool build)
{
    return ReadFrameAs(dumpOut, build ? FrameUse::kSampleAndHint : FrameUse::kSkip);
}

bool QVXVideoFile::BuildNextSample(bool withHint)
{
    // Every read moves on by one frame, so the end of the file ends the loop.
    do {
        if (!ReadFrameAs(nullptr, withHint ? FrameUse::kSampleAndHint : FrameUse::kSample))
            return false;
    } while (!FrameHoldsPacket());
    return true;
}

bool QVXVideoFile::FrameHoldsPacket() const { return VideoFrameGetPacketCount(m_version, &m_frameHeader) != 0; }

bool QVXVideoFile::ReadFrameAs(std::FILE* dumpOut, FrameUse use)
{
    const bool ok = QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        ReadHintFrame(dumpOut, use);
        return true;
    });
    if (!ok)
        m_frameBufferSize = 0;
    return ok;
}

void QVXVideoFile::ReadHintFrame(std::FILE* dumpOut, FrameUse use)
{
    m_hintSample.Clear();
    m_frameBufferSize = 0;

    const uint32_t frameNumber = m_frameIndex + 1;
    StoredFrame stored = ReadStoredFrame(frameNumber, TellFile(m_file));
    ReadCursor& frame = stored.packets;
    const uint32_t frameSize = VideoFrameGetSize(m_version, &m_frameHeader);
    const uint32_t packetCount = VideoFrameGetPacketCount(m_version, &m_frameHeader);
    QVX_DBG2("Frame %d:  FrameSize: %d  Retrieving %d packets", m_frameIndex, frameSize, packetCount);

    // The media sample never holds more than the frame's payloads, save the
    // longer length fields an aggregate may be rewritten with: twice the frame
    // bounds it. Every copy is bounded by the buffer all the same.
    const bool build = use != FrameUse::kSkip;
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
    uint32_t lastTimestamp = 0;
    VideoPacketRecord& packet = ReadRecord();
    for (uint32_t j = 0; j < packetCount; ++j) {
        ReadStoredPacket(stored, &packet, j + 1, dumpOut);
        lastTimestamp = packet.header.PktRTPHeader2;
        if (!build) {
            frame.skip(packet.payloadSize, "packet payload");
            continue;
        }
        // Depacketised straight from the frame read whole: the payload
        // never passes through the record.
        const std::span<const uint8_t> payload = PacketPayloadOf(frame, packet);
        try {
            copyOffset += AddHintPacket(packet.header, payload, {m_frameBuffer.get(), capacity}, copyOffset,
                                        use == FrameUse::kSampleAndHint);
        } catch (const SimpleException& e) {
            QVX_THROW("Video packet %u in frame %u: %s", j + 1, frameNumber, e.Message().c_str());
        }
    }
    // Times count from the first frame that has one.
    if (!FrameHoldsPacket())
        ++m_emptyFramesRead;
    else if (m_frameIndex == m_emptyFramesRead)
        m_firstRtpTs = lastTimestamp;
    m_frameIndex += 1;
    m_frameBufferSize = copyOffset;
}

uint32_t QVXVideoFile::AddHintPacket(const VID_RTPPacket& header, std::span<const uint8_t> payload,
                                     std::span<uint8_t> frame, uint32_t copyOffset, bool withHint)
{
    QVX_DBG2("FrameSize: %d  PayloadCopyOffset: %d  Payload Bytes: %d", VideoFrameGetSize(m_version, &m_frameHeader),
             copyOffset, static_cast<uint32_t>(payload.size()));
    if (m_codecId == VIDEO_CODEC_H264 && !payload.empty() && IsParameterSet(payload[0])) {
        // The sample entry carries the parameter sets; later hint packets are
        // renumbered so that the sequence stays without gaps, in every frame.
        ++m_droppedPackets;
        return 0;
    }
    if (!withHint)
        return GetFramePayload(payload, frame, copyOffset, nullptr);
    PayloadLayout layout;
    const uint32_t n = GetFramePayload(payload, frame, copyOffset, &layout);
    CHintPacket& hint = m_hintSample.AddPacket();
    hint.rtpHeaderBits = static_cast<uint16_t>(header.PktRTPHeader1 >> 16);
    hint.sequenceNumber = static_cast<uint16_t>(header.PktRTPHeader1 - m_droppedPackets);
    AddHintConstructors(hint, layout, payload, m_frameIndex - m_emptyFramesRead + 1, copyOffset);
    return n;
}
