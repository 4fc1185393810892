#pragma once

#include <cstddef>
#include <cstdint>

#include "core/RecordFields.h"

// The stored records of the proprietary video file, little-endian, each
// described once by its fields in file order (see core/RecordFields.h), from
// which reading, writing and dumping follow. Nothing relies on struct layout.

struct VID_Header_NTSInfo {
    static constexpr size_t kSize = 8;
    static constexpr const char* kName = "VID_Header_NTSInfo";
    uint32_t StartVideoNTS = 0;
    uint32_t StartAudioNTS = 0;
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"StartVideoNTS", FieldShow::kUnsigned}, r.StartVideoNTS);
        f(Field{"StartAudioNTS", FieldShow::kUnsigned}, r.StartAudioNTS);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<VID_Header_NTSInfo>() == VID_Header_NTSInfo::kSize);

struct VID_Header_IndxInfo {
    static constexpr size_t kSize = 8;
    static constexpr const char* kName = "VID_Header_IndxInfo";
    uint32_t nIndex = 0;
    uint32_t IOffset = 0;
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"nIndex"}, r.nIndex);
        f(Field{"IOffset"}, r.IOffset);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<VID_Header_IndxInfo>() == VID_Header_IndxInfo::kSize);

struct VID_Header_CodecInfo {
    static constexpr size_t kSize = 28;
    static constexpr const char* kName = "VID_Header_CodecInfo";
    char VideoCodecName[8] = {};  // zero-padded, not always zero-terminated
    uint32_t FrameRate = 0;       // whole frames << 16 | hundredths
    uint32_t BitRate = 0;
    uint32_t ImageWidth = 0;
    uint32_t ImageHeight = 0;
    uint32_t SizeOfCodecConfig = 0;
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"VideoCodecName", FieldShow::kText}, r.VideoCodecName);
        f(Field{"FrameRate", FieldShow::kHex8, nullptr, " (16.16 format)"}, r.FrameRate);
        f(Field{"BitRate", FieldShow::kSigned, nullptr, " (bits / second)"}, r.BitRate);
        f(Field{"ImageWidth"}, r.ImageWidth);
        f(Field{"ImageHeight"}, r.ImageHeight);
        f(Field{"SizeOfCodecConfig"}, r.SizeOfCodecConfig);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<VID_Header_CodecInfo>() == VID_Header_CodecInfo::kSize);

struct VID_Header_H263CodecConfig {
    static constexpr size_t kSize = 8;
    static constexpr const char* kName = "VID_Header_H263CodecConfig";
    uint32_t profile = 0;
    uint32_t level = 0;
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"profile"}, r.profile);
        f(Field{"level"}, r.level);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<VID_Header_H263CodecConfig>() == VID_Header_H263CodecConfig::kSize);

inline constexpr uint32_t kVideoDciBufferSize = 350;

// The dumps show the DCI's size, then its bytes, after the other fields.
inline constexpr Field kVideoDciSizeField{"dciSize", FieldShow::kSigned, nullptr, "", 1};
inline constexpr Field kVideoDciBufferField{"dciBuffer", FieldShow::kHexBlock, nullptr, "", 2};

struct VID_Header_MPEG4CodecConfig {
    static constexpr size_t kSize = 356;
    static constexpr const char* kName = "VID_Header_MPEG4CodecConfig";
    uint32_t profilelevelID = 0;
    uint8_t dciBuffer[kVideoDciBufferSize] = {};
    uint16_t dciSize = 0;  // at most 350 once read
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"profilelevelID"}, r.profilelevelID);
        f(kVideoDciBufferField, UsedBytes{r.dciBuffer, r.dciSize});
        f(kVideoDciSizeField, r.dciSize);
    }
    void AfterRead();
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<VID_Header_MPEG4CodecConfig>() == VID_Header_MPEG4CodecConfig::kSize);

struct VID_Header_H264CodecConfig {
    static constexpr size_t kSize = 368;
    static constexpr const char* kName = "VID_Header_H264CodecConfig";
    uint32_t profile = 0;
    uint32_t profile_iop = 0;
    uint32_t level = 0;
    uint8_t dciBuffer[kVideoDciBufferSize] = {};
    uint16_t dciSize = 0;  // at most 350 once read
    uint8_t nalUnitLengthSize = 0;
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"profile"}, r.profile);
        f(Field{"profile_iop"}, r.profile_iop);
        f(Field{"level"}, r.level);
        f(kVideoDciBufferField, UsedBytes{r.dciBuffer, r.dciSize});
        f(kVideoDciSizeField, r.dciSize);
        f(Field{"nalUnitLengthSize"}, r.nalUnitLengthSize);
        f(Field{"padding", FieldShow::kHidden}, ZeroBytes<3>{});
    }
    void AfterRead();
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<VID_Header_H264CodecConfig>() == VID_Header_H264CodecConfig::kSize);

