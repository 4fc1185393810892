#include "media/video/QVXVideoFile.h"

#include <cstring>
#include <new>

#include "core/FileIo.h"
#include "core/Log.h"
#include "media/MediaFormats.h"
#include "media/RecordIo.h"
#include "media/video/VideoLayout.h"
#include "media/video/VideoParams.h"
#include "media/video/H263Payload.h"
#include "media/video/Mpeg4Payload.h"
#include "media/video/VideoRecordIo.h"

QVXVideoFile::QVXVideoFile() { m_version = 10; }

QVXVideoFile::~QVXVideoFile() = default;

void QVXVideoFile::ClearPackets()
{
    for (auto& packet : m_packets)
        m_sparePackets.push_back(std::move(packet));
    m_packets.clear();
}

std::unique_ptr<VideoPacketRecord> QVXVideoFile::TakePacketRecord()
{
    if (m_sparePackets.empty()) {
        std::unique_ptr<VideoPacketRecord> packet(new (std::nothrow) VideoPacketRecord());
        if (!packet)
            QVX_THROW("Unable to allocate packet");
        return packet;
    }
    std::unique_ptr<VideoPacketRecord> packet = std::move(m_sparePackets.back());
    m_sparePackets.pop_back();
    // Only the payload bytes in use are ever written or read: clearing the
    // rest would cost more than the packet itself.
    packet->header = {};
    packet->ExtDataSize = 0;
    packet->payloadSize = 0;
    return packet;
}

uint32_t QVXVideoFile::NextFramePosition()
{
    if (m_nextFramePos < 0)
        m_nextFramePos = static_cast<int64_t>(TellFile(m_file));
    return Offset32(static_cast<uint64_t>(m_nextFramePos));
}

bool QVXVideoFile::Initialize(bool writeMode, VideoParams* params)
{
    return QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        m_writeMode = writeMode;
        m_params = params;
        // The wording is the other way round, and users' logs rely on it.
        QVX_DBG("Initializing as %s", writeMode ? "Decoder" : "Encoder");
        if (writeMode) {
            if (params == nullptr)
                QVX_THROW("Must supply decoder parameters");
            InitializeHeaders();
        }
        return true;
    });
}

void QVXVideoFile::InitializeHeaders()
{
    m_propHeader.SetFileType(PROP_Header_Info::kVideoType);
    m_propHeader.Size = VideoTotalHeaderSize(m_version, m_params->codecId);
    m_propHeader.Version = m_version;
    m_propHeader.PadSize = VideoHeaderPadding(m_version, m_params->codecId);
    m_propHeader.nFrames = 0;
    m_vidHeaders.NTSInfo = {};
    m_vidHeaders.IndxInfo = {};
    m_vidHeaders.FileInfo.MediaLengthMs = m_params->mediaLengthMs;
    SetupCodecHeaders();
}

void QVXVideoFile::SetupCodecHeaders() { QVX_WARN("This should not be called"); }

uint32_t QVXVideoFile::ReadHeaders(std::FILE* dumpOut)
{
    ReadVideoHeaders(m_file, &m_propHeader, &m_vidHeaders, dumpOut);
    m_version = m_propHeader.Version;
    m_codecId = VideoCodecFromName(m_vidHeaders.CodecInfo.VideoCodecName);
    m_firstFrameOffset = m_propHeader.Size;
    m_frameIndex = 0;
    m_emptyFramesRead = 0;
    m_droppedPackets = 0;
    m_currentRtpTs = 0;
    return 0;
}

uint32_t QVXVideoFile::ReadCodecHeaders(std::FILE* dumpOut)
{
    ReadVideoCodecHeaders(m_file, m_version, &m_vidHeaders, dumpOut);
    m_firstFrameOffset = TellOffset32(m_file);
    return m_firstFrameOffset;
}

void QVXVideoFile::WriteHeaders() { WriteVideoHeaders(m_file, &m_propHeader, &m_vidHeaders); }

bool QVXVideoFile::Rewind()
{
    m_frameIndex = 0;
    m_emptyFramesRead = 0;
    m_droppedPackets = 0;
    m_firstPacket = true;
    m_firstPacketMs = 0;
    m_firstRtpTs = 0;
    m_currentRtpTs = 0;
    m_framePos = 0;
    m_nextFramePos = -1;
    return QVXFile::Rewind();
}

