#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/RecordFields.h"

// The little-endian records of the proprietary audio file, each described
// once by its fields in file order (see core/RecordFields.h), from which
// reading, writing and dumping follow; and the layout rules by version.

void ExplainAudioCoding(std::FILE* out, uint32_t coding);  // " : name"
void ExplainAudioRate(std::FILE* out, uint32_t code);      // " : Hz"

// Size(4) Coding(4) SampleRate(4) BitsPerSample(4)
struct AUD_Codec_Header {
    static constexpr const char* kName = "AUD_Codec_Header";
    static constexpr size_t kSize = 16;
    uint32_t Size = 0;
    uint32_t Coding = 0;
    uint32_t SampleRate = 0;  // rate code: Hz / 125 for 6000, 8000, 11000, 16000
    uint32_t BitsPerSample = 0;
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"Size"}, r.Size);
        f(Field{"Coding", FieldShow::kHex4, nullptr, "", 0, ExplainAudioCoding}, r.Coding);
        f(Field{"SampleRate", FieldShow::kHex4, nullptr, "", 0, ExplainAudioRate}, r.SampleRate);
        f(Field{"BitsPerSample"}, r.BitsPerSample);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<AUD_Codec_Header>() == AUD_Codec_Header::kSize);

// nIndex(4) offset(4) interval(4); versions 9 and 10, at offset 40
struct AUD_Header_IndxInfo {
    static constexpr const char* kName = "AUD_Header_IndxInfo";
    static constexpr size_t kSize = 12;
    uint32_t nIndex = 0;
    uint32_t offset = 0;
    uint32_t interval = 0;
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"nIndex"}, r.nIndex);
        f(Field{"offset"}, r.offset);
        f(Field{"interval"}, r.interval);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<AUD_Header_IndxInfo>() == AUD_Header_IndxInfo::kSize);

// MediaLengthMs(4) reserved(12); version 10, at offset 52
struct AUD_FileInfo {
    static constexpr const char* kName = "AUD_FileInfo";
    static constexpr size_t kSize = 16;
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
static_assert(FieldBytes<AUD_FileInfo>() == AUD_FileInfo::kSize);

// Size(4) CoderType(4) TimeStamp(4) RefLocalTime(4) SeqNo(2) m(2)
struct AUD_AudFrame_Native {
    static constexpr const char* kName = "AUD_AudFrame_Native";
    static constexpr size_t kSize = 20;
    uint32_t Size = 0;  // header, extension-size field and payload; not the extension bytes
    uint32_t CoderType = 0;
    uint32_t TimeStamp = 0;
    uint32_t RefLocalTime = 0;
    uint16_t SeqNo = 0;
    uint16_t m = 0;
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"Size"}, r.Size);
        f(Field{"CoderType"}, r.CoderType);
        f(Field{"TimeStamp", FieldShow::kUnsigned}, r.TimeStamp);
        f(Field{"RefLocalTime", FieldShow::kUnsigned}, r.RefLocalTime);
        f(Field{"SeqNo"}, r.SeqNo);
        f(Field{"m"}, r.m);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<AUD_AudFrame_Native>() == AUD_AudFrame_Native::kSize);

// ExtDataSize(4); version 10, after each frame header
struct AUD_ExtDataSize {
    static constexpr const char* kName = "AUD_ExtDataSize";
    static constexpr size_t kSize = 4;
    uint32_t ExtDataSize = 0;
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"ExtDataSize"}, r.ExtDataSize);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<AUD_ExtDataSize>() == AUD_ExtDataSize::kSize);

// offset(4) timestamp(4) blocknum(4); versions 9 and 10, after the last frame
struct AUD_Indx {
    static constexpr const char* kName = "AUD_Indx";
    static constexpr size_t kSize = 12;
    uint32_t offset = 0;
    uint32_t timestamp = 0;
    uint32_t blocknum = 0;  // 1-based
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"offset", FieldShow::kUnsigned}, r.offset);
        f(Field{"timestamp", FieldShow::kUnsigned}, r.timestamp);
        f(Field{"blocknum", FieldShow::kUnsigned}, r.blocknum);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
};
static_assert(FieldBytes<AUD_Indx>() == AUD_Indx::kSize);

