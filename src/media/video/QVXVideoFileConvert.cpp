#include <cstring>
#include <memory>
#include <span>

#include "core/FileIo.h"
#include "core/Log.h"
#include "media/MediaFormats.h"
#include "core/OnFailure.h"
#include "media/RecordIo.h"
#include "media/video/QVXVideoFile.h"
#include "media/video/VideoLayout.h"
#include "media/video/VideoRecordIo.h"

namespace {

// Versions 7 and 8 cannot hold some pairs of start time stamps; such a pair
// is written as zeros. Version 7 takes none but zeros, version 8 not both set.
void ApplyStartTimeRule(uint32_t version, VID_Header_NTSInfo* nts, const char* warning)
{
    bool video = nts->StartVideoNTS != 0;
    bool audio = nts->StartAudioNTS != 0;
    bool force = version == kVideoVersion7Stored ? (video || audio) : version < 9 ? (video && audio) : false;
    if (!force)
        return;
    QVX_WARN("%s", warning);
    nts->StartVideoNTS = 0;
    nts->StartAudioNTS = 0;
}

}  // namespace

void QVXVideoFile::PacketTimeSpan::Add(uint32_t ts)
{
    if (!seen)
        first = ts;
    seen = true;
    last = ts;
}

// Truncated to whole milliseconds, as stored files have it.
uint32_t QVXVideoFile::PacketTimeSpan::Milliseconds() const { return (last - first) / kVideoTicksPerMs; }

void QVXVideoFile::WriteFileHeaders(std::FILE* dest, uint32_t version)
{
    PROP_Header_Info header = m_propHeader;
    VideoHeaderRecord headers = m_vidHeaders;
    header.Version = version;
    ApplyStartTimeRule(m_propHeader.Version, &headers.NTSInfo,
                       "Invalid NTS values found for source file version - forcing to zeroes");
    ApplyStartTimeRule(version, &headers.NTSInfo,
                       "Invalid NTS values found for destination file version - forcing to zeroes");
    header.Size = VideoTotalHeaderSize(version, VideoCodecFromName(headers.CodecInfo.VideoCodecName));
    // Size counts no padding and no pad bytes are written: a padding kept
    // from the source would move the first frame away from Size.
    header.PadSize = 0;
    if (version < 9)
        headers.IndxInfo = {};
    WriteVideoHeaders(dest, &header, &headers);
}

void QVXVideoFile::WriteFrames(std::FILE* dest, uint32_t version)
{
    // Whatever fails is printed here, at any level, before the conversion reports it.
    QVX_PASS_ON_AS_SIMPLE_EXCEPTION(LogLevel::kAlways, [&] {
        const OnFailure clearPackets([this] { ClearPackets(); });
        ClearPackets();
        if (!Rewind())
            QVX_THROW("Unable to seek to first frame");
        ClearIndex();
        // Both positions are kept here from now on: asking the C library
        // would cost system calls per frame.
        FramePositions at;
        at.source = TellFile(m_file);
        at.dest = TellFile(dest);
        PacketTimeSpan span;
        const uint32_t nFrames = m_propHeader.nFrames;
        QVX_DBG("Writing %d video frames starting at %d", static_cast<int>(nFrames),
                static_cast<int>(Offset32(at.dest)));
        for (uint32_t i = 0; i < nFrames; ++i)
            CopyFrame(dest, version, i, &at, &span);
        m_vidHeaders.FileInfo.MediaLengthMs = span.Milliseconds();
        QVX_DBG("lastTS: %d  firstTS: %d  MediaLengthMS: %d", static_cast<int>(span.last), static_cast<int>(span.first),
                static_cast<int>(m_vidHeaders.FileInfo.MediaLengthMs));
    });
}

