/*
 * Maps coding, version and rate codes to names and Hz, works out where headers, frames and the
 * index table lie for each version, and gives every record a reader and writer built on the
 * generic record I/O. The readers share ReadDumped, so any record read can also be dumped field by
 * field. The layout helpers are what the file classes use to place the first frame and the end of
 * the frames.
 */
#include "media/audio/AudioRecords.h"

#include "media/RecordIo.h"

// Used by ExplainAudioCoding when a codec header is dumped; any code not listed, such as 2 or 5,
// gives "Unknown".
const char* AudioCodingName(uint32_t coding)
{
    switch (coding) {
    case 1: return "OKI ADPCM";
    case 3: return "aLaw PCM";
    case 4: return "G.726";
    case 7: return "muLaw PCM";
    case 8: return "PCM";
    case 12: return "CELP Coder";
    case 13: return "Microsoft GSM";
    case 14: return "ETSI Standard Framing";
    case 15: return "TIPHON Bit Order";
    case 16: return "TRUESPEECH Coder";
    case 17: return "G.711 aLaw 8 bit";
    case 18: return "G.711 aLaw 16 bit";
    case 19: return "G.711 muLaw 8 bit";
    case 20: return "G.711 muLaw 16 bit";
    case 21: return "G.721";
    case 22: return "G.721 8 bit";
    case 23: return "G.721 16 bit";
    case 24: return "G.721 16 bit nibble swap";
    case 25: return "IMA ADPCM";
    case 26: return "AMR_NB_4_75K";
    case 27: return "AMR_NB_5_15K";
    case 28: return "AMR_NB_5_90K";
    case 29: return "AMR_NB_6_70K";
    case 30: return "AMR_NB_7_40K";
    case 31: return "AMR_NB_7_95K";
    case 32: return "AMR_NB_10_20K";
    case 33: return "AMR_NB_12_20K";
    case 34: return "G723_1_5_30K";
    case 35: return "G723_1_6_30K";
    case 40: return "G722_48K";
    case 41: return "G722_56K";
    case 42: return "G722_64K";
    case 43: return "AMR_WB_6_6K";
    case 44: return "AMR_WB_8_85K";
    case 45: return "AMR_WB_12_65K";
    case 46: return "AMR_WB_14_25K";
    case 47: return "AMR_WB_15_85K";
    case 48: return "AMR_WB_18_25K";
    case 49: return "AMR_WB_19_85K";
    case 50: return "AMR_WB_23_05K";
    case 51: return "AMR_WB_23_85K";
    case 255: return "FFT data";
    default: return "Unknown";
    }
}

const char* AudioVersionName(uint32_t version)
{
    switch (version) {
    case 8: return "Audio Version 8";
    case 9: return "Audio Version 9";
    case 10: return "Audio Version 10";
    default: return "Unknown Audio Version";
    }
}

// Only the four listed codes convert, each as code * 125, so 88 gives 11000 and 128 gives 16000.
// AudioHzToRateCode is the inverse on the same four values, and both give 0 for anything else.
uint32_t AudioRateCodeToHz(uint32_t code)
{
    switch (code) {
    case 48:
    case 64:
    case 88:
    case 128:
        return code * 125;
    default:
        return 0;
    }
}

uint32_t AudioHzToRateCode(uint32_t hz)
{
    switch (hz) {
    case 6000:
    case 8000:
    case 11000:
    case 16000:
        return hz / 125;
    default:
        return 0;
    }
}