// The headers after the common one, as held in memory.
struct AudioHeaderRecord {
    AUD_Codec_Header codecHeader;
    AUD_Header_IndxInfo indxInfo;
    AUD_FileInfo fileInfo;
};

// The header of one frame, as held in memory.
struct AudioFrameHeaderRecord {
    AUD_AudFrame_Native frameHeader;
    uint32_t ExtDataSize = 0;
};

inline constexpr uint32_t kAudioIndexInterval = 4;
inline constexpr uint32_t kAudioIndexInfoOffset = 40;
inline constexpr uint32_t kAudioFileInfoOffset = 52;

const char* AudioCodingName(uint32_t coding);
const char* AudioVersionName(uint32_t version);
// Hz of a sample-rate code (48, 64, 88, 128); 0 for any other code.
uint32_t AudioRateCodeToHz(uint32_t code);
// Rate code of a sample rate (6000, 8000, 11000, 16000); 0 for any other.
uint32_t AudioHzToRateCode(uint32_t hz);
// The AMR codings, one a mode from the lowest rate up: AMR-NB 4.75 to
// 12.2 kbit/s are 26 to 33, AMR-WB 6.60 to 23.85 kbit/s 43 to 51.
inline constexpr uint32_t kAmrNbFirstCoding = 26;
inline constexpr uint32_t kAmrNbCodings = 8;
inline constexpr uint32_t kAmrWbFirstCoding = 43;
inline constexpr uint32_t kAmrWbCodings = 9;
constexpr bool IsNarrowbandCoding(uint32_t coding) { return coding - kAmrNbFirstCoding < kAmrNbCodings; }
constexpr bool IsWidebandCoding(uint32_t coding) { return coding - kAmrWbFirstCoding < kAmrWbCodings; }
// The G.722 codings, 48, 56 and 64 kbit/s: 40 to 42.
inline constexpr uint32_t kG722FirstCoding = 40;
inline constexpr uint32_t kG722Codings = 3;
constexpr bool IsG722Coding(uint32_t coding) { return coding - kG722FirstCoding < kG722Codings; }

uint32_t AudioHeaderSize(uint32_t version);
uint32_t AudioFirstFrameOffset(uint32_t version, uint32_t headerSize);
// Where the stored frames end. From version 9 the index table follows the
// last frame, so its offset ends them when it lies between the first frame
// and the end of the file; otherwise the file's end does.
uint32_t AudioFramesEnd(uint32_t version, uint32_t firstFrame, uint32_t indexOffset, uint32_t fileSize);
uint32_t AudioFileInfoOffset(uint32_t version);
uint32_t AudioFrameHeaderSize(uint32_t version);  // 24 in version 10, else 20
uint32_t AudioFrameSizeFromPayload(uint32_t version, uint32_t payload);

// Record readers: read at the current position, dump to dumpOut when given.
void ReadAudCodecHeader(std::FILE* f, AUD_Codec_Header* header, std::FILE* dumpOut, bool* widebandOut);
void ReadAudHeaderIndxInfo(std::FILE* f, AUD_Header_IndxInfo* info, std::FILE* dumpOut);
void ReadAudFileInfo(std::FILE* f, AUD_FileInfo* info, std::FILE* dumpOut);
void ReadAudExtDataSize(std::FILE* f, AUD_ExtDataSize* ext, std::FILE* dumpOut);
void ReadAudIndx(std::FILE* f, AUD_Indx* entry, std::FILE* dumpOut);
void ReadAudFrameNative(std::FILE* f, AUD_AudFrame_Native* header, std::FILE* dumpOut, bool longForm);

void WriteAudCodecHeader(std::FILE* f, const AUD_Codec_Header* header);
void WriteAudHeaderIndxInfo(std::FILE* f, const AUD_Header_IndxInfo* info);
void WriteAudFileInfo(std::FILE* f, const AUD_FileInfo* info);
void WriteAudExtDataSize(std::FILE* f, const AUD_ExtDataSize* ext);
void WriteAudIndx(std::FILE* f, const AUD_Indx* entry);
void WriteAudFrameNative(std::FILE* f, const AUD_AudFrame_Native* header);
void WriteAudPayload(std::FILE* f, uint32_t n, const uint8_t* data);
