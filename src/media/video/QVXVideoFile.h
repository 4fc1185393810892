#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "core/ReadCursor.h"
#include "core/SimpleException.h"
#include "media/QVXFile.h"
#include "media/video/PayloadLayout.h"
#include "media/video/VideoFrameBlock.h"
#include "media/video/VideoHeaderRecord.h"

class QVXMediaData;
struct VideoParams;

// A proprietary video file: headers, frames stored as the RTP packets that
// carried them, and from version 9 an I-frame index at the end. The class
// reads, scans, writes and converts any codec's file by itself; the codec
// classes derive from it and override the codec-dependent operations marked
// below (payload headers, I-frame test, packetising, header set-up).
//
// Reading: Initialize(false, nullptr), Open, then ScanFrames /
// LoadIndexTable / Rewind / BuildNextSample per 3GP sample (BuildHintSample
// reads one stored frame, packetless or not), or ConvertToVersion;
// Close. Writing: SetVersion, Initialize(true, params), set the start time
// stamps in m_vidHeaders, Open, WriteHeaders (placeholders), frames through
// PutVideoFrame or PutNextVideoFrame, Close (final headers and index).
class QVXVideoFile : public QVXFile {
public:
    QVXVideoFile();
    ~QVXVideoFile() override;

    [[nodiscard]] bool Close() override;
    [[nodiscard]] bool Rewind() override;
    // Frames that lie whole inside the file; restores the position. A damaged
    // frame stops the count with an error printed, not thrown. Also lists the
    // frames without a packet (m_emptyFrames).
    uint32_t ScanFrames() override;
    uint32_t ReadHeaders(std::FILE* dumpOut) override;
    void WriteHeaders() override;
    void WriteOwnIndexTable() override;
    void WriteFileHeaders(std::FILE* dest, uint32_t version) override;
    void WriteFrames(std::FILE* dest, uint32_t version) override;
    void ClearIndex() override;
    void AddIndexEntry(uint32_t offset, uint32_t timestamp, uint32_t framenum) override;
    void WriteIndexInfo(std::FILE* dest, uint32_t tableOffset) override;

    // Codec classes that write RTP headers of their own extend this.
    [[nodiscard]] virtual bool Initialize(bool writeMode, VideoParams* params);
    virtual void WriteCurrentFrameHeader();
    virtual void WritePackets();
    void WriteIndexTable(std::FILE* dest, uint32_t version) override;
    // Reads the next frame; with build, also its media sample (GetFrameData)
    // and its RTP hint sample (GetHintSample).
    [[nodiscard]] virtual bool BuildHintSample(std::FILE* dumpOut, bool build);
    // Reads on to the next frame that holds a packet and builds its media
    // sample (GetFrameData) and, withHint, its hint sample. A frame without a
    // packet has neither data nor a time of its own, so it is no 3GP sample:
    // it is passed over, as the scan lists it, and the hint samples' sample
    // numbers do not count it.
    [[nodiscard]] bool BuildNextSample(bool withHint);
    // Appends one packet's share of the depacketised frame to out: the
    // payload after its payload-format header. Overridden where the media
    // sample needs more than a plain copy (RFC 2429, H.264).
    // Bounded by `frame`, the whole media sample buffer; the packet's bytes go
    // at `at`. `layout` (when given) learns how the payload maps onto them,
    // from which its hint packet is built.
    virtual uint32_t GetFramePayload(std::span<const uint8_t> payload, std::span<uint8_t> frame, uint32_t at,
                                     PayloadLayout* layout);
    // 90 kHz ticks from the first frame to the packet last read or put.
    virtual uint32_t GetElapsedTime();
    virtual uint32_t GetFrameData(uint8_t** data);
    // Stores one RTP packet of an H.263 stream; only the H.263 classes can.
    [[nodiscard]] virtual bool PutVideoFrame(QVXMediaData*) { QVX_THROW("Cannot be called by base class"); }
    // Packetises and stores one 3GP sample (MPEG-4, H.264); nothing here.
    [[nodiscard]] virtual bool PutNextVideoFrame(const uint8_t* data, uint32_t size, double time, uint32_t,
                                                 uint32_t);
    // Takes the picture size from the stream; only the H.263 classes can.
    virtual void SetDimensions(const uint8_t*) { QVX_THROW("Cannot be called by base class"); }
    virtual uint32_t ReadCodecHeaders(std::FILE* dumpOut);
    // Bytes of payload-format header at the start of a payload; 0 here.
    virtual uint32_t GetPayloadHeaderSize(uint32_t size, const uint8_t* payload);
    virtual void InitializeHeaders();
    // Fills the codec information and configuration from m_params.
    virtual void SetupCodecHeaders();
    virtual void WriteFrameHeader(std::FILE* dest, uint32_t frameSize, uint32_t version);
    void UpdateFileInfo(std::FILE* dest, uint32_t version) override;
    virtual void ScanAllFrames();
    virtual void ReadFrameHeader(std::FILE* dumpOut);
    // Reads a packet header; returns its RTP timestamp.
    virtual uint32_t ReadPacket(VideoPacketRecord* packet, std::FILE* dumpOut);
    virtual void ReadPacketPayload(VideoPacketRecord* packet, std::FILE* dumpOut, bool wantData);
    // The I-frame test of the file's codec for a frame's first packet.
    virtual bool IsIFrame(const VideoPacketRecord* packet);