bool QVXVideoFile::Close()
{
    m_nextFramePos = -1;
    if (m_writeMode) {
        QVX_DBG("Closing decoder");
        if (m_file != nullptr) {
            SeekFile(m_file, 0);
            WriteHeaders();
            WriteOwnIndexTable();
            // A write the C library still holds would be lost silently:
            // a file whose last bytes never reached the disk is a failure.
            int flushed = std::fflush(m_file);
            int closed = std::fclose(m_file);
            m_file = nullptr;
            if (flushed != 0 || closed != 0)
                QVX_THROW("Unable to write file %s", m_fileName.c_str());
        }
    } else {
        QVX_DBG("Closing encoder");
    }
    return QVXFile::Close();
}

void QVXVideoFile::WriteOwnIndexTable() { WriteIndexTable(m_file, m_version); }

void QVXVideoFile::ClearIndex() { m_index.clear(); }

void QVXVideoFile::AddIndexEntry(uint32_t offset, uint32_t timestamp, uint32_t framenum)
{
    m_index.push_back(VID_IframeIndx{offset, timestamp, framenum});
}

// nIndex(4) IOffset(4) at offset 32, after the common header and the start time stamps
void QVXVideoFile::WriteIndexInfo(std::FILE* dest, uint32_t tableOffset)
{
    VID_Header_IndxInfo info;
    info.nIndex = static_cast<uint32_t>(m_index.size());
    info.IOffset = tableOffset;
    SeekFile(dest, PROP_Header_Info::kSize + VID_Header_NTSInfo::kSize);
    WriteVidHeaderIndxInfo(dest, &info);
}

void QVXVideoFile::WriteIndexTable(std::FILE* dest, uint32_t version)
{
    if (version < 9)
        return;
    if (fseeko(dest, 0, SEEK_END) != 0)
        QVX_THROW("Unable to seek to end of file.");
    uint32_t tableOffset = TellOffset32(dest);
    for (const VID_IframeIndx& entry : m_index)
        WriteVidIframeIndx(dest, &entry);
    WriteIndexInfo(dest, tableOffset);
}

void QVXVideoFile::WriteCurrentFrameHeader() { WriteVideoFrameHeaderForVersion(m_file, m_version, &m_frameHeader); }

void QVXVideoFile::WritePackets()
{
    for (const auto& packet : m_packets) {
        if (packet->payloadSize > VideoPacketRecord::kMaxPayload)
            QVX_THROW("Packet payload of %u bytes exceeds the %u bytes a packet may hold", packet->payloadSize,
                      VideoPacketRecord::kMaxPayload);
        WriteVideoPacketHeader(m_file, m_version, packet.get());
        WriteVidPayload(m_file, packet->payloadSize, packet->payload);
    }
}

uint32_t QVXVideoFile::GetFramePayload(std::span<const uint8_t> payload, std::span<uint8_t> frame, uint32_t at,
                                       PayloadLayout* layout)
{
    if (at > frame.size())
        QVX_THROW("Media sample offset %u lies past the %zu-byte frame buffer", at, frame.size());
    PayloadOutput out(frame.subspan(at));
    return StripPayloadHeader(payload, GetPayloadHeaderSize(static_cast<uint32_t>(payload.size()), payload.data()),
                              out, layout);
}

uint32_t QVXVideoFile::GetPayloadHeaderSize(uint32_t, const uint8_t*) { return 0; }

uint32_t QVXVideoFile::GetElapsedTime() { return m_currentRtpTs - m_firstRtpTs; }

uint32_t QVXVideoFile::GetFrameData(uint8_t** data)
{
    QVX_DBG2("Frame data pointer: 0x%X  Size: %d", static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_frameBuffer.get())),
             static_cast<int>(m_frameBufferSize));
    *data = m_frameBuffer.get();
    return m_frameBufferSize;
}

bool QVXVideoFile::PutNextVideoFrame(const uint8_t*, uint32_t, double, uint32_t, uint32_t) { return true; }

void QVXVideoFile::ReadFrameHeader(std::FILE* dumpOut)
{
    ReadVideoFrameHeaderForVersion(m_file, m_version, &m_frameHeader, dumpOut, false);
}

uint32_t QVXVideoFile::ReadPacket(VideoPacketRecord* packet, std::FILE* dumpOut)
{
    ReadVideoPacketHeader(m_file, m_version, packet, dumpOut, false);
    m_currentRtpTs = packet->header.PktRTPHeader2;
    return m_currentRtpTs;
}