// Version 8 and lower give 24 bytes, version 9 gives 52, and version 10 or any later version gives
// 68.
uint32_t AudioHeaderSize(uint32_t version) { return version < 9 ? 24 : version == 9 ? 52 : 68; }
// Before version 9 the first frame lies 16 bytes past the header size, so a 24-byte header puts it
// at 40. From version 9 the header size already reaches the first frame, at 52 or 68.
uint32_t AudioFirstFrameOffset(uint32_t version, uint32_t headerSize)
{
    return version < 9 ? headerSize + 16 : headerSize;
}
// Example: version 10, first frame 68, index offset 5000 and a file of 5120 bytes give 5000. An
// index offset of 0 or past 5120 falls back to 5120, and so does any version before 9.
uint32_t AudioFramesEnd(uint32_t version, uint32_t firstFrame, uint32_t indexOffset, uint32_t fileSize)
{
    return version >= 9 && indexOffset >= firstFrame && indexOffset <= fileSize ? indexOffset : fileSize;
}
uint32_t AudioFileInfoOffset(uint32_t version) { return version < 9 ? 40 : 52; }
// A version 10 frame header is 4 bytes longer, so AudioFrameSizeFromPayload gives 56 for a 32-byte
// payload in version 10 and 52 otherwise.
uint32_t AudioFrameHeaderSize(uint32_t version) { return version >= 10 ? 24 : 20; }
uint32_t AudioFrameSizeFromPayload(uint32_t version, uint32_t payload) { return payload + AudioFrameHeaderSize(version); }

void ExplainAudioCoding(std::FILE* out, uint32_t coding) { std::fprintf(out, " : %s", AudioCodingName(coding)); }
// An unknown rate code prints 0.
void ExplainAudioRate(std::FILE* out, uint32_t code) { std::fprintf(out, " : %d", int(AudioRateCodeToHz(code))); }

namespace {

// Reads one record at the current position, then dumps its fields when dumpOut is given. Every
// record reader below goes through here, so reading and dumping cannot drift apart.
template <typename R>
void ReadDumped(std::FILE* f, R* r, std::FILE* dumpOut)
{
    ReadRecord(f, *r);
    if (dumpOut)
        DumpFields(dumpOut, *r);
}

}  // namespace

// IsWidebandCoding subtracts 43 as unsigned, so codings 43 to 51 give true. Any lower coding wraps
// to a large value and gives false.
void ReadAudCodecHeader(std::FILE* f, AUD_Codec_Header* header, std::FILE* dumpOut, bool* widebandOut)
{
    ReadDumped(f, header, dumpOut);
    if (widebandOut)
        *widebandOut = IsWidebandCoding(header->Coding);
}

void ReadAudHeaderIndxInfo(std::FILE* f, AUD_Header_IndxInfo* info, std::FILE* dumpOut) { ReadDumped(f, info, dumpOut); }
void ReadAudFileInfo(std::FILE* f, AUD_FileInfo* info, std::FILE* dumpOut) { ReadDumped(f, info, dumpOut); }
void ReadAudExtDataSize(std::FILE* f, AUD_ExtDataSize* ext, std::FILE* dumpOut) { ReadDumped(f, ext, dumpOut); }
void ReadAudIndx(std::FILE* f, AUD_Indx* entry, std::FILE* dumpOut) { ReadDumped(f, entry, dumpOut); }

// The long form dumps every field. The short form prints one line of fixed-width columns that ends
// in a space and no newline, so the caller can add the payload's columns to the same line.
void ReadAudFrameNative(std::FILE* f, AUD_AudFrame_Native* header, std::FILE* dumpOut, bool longForm)
{
    ReadDumped(f, header, longForm ? dumpOut : nullptr);
    if (dumpOut && !longForm)
        std::fprintf(dumpOut, "%-8d %08X %-10u %08X %-10u %-8d ", int(header->Size), header->CoderType,
                     header->TimeStamp, header->RefLocalTime, unsigned(header->SeqNo), int(header->m));
}

// The writers emit fields in the order the readers expect, and none of them seeks.
void WriteAudCodecHeader(std::FILE* f, const AUD_Codec_Header* header) { WriteRecord(f, *header); }
void WriteAudHeaderIndxInfo(std::FILE* f, const AUD_Header_IndxInfo* info) { WriteRecord(f, *info); }
void WriteAudFileInfo(std::FILE* f, const AUD_FileInfo* info) { WriteRecord(f, *info); }
void WriteAudExtDataSize(std::FILE* f, const AUD_ExtDataSize* ext) { WriteRecord(f, *ext); }
void WriteAudIndx(std::FILE* f, const AUD_Indx* entry) { WriteRecord(f, *entry); }
void WriteAudFrameNative(std::FILE* f, const AUD_AudFrame_Native* header) { WriteRecord(f, *header); }
void WriteAudPayload(std::FILE* f, uint32_t n, const uint8_t* data) { WriteExact(f, data, n); }