// Copies frame i (from 0): every packet with its timing and RTP words, sizes
// recomputed for the destination version, the I-frame marked and indexed.
// The frame is read whole and its packets parsed from memory, twice: the
// first pass checks them and sums their payloads for the frame header, the
// second copies them.
void QVXVideoFile::CopyFrame(std::FILE* dest, uint32_t version, uint32_t i, FramePositions* at, PacketTimeSpan* span)
{
    QVX_DBG2("Writing frame %d", static_cast<int>(i + 1));
    VideoFrameSetIFrame(version, &m_frameHeader, 0);
    const uint32_t framePos = Offset32(at->dest);
    StoredFrame stored = ReadStoredFrame(i + 1, at->source);
    ReadCursor& frame = stored.packets;
    const uint32_t count = VideoFrameGetPacketCount(m_version, &m_frameHeader);
    const uint32_t pad = VideoFrameGetPad(m_version, &m_frameHeader);
    at->source += VideoFrameGetSize(m_version, &m_frameHeader);
    VideoPacketRecord* packet = &ReadRecord();
    uint64_t payloadTotal = 0;
    for (uint32_t j = 0; j < count; ++j) {
        QVX_DBG2("About to retrieve packet %d", static_cast<int>(j + 1));
        ReadStoredPacket(stored, packet, j + 1, nullptr);
        // Only the first payload is needed now: it decides the I-frame mark.
        if (j == 0) {
            const std::span<const uint8_t> payload = PacketPayloadOf(frame, *packet);
            std::memcpy(packet->payload, payload.data(), payload.size());
        } else {
            frame.skip(packet->payloadSize, "packet payload");
        }
        payloadTotal += packet->payloadSize;
        if (j == 0) {
            const uint32_t ts = packet->header.PktRTPHeader2;
            span->Add(ts);
            if (IsIFrame(packet)) {
                AddIndexEntry(framePos, ts, i + 1);
                VideoFrameSetIFrame(version, &m_frameHeader, 1);
            }
        }
    }
    const uint64_t frameSize = uint64_t{VideoPacketHeaderSize(version)} * count +
                               VideoFrameHeaderSizeLogged(version) + pad + payloadTotal;
    if (frameSize > UINT32_MAX)
        QVX_THROW("Video frame %d is too large: %llu bytes", static_cast<int>(i + 1),
                  static_cast<unsigned long long>(frameSize));
    WriteFrameHeader(dest, static_cast<uint32_t>(frameSize), version);
    frame.seek(0);
    for (uint32_t j = 0; j < count; ++j) {
        QVX_DBG2("Writing packet %d", static_cast<int>(j + 1));
        ReadStoredPacket(stored, packet, j + 1, nullptr);
        const std::span<const uint8_t> payload = VideoPacketPayload(frame, packet->payloadSize);
        packet->header.PacketSize = packet->payloadSize + VideoPacketHeaderSize(version);
        // The extension bytes were skipped, not copied: announcing them in
        // the output would make its reader skip payload bytes instead.
        packet->ExtDataSize = 0;
        WriteVideoPacketHeader(dest, version, packet);
        WriteVidPayload(dest, packet->payloadSize, payload.data());
    }
    WriteVideoFramePadding(dest, pad);
    at->dest += frameSize;
}

void QVXVideoFile::WriteFrameHeader(std::FILE* dest, uint32_t frameSize, uint32_t version)
{
    const uint32_t count = VideoFrameGetPacketCount(m_version, &m_frameHeader);
    const uint32_t pad = VideoFrameGetPad(m_version, &m_frameHeader);
    if (version == 9) {
        VID_VideoFrameV2 frame{frameSize, count, VideoFrameIsIFrame(9, &m_frameHeader) ? 1u : 0u, pad};
        WriteVidVideoFrameV2(dest, &frame);
        return;
    }
    VID_VideoFrame frame{frameSize, count, pad};
    WriteVidVideoFrame(dest, &frame);
    if (version < 10)
        return;
    m_frameHeader.ExtDataSize = VID_FrameInfo::kSize;
    VID_ExtDataSize ext{m_frameHeader.ExtDataSize};
    VID_FrameInfo info{m_frameHeader.frmFlags};
    WriteVidExtDataSize(dest, &ext);
    WriteVidFrameInfo(dest, &info);
}

void QVXVideoFile::UpdateFileInfo(std::FILE* dest, uint32_t version)
{
    if (version < 10)
        return;
    uint32_t offset = VideoFileInfoOffset(version, m_codecId);
    QVX_DBG("Seeking to FileInfo struct at offset %d", static_cast<int>(offset));
    SeekFile(dest, offset);
    WriteVidFileInfo(dest, &m_vidHeaders.FileInfo);
}
