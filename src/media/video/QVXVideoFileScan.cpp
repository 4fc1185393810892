#include <memory>

#include "core/FileIo.h"
#include "core/Log.h"
#include "media/video/QVXVideoFile.h"
#include "media/video/VideoLayout.h"
#include "media/video/VideoRecordIo.h"

uint32_t QVXVideoFile::ScanFrames()
{
    if (m_framesScanned)
        return m_physicalFrames;
    off_t saved = -1;
    bool complete = QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        saved = m_file != nullptr ? ftello(m_file) : -1;
        if (saved < 0)
            QVX_THROW("Unable to cache current file pointer");
        ScanAllFrames();
        return true;
    });
    if (!complete)
        QVX_ERR("Physical count of frames: %d.  Frames reported in video header: %d",
                static_cast<int>(m_physicalFrames), static_cast<int>(m_propHeader.nFrames));
    if (saved >= 0 && fseeko(m_file, saved, SEEK_SET) != 0)
        QVX_ERR("Unable to restore current file pointer");
    return m_physicalFrames;
}

// Every frame must hold at least its header and end inside the file, and
// every packet must hold at least its header and end inside its frame, so
// each step moves forward and no size can carry the scan past the file.
// Each frame is read whole, its packets walked in memory.
// Sizes are compared as `size > end - pos`, which cannot overflow.
void QVXVideoFile::ScanAllFrames()
{
    m_physicalFrames = 0;
    m_emptyFrames.clear();
    uint32_t pos = TellOffset32(m_file);
    const uint32_t nFrames = m_propHeader.nFrames;
    QVX_DBG("Attempting to read %d frames starting at position %d.", static_cast<int>(nFrames),
            static_cast<int>(pos));
    const uint32_t frameHeaderSize = VideoFrameHeaderSizeLogged(m_version);
    VideoPacketRecord* packet = &ReadRecord();
    for (uint32_t i = 0; i < nFrames; ++i) {
        const uint32_t headerSize = m_frameBlock.ReadHeader(m_file, m_version, &m_frameHeader, nullptr, false);
        const uint32_t size = VideoFrameGetSize(m_version, &m_frameHeader);
        const uint32_t count = VideoFrameGetPacketCount(m_version, &m_frameHeader);
        QVX_DBG2("Frame %d.  framePos: %d.  Size: %d.  Packets: %d", static_cast<int>(i + 1), static_cast<int>(pos),
                 static_cast<int>(size), static_cast<int>(count));
        if (pos > m_fileSize || size > m_fileSize - pos || size < frameHeaderSize)
            QVX_THROW("Video frame %d appears to be corrupt.  File position: %u  File size: %u  Frame size: %u",
                      static_cast<int>(i + 1), pos, m_fileSize, size);
        ReadCursor frame = m_frameBlock.ReadRest(m_file, size, m_fileSize - pos - headerSize);
        const uint32_t frameEnd = pos + size;
        for (uint32_t j = 0; j < count; ++j) {
            const size_t start = frame.position();
            const uint32_t pktPos = pos + headerSize + static_cast<uint32_t>(start);
            ReadPacketOf(frame, packet, nullptr, i + 1, j + 1);
            const uint32_t packetSize = packet->header.PacketSize;
            QVX_DBG2(" Packet %d.  pktPos: %d.  Size: %d", static_cast<int>(j + 1), static_cast<int>(pktPos),
                     static_cast<int>(packetSize));
            if (packetSize > frameEnd - pktPos)
                QVX_THROW("Video packet %d in frame %d appears to be corrupt.  File position: %u  File size: %u  "
                          "Packet size: %u",
                          static_cast<int>(j + 1), static_cast<int>(i + 1), pktPos, m_fileSize, packetSize);
            frame.seek(start + packetSize, "next packet");
        }
        if (!FrameHoldsPacket())
            m_emptyFrames.push_back(i + 1);
        ++m_physicalFrames;
        pos = frameEnd;
    }
    m_framesScanned = true;
}

std::vector<VID_IframeIndx>* QVXVideoFile::LoadIndexTable()
{
    const VID_Header_IndxInfo& info = m_vidHeaders.IndxInfo;
    if (info.nIndex == 0)
        return &m_index;
    if (info.IOffset > m_fileSize || info.nIndex > (m_fileSize - info.IOffset) / VID_IframeIndx::kSize) {
        QVX_WARN("Index table of %u entries at offset %u does not fit in the file of %u bytes: ignored", info.nIndex,
                 info.IOffset, m_fileSize);
        return &m_index;
    }
    SeekFile(m_file, info.IOffset);
    for (uint32_t i = 0; i < info.nIndex; ++i) {
        VID_IframeIndx entry;
        ReadVidIframeIndx(m_file, &entry, nullptr);
        AddIndexEntry(entry.offset, entry.timestamp, entry.framenum);
    }
    return &m_index;
}
