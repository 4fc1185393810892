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

// Frames and packets are checked as every walk checks them (ReadStoredFrame),
// so each step moves forward and no size can carry the scan past the file.
void QVXVideoFile::ScanAllFrames()
{
    m_physicalFrames = 0;
    m_emptyFrames.clear();
    uint64_t pos = TellFile(m_file);
    const uint32_t nFrames = m_propHeader.nFrames;
    QVX_DBG("Attempting to read %d frames starting at position %d.", static_cast<int>(nFrames),
            static_cast<int>(pos));
    VideoPacketRecord* packet = &ReadRecord();
    for (uint32_t i = 0; i < nFrames; ++i) {
        StoredFrame frame = ReadStoredFrame(i + 1, pos);
        const uint32_t size = VideoFrameGetSize(m_version, &m_frameHeader);
        const uint32_t count = VideoFrameGetPacketCount(m_version, &m_frameHeader);
        QVX_DBG2("Frame %d.  framePos: %d.  Size: %d.  Packets: %d", static_cast<int>(i + 1), static_cast<int>(pos),
                 static_cast<int>(size), static_cast<int>(count));
        for (uint32_t j = 0; j < count; ++j) {
            const size_t start = frame.packets.position();
            ReadStoredPacket(frame, packet, j + 1, nullptr);
            QVX_DBG2(" Packet %d.  pktPos: %d.  Size: %d", static_cast<int>(j + 1),
                     static_cast<int>(frame.packetsPos + start), static_cast<int>(packet->header.PacketSize));
            frame.packets.seek(start + packet->header.PacketSize, "next packet");
        }
        if (!FrameHoldsPacket())
            m_emptyFrames.push_back(i + 1);
        ++m_physicalFrames;
        pos += size;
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
