#include <memory>

#include "core/FileIo.h"
#include "core/Log.h"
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

bool QVXVideoFile::ConvertToVersion(const char* destName, uint32_t version, const char* shownName)
{
    std::FILE* dest = nullptr;
    if (shownName == nullptr)
        shownName = destName;
    bool converted = QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        QVX_DBG("Writing from version %d to %d to %s", static_cast<int>(m_version), static_cast<int>(version),
                shownName != nullptr ? shownName : "(null)");
        if (version == m_version)
            QVX_THROW("Input file is the same version as output file.");
        if (destName == nullptr)
            QVX_THROW("NULL supplied for file name");
        // Opening the output truncates it: it must not be the file being read.
        if (!m_fileName.empty() && SameFile(destName, m_fileName))
            QVX_THROW("Output file %s is the input file", shownName);
        dest = OpenFileForWrite(destName);
        QVX_DBG("Writing file headers");
        WriteFileHeaders(dest, version);
        // The text says audio; users' logs rely on it.
        QVX_DBG("Writing audio frames");
        WriteFrames(dest, version);
        QVX_DBG("Writing index table");
        WriteIndexTable(dest, version);
        if (version >= 10) {
            QVX_DBG("Updating file info");
            UpdateFileInfo(dest, version);
        }
        int closed = std::fclose(dest);
        dest = nullptr;
        if (closed != 0)
            QVX_THROW("Unable to write file %s", shownName);
        return true;
    });
    if (dest != nullptr)
        std::fclose(dest);
    return converted;
}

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
    try {
        ClearPackets();
        if (!Rewind())
            QVX_THROW("Unable to seek to first frame");
        ClearIndex();
        uint32_t firstTs = 0;
        uint32_t lastTs = 0;
        const uint32_t nFrames = m_propHeader.nFrames;
        QVX_DBG("Writing %d video frames starting at %d", static_cast<int>(nFrames),
                static_cast<int>(TellOffset32(dest)));
        for (uint32_t i = 0; i < nFrames; ++i)
            CopyFrame(dest, version, i, &firstTs, &lastTs);
        // Truncated to whole milliseconds, as stored files have it.
        m_vidHeaders.FileInfo.MediaLengthMs = (lastTs - firstTs) / 90;
        QVX_DBG("lastTS: %d  firstTS: %d  MediaLengthMS: %d", static_cast<int>(lastTs), static_cast<int>(firstTs),
                static_cast<int>(m_vidHeaders.FileInfo.MediaLengthMs));
    } catch (const SimpleException& e) {
        e.Print("DBG: ");
        ClearPackets();
        throw;
    } catch (...) {
        ClearPackets();
        QVX_THROW("Unhandled exception caught");
    }
}

// Copies frame i (from 0): every packet with its timing and RTP words, sizes
// recomputed for the destination version, the I-frame marked and indexed.
void QVXVideoFile::CopyFrame(std::FILE* dest, uint32_t version, uint32_t i, uint32_t* firstTs, uint32_t* lastTs)
{
    QVX_DBG2("Writing frame %d", static_cast<int>(i + 1));
    VideoFrameSetIFrame(version, &m_frameHeader, 0);
    const uint32_t framePos = TellOffset32(dest);
    const uint32_t srcPos = TellOffset32(m_file);
    ReadFrameHeader(nullptr);
    const uint32_t count = VideoFrameGetPacketCount(m_version, &m_frameHeader);
    const uint32_t size = VideoFrameGetSize(m_version, &m_frameHeader);
    const uint32_t pad = VideoFrameGetPad(m_version, &m_frameHeader);
    if (pad > 4)
        QVX_THROW("Invalid frame padding: %d", static_cast<int>(pad));
    // The packets must lie inside a frame that lies inside the file.
    if (srcPos > m_fileSize || size > m_fileSize - srcPos || size < VideoFrameHeaderSizeLogged(m_version))
        QVX_THROW("Video frame %d appears to be corrupt.  File position: %u  File size: %u  Frame size: %u",
                  static_cast<int>(i + 1), srcPos, m_fileSize, size);
    const uint32_t frameEnd = srcPos + size;
    // Two passes over the packets: the first checks them and sums their
    // payloads for the frame header, the second copies them one at a time.
    // Holding a frame's packets instead would let a hostile frame of many
    // tiny packets claim hundreds of times its own size in memory.
    const uint64_t packetsStart = TellFile(m_file);
    auto packet = std::make_unique<VideoPacketRecord>();
    uint64_t payloadTotal = 0;
    for (uint32_t j = 0; j < count; ++j) {
        QVX_DBG2("About to retrieve packet %d", static_cast<int>(j + 1));
        const uint32_t pktPos = TellOffset32(m_file);
        ReadPacketOf(packet.get(), nullptr, i + 1, j + 1);
        if (pktPos > frameEnd || packet->header.PacketSize > frameEnd - pktPos)
            QVX_THROW("Video packet %d in frame %d appears to be corrupt.  File position: %u  File size: %u  "
                      "Packet size: %u",
                      static_cast<int>(j + 1), static_cast<int>(i + 1), pktPos, m_fileSize, packet->header.PacketSize);
        // Only the first payload is needed now: it decides the I-frame mark.
        ReadVidPayload(m_file, packet->payloadSize, j == 0 ? packet->payload : nullptr);
        payloadTotal += packet->payloadSize;
        if (j == 0) {
            const uint32_t ts = packet->header.PktRTPHeader2;
            if (i == 0)
                *firstTs = ts;
            if (i == m_propHeader.nFrames - 1)
                *lastTs = ts;
            if (IsIFrame(packet.get())) {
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
    SeekFile(m_file, packetsStart);
    for (uint32_t j = 0; j < count; ++j) {
        QVX_DBG2("Writing packet %d", static_cast<int>(j + 1));
        ReadPacketOf(packet.get(), nullptr, i + 1, j + 1);
        ReadVidPayload(m_file, packet->payloadSize, packet->payload);
        packet->header.PacketSize = packet->payloadSize + VideoPacketHeaderSize(version);
        // The extension bytes were skipped, not copied: announcing them in
        // the output would make its reader skip payload bytes instead.
        packet->ExtDataSize = 0;
        WriteVideoPacketHeader(dest, version, packet.get());
        WriteVidPayload(dest, packet->payloadSize, packet->payload);
    }
    if (pad != 0)
        ReadVidPayload(m_file, pad, nullptr);
    WriteVideoFramePadding(dest, pad);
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