QVXVideoFile::StoredFrame QVXVideoFile::ReadStoredFrame(uint32_t number, uint64_t pos)
{
    const uint32_t headerSize = m_frameBlock.ReadHeader(m_file, m_version, &m_frameHeader, nullptr, false);
    const uint32_t size = VideoFrameGetSize(m_version, &m_frameHeader);
    const auto corrupt = [&] {
        QVX_THROW("Video frame %d appears to be corrupt.  File position: %u  File size: %u  Frame size: %u",
                  static_cast<int>(number), static_cast<uint32_t>(pos), m_fileSize, size);
    };
    // Compared as `size > end - pos`, which cannot overflow.
    if (pos > m_fileSize || size > m_fileSize - pos || size < headerSize)
        corrupt();
    const uint32_t pad = VideoFrameGetPad(m_version, &m_frameHeader);
    if (pad > kMaxPadBytes)
        QVX_THROW("Invalid frame padding: %d", static_cast<int>(pad));
    ReadCursor rest = m_frameBlock.ReadRest(m_file, size, m_fileSize - pos - headerSize);
    StoredFrame frame;
    frame.number = number;
    frame.packetsPos = pos + headerSize + rest.position();
    if (pad > rest.remaining())
        corrupt();
    frame.packets = rest.sub(rest.remaining() - pad, "packets");
    return frame;
}

void QVXVideoFile::ReadStoredPacket(StoredFrame& frame, VideoPacketRecord* packet, uint32_t number,
                                    std::FILE* dumpOut)
{
    ReadCursor& in = frame.packets;
    const size_t start = in.position();
    try {
        ReadVideoPacketHeader(in, m_version, packet, dumpOut, false);
    } catch (const SimpleException& e) {
        QVX_THROW("Video packet %u in frame %u: %s", number, frame.number, e.Message().c_str());
    }
    const uint32_t packetSize = packet->header.PacketSize;
    if (packetSize > in.size() - start)
        QVX_THROW("Video packet %d in frame %d appears to be corrupt.  File position: %u  File size: %u  "
                  "Packet size: %u",
                  static_cast<int>(number), static_cast<int>(frame.number),
                  static_cast<uint32_t>(frame.packetsPos + start), m_fileSize, packetSize);
    m_currentRtpTs = packet->header.PktRTPHeader2;
}

std::span<const uint8_t> QVXVideoFile::PacketPayloadOf(ReadCursor& frame, const VideoPacketRecord& packet)
{
    if (packet.payloadSize > VideoPacketRecord::kMaxPayload)
        QVX_THROW("Packet payload of %u bytes exceeds the %u bytes a packet may hold", packet.payloadSize,
                  VideoPacketRecord::kMaxPayload);
    return VideoPacketPayload(frame, packet.payloadSize);
}

VideoPacketRecord& QVXVideoFile::ReadRecord()
{
    if (!m_readRecord)
        m_readRecord = std::make_unique<VideoPacketRecord>();
    return *m_readRecord;
}

void QVXVideoFile::ReadPacketPayload(VideoPacketRecord* packet, std::FILE*, bool wantData)
{
    // The record's buffer bounds the read here, whoever read the header.
    if (wantData && packet->payloadSize > VideoPacketRecord::kMaxPayload)
        QVX_THROW("Packet payload of %u bytes exceeds the %u bytes a packet may hold", packet->payloadSize,
                  VideoPacketRecord::kMaxPayload);
    ReadVidPayload(m_file, packet->payloadSize, wantData ? packet->payload : nullptr);
}

bool QVXVideoFile::IsIFrame(const VideoPacketRecord* packet)
{
    uint32_t size = packet->payloadSize < VideoPacketRecord::kMaxPayload ? packet->payloadSize
                                                                          : VideoPacketRecord::kMaxPayload;
    switch (m_codecId) {
    case VIDEO_CODEC_H263:
        return Rfc2190IsIFrame(size, packet->payload);
    case VIDEO_CODEC_H263_1998:
        return Rfc2429IsIFrame(size, packet->payload);
    case VIDEO_CODEC_MPEG4:
        return Mpeg4IsIFrame(packet->payload, size);
    case VIDEO_CODEC_H264:
        return false;
    default:
        QVX_THROW("Unknown Video Codec found: %d", static_cast<int>(m_codecId));
    }
}