    // Moves the queued packets to the spare records, for the next frame.
    void ClearPackets();
    // A record for the next packet to queue, all zero like a new one: a
    // spare one when there is one.
    std::unique_ptr<VideoPacketRecord> TakePacketRecord();
    // Where the next frame goes in a file being written: asked of the file
    // once, then counted frame by frame, since asking the C library costs a
    // system call each time.
    uint32_t NextFramePosition();
    // Loads the stored I-frame table into m_index; a table that does not lie
    // inside the file is ignored with a warning.
    std::vector<VID_IframeIndx>* LoadIndexTable();

    VideoHeaderRecord m_vidHeaders;
    VideoFrameHeaderRecord m_frameHeader;
    std::unique_ptr<uint8_t[]> m_frameBuffer;  // the media sample
    uint32_t m_frameBufferSize = 0;
    uint32_t m_frameBufferCapacity = 0;  // kept from frame to frame, grown to the largest
    std::deque<std::unique_ptr<VideoPacketRecord>> m_packets;  // the frame being stored
    std::vector<std::unique_ptr<VideoPacketRecord>> m_sparePackets;  // records of earlier frames, for reuse
    int64_t m_nextFramePos = -1;  // -1: not known, ask the file
    std::vector<VID_IframeIndx> m_index;
    // Numbers (from 1) of the frames that the last scan found without a packet.
    std::vector<uint32_t> m_emptyFrames;
    uint32_t m_frameIndex = 0;
    uint32_t m_emptyFramesRead = 0;  // frames without a packet among the m_frameIndex read
    uint32_t m_droppedPackets = 0;
    uint32_t m_codecId = 4;
    VideoParams* m_params = nullptr;  // not owned
    bool m_firstPacket = true;
    uint32_t m_firstPacketMs = 0;
    uint32_t m_firstRtpTs = 0;
    uint32_t m_currentRtpTs = 0;
    uint32_t m_framePos = 0;

private:
    // Where the frame being copied starts in the source and the destination.
    struct FramePositions {
        uint64_t source = 0;
        uint64_t dest = 0;
    };
    // The RTP times of the first and the last frame that hold a packet: a
    // frame without one has no time to measure the media's length by.
    struct PacketTimeSpan {
        bool seen = false;
        uint32_t first = 0;
        uint32_t last = 0;
        void Add(uint32_t ts);
        [[nodiscard]] uint32_t Milliseconds() const;
    };

    // A stored frame read whole, its header in m_frameHeader: its number
    // (from 1), where its packets start in the file, and a cursor over them
    // that ends where the frame's padding begins.
    struct StoredFrame {
        uint32_t number = 0;
        uint64_t packetsPos = 0;
        ReadCursor packets;
    };
    // Every walk over the frames (the scan, the version conversion, the hint
    // samples) reads them through these, so that all of them accept and
    // refuse the same files: a frame holds at least its header, ends inside
    // the file and pads by at most kMaxPadBytes; a packet holds at least its
    // header and ends where its frame's packets end. `pos`: where the frame
    // starts, the file's position. Packet `number` counts from 1; a refused
    // packet is reported with its frame's number and its own.
    StoredFrame ReadStoredFrame(uint32_t number, uint64_t pos);
    void ReadStoredPacket(StoredFrame& frame, VideoPacketRecord* packet, uint32_t number, std::FILE* dumpOut);
    // A packet's payload (its size checked when its header was read) in the
    // frame read whole.
    static std::span<const uint8_t> PacketPayloadOf(ReadCursor& frame, const VideoPacketRecord& packet);
    // What reading a frame yields: nothing (the frame is skipped), its
    // media sample, or the sample and its hint sample.
    enum class FrameUse { kSkip, kSample, kSampleAndHint };
    [[nodiscard]] bool ReadFrameAs(std::FILE* dumpOut, FrameUse use);
    // Whether the frame whose header was read last holds a packet: the scan
    // and the readers that pass over empty frames ask the same question.
    bool FrameHoldsPacket() const;
    void ReadHintFrame(std::FILE* dumpOut, FrameUse use);
    // Depacketises one packet into the media sample and, withHint, gives it
    // its hint packet; returns the bytes it added to the sample.
    uint32_t AddHintPacket(const VID_RTPPacket& header, std::span<const uint8_t> payload, std::span<uint8_t> frame,
                           uint32_t copyOffset, bool withHint);
    // The record that packet headers are read into, kept from frame to frame:
    // a fresh one per frame would clear its whole payload area every time.
    VideoPacketRecord& ReadRecord();
    void CopyFrame(std::FILE* dest, uint32_t version, uint32_t frame, FramePositions* at, PacketTimeSpan* span);

    VideoFrameBlock m_frameBlock;
    std::unique_ptr<VideoPacketRecord> m_readRecord;
};