// Version 10 only.
struct VID_FileInfo {
    static constexpr size_t kSize = 16;
    static constexpr const char* kName = "VID_FileInfo";
    uint32_t MediaLengthMs = 0;
    uint8_t reserved[12] = {};
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"MediaLengthMs"}, r.MediaLengthMs);
        f(Field{"reserved", FieldShow::kHidden}, r.reserved);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<VID_FileInfo>() == VID_FileInfo::kSize);

struct VID_ExtDataSize {
    static constexpr size_t kSize = 4;
    static constexpr const char* kName = "VID_ExtDataSize";
    uint32_t ExtDataSize = 0;
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"ExtDataSize"}, r.ExtDataSize);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<VID_ExtDataSize>() == VID_ExtDataSize::kSize);

struct VID_FrameInfo {
    static constexpr size_t kSize = 4;
    static constexpr const char* kName = "VID_FrameInfo";
    uint32_t frmFlags = 0;  // bit 0 marks an I-frame
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"frmFlags", FieldShow::kHex}, r.frmFlags);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<VID_FrameInfo>() == VID_FrameInfo::kSize);

struct VID_IframeIndx {
    static constexpr size_t kSize = 12;
    static constexpr const char* kName = "VID_IframeIndx";
    uint32_t offset = 0;     // of the I-frame's frame header
    uint32_t timestamp = 0;  // RTP timestamp of its first packet
    uint32_t framenum = 0;   // counted from 1
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"offset", FieldShow::kUnsigned}, r.offset);
        f(Field{"timestamp", FieldShow::kUnsigned}, r.timestamp);
        f(Field{"framenum", FieldShow::kUnsigned}, r.framenum);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<VID_IframeIndx>() == VID_IframeIndx::kSize);

// Versions 7, 8 and 10.
struct VID_VideoFrame {
    static constexpr size_t kSize = 12;
    static constexpr const char* kName = "VID_VideoFrame";
    uint32_t FrameSize = 0;
    uint32_t PacketCount = 0;
    uint32_t FramePad = 0;
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"FrameSize"}, r.FrameSize);
        f(Field{"PacketCount"}, r.PacketCount);
        f(Field{"FramePad"}, r.FramePad);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<VID_VideoFrame>() == VID_VideoFrame::kSize);

// Version 9.
struct VID_VideoFrameV2 {
    static constexpr size_t kSize = 16;
    static constexpr const char* kName = "VID_VideoFrameV2";
    uint32_t FrameSize = 0;
    uint32_t PacketCount = 0;
    uint32_t is_Iframe = 0;
    uint32_t FramePad = 0;
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"FrameSize"}, r.FrameSize);
        f(Field{"PacketCount"}, r.PacketCount);
        f(Field{"is_Iframe"}, r.is_Iframe);
        f(Field{"FramePad"}, r.FramePad);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<VID_VideoFrameV2>() == VID_VideoFrameV2::kSize);

struct VID_RTPPacket {
    static constexpr size_t kSize = 16;
    static constexpr const char* kName = "VID_RTPPacket";
    uint32_t PacketSize = 0;             // header + payload
    uint32_t PktArriavalTimeOffset = 0;  // 90 kHz ticks after the file's first packet
    uint32_t PktRTPHeader1 = 0;          // first RTP header word: V P X CC M PT sequence
    uint32_t PktRTPHeader2 = 0;          // RTP timestamp
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"PacketSize"}, r.PacketSize);
        f(Field{"PktArriavalTimeOffset"}, r.PktArriavalTimeOffset);
        f(Field{"PktRTPHeader1", FieldShow::kHex}, r.PktRTPHeader1);
        f(Field{"PktRTPHeader2", FieldShow::kUnsigned, "PktRTPHeader2 (TS)"}, r.PktRTPHeader2);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<VID_RTPPacket>() == VID_RTPPacket::kSize);
