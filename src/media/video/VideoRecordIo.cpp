#include "media/video/VideoRecordIo.h"

#include <cstdarg>
#include <cstring>

#include "core/FileIo.h"
#include "core/Log.h"
#include "media/MediaFormats.h"
#include "media/RecordIo.h"
#include "media/video/VideoLayout.h"

namespace {

[[gnu::format(printf, 2, 3)]] void Dump(std::FILE* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
}

int Int(uint32_t v) { return static_cast<int>(v); }

void DumpDci(std::FILE* out, const uint8_t* dci, uint32_t size)
{
    for (uint32_t i = 0; i < size; ++i) {
        Dump(out, "%02X ", dci[i]);
        if ((i + 1) % 16 == 0)
            Dump(out, "\n");
    }
    Dump(out, "\n");
}

// The configuration read is always the codec's whole record: a stored size
// that disagrees cannot be true of this file, and is reported, not used.
void WarnOnConfigSize(const VID_Header_CodecInfo& info, uint32_t recordSize)
{
    if (info.SizeOfCodecConfig != recordSize)
        QVX_WARN("Invalid codec configuration size %u for %.8s: its configuration has %u bytes; ignored",
                 info.SizeOfCodecConfig, info.VideoCodecName, recordSize);
}

void SkipExtension(std::FILE* f, uint32_t n)
{
    if (fseeko(f, static_cast<off_t>(n), SEEK_CUR) != 0)
        QVX_THROW("Unable to skip %u bytes of extended data", n);
}

}  // namespace

void ReadVidHeaderNTSInfo(std::FILE* f, VID_Header_NTSInfo* r, std::FILE* out)
{
    ReadRecord(f, *r);
    if (out == nullptr)
        return;
    Dump(out, "VID_Header_NTSInfo:\n");
    Dump(out, "  sizeof():                 %d\n  StartVideoNTS:            %u\n  StartAudioNTS:            %u\n",
         Int(r->kSize), r->StartVideoNTS, r->StartAudioNTS);
}

void ReadVidHeaderIndxInfo(std::FILE* f, VID_Header_IndxInfo* r, std::FILE* out)
{
    ReadRecord(f, *r);
    if (out == nullptr)
        return;
    Dump(out, "VID_Header_IndxInfo:\n");
    Dump(out, "  sizeof():                 %d\n  nIndex:                   %d\n  IOffset:                  %d\n",
         Int(r->kSize), Int(r->nIndex), Int(r->IOffset));
}

void ReadVidHeaderCodecInfo(std::FILE* f, VID_Header_CodecInfo* r, std::FILE* out)
{
    ReadRecord(f, *r);
    if (out == nullptr)
        return;
    // The name field need not end in a zero: print its eight bytes at most.
    Dump(out, "VID_Header_CodecInfo:\n");
    Dump(out,
         "  sizeof():                 %d\n  VideoCodecName:           %.8s\n"
         "  FrameRate:                0x%08X (16.16 format)\n  BitRate:                  %d (bits / second)\n"
         "  ImageWidth:               %d\n  ImageHeight:              %d\n  SizeOfCodecConfig:        %d\n",
         Int(r->kSize), r->VideoCodecName, r->FrameRate, Int(r->BitRate), Int(r->ImageWidth), Int(r->ImageHeight),
         Int(r->SizeOfCodecConfig));
}

void ReadVidH263CodecConfig(std::FILE* f, VID_Header_H263CodecConfig* r, std::FILE* out)
{
    ReadRecord(f, *r);
    if (out == nullptr)
        return;
    Dump(out, "VID_Header_H263CodecConfig:\n");
    Dump(out, "  sizeof():                 %d\n  profile:                  %d\n  level:                    %d\n",
         Int(r->kSize), Int(r->profile), Int(r->level));
}

void ReadVidH264CodecConfig(std::FILE* f, VID_Header_H264CodecConfig* r, std::FILE* out)
{
    ReadRecord(f, *r);
    if (out == nullptr)
        return;
    Dump(out, "VID_Header_H264CodecConfig:\n");
    Dump(out,
         "  sizeof():                 %d\n  profile:                  %d\n  profile_iop:              %d\n"
         "  level:                    %d\n  nalUnitLengthSize:        %d\n  dciSize:                  %d\n"
         "  dciBuffer:\n",
         Int(r->kSize), Int(r->profile), Int(r->profile_iop), Int(r->level), r->nalUnitLengthSize, r->dciSize);
    DumpDci(out, r->dciBuffer, r->dciSize);
}

void ReadVidMPEG4CodecConfig(std::FILE* f, VID_Header_MPEG4CodecConfig* r, std::FILE* out)
{
    ReadRecord(f, *r);
    if (out == nullptr)
        return;
    Dump(out, "VID_Header_MPEG4CodecConfig:\n");
    Dump(out,
         "  sizeof():                 %d\n  profilelevelID:           %d\n  dciSize:                  %d\n"
         "  dciBuffer:\n",
         Int(r->kSize), Int(r->profilelevelID), r->dciSize);
    DumpDci(out, r->dciBuffer, r->dciSize);
}

void ReadVidFileInfo(std::FILE* f, VID_FileInfo* r, std::FILE* out)
{
    ReadRecord(f, *r);
    if (out == nullptr)
        return;
    Dump(out, "VID_FileInfo:\n");
    Dump(out, "  sizeof():                 %d\n  MediaLengthMs:            %d\n", Int(r->kSize), Int(r->MediaLengthMs));
}

void ReadVidExtDataSize(std::FILE* f, VID_ExtDataSize* r, std::FILE* out)
{
    ReadRecord(f, *r);
    if (out == nullptr)
        return;
    Dump(out, "VID_ExtDataSize:\n");
    Dump(out, "  sizeof():                 %d\n  ExtDataSize:              %d\n", Int(r->kSize), Int(r->ExtDataSize));
}

void ReadVidFrameInfo(std::FILE* f, VID_FrameInfo* r, std::FILE* out)
{
    ReadRecord(f, *r);
    if (out == nullptr)
        return;
    Dump(out, "VID_FrameInfo:\n");
    Dump(out, "  sizeof():                 %d\n  frmFlags:                 0x%X\n", Int(r->kSize), r->frmFlags);
}

void ReadVidIframeIndx(std::FILE* f, VID_IframeIndx* r, std::FILE* out)
{
    ReadRecord(f, *r);
    if (out == nullptr)
        return;
    Dump(out, "VID_IframeIndx:\n");
    Dump(out,
         "  sizeof():                 %d\n  offset:                   %u\n  timestamp:                %u\n"
         "  framenum:                 %u\n",
         Int(r->kSize), r->offset, r->timestamp, r->framenum);
}

void ReadVidVideoFrame(std::FILE* f, VID_VideoFrame* r, std::FILE* out, bool longForm)
{
    ReadRecord(f, *r);
    if (out == nullptr)
        return;
    if (!longForm) {
        Dump(out, "%-8d %-8d %-8d ", Int(r->FrameSize), Int(r->PacketCount), Int(r->FramePad));
        return;
    }
    Dump(out, "VID_VideoFrame:\n");
    Dump(out,
         "  sizeof():                 %d\n  FrameSize:                %d\n  PacketCount:              %d\n"
         "  FramePad:                 %d\n",
         Int(r->kSize), Int(r->FrameSize), Int(r->PacketCount), Int(r->FramePad));
}

void ReadVidVideoFrameV2(std::FILE* f, VID_VideoFrameV2* r, std::FILE* out, bool longForm)
{
    ReadRecord(f, *r);
    if (out == nullptr)
        return;
    if (!longForm) {
        Dump(out, "%-8d %-8d %-8d ", Int(r->FrameSize), Int(r->PacketCount), Int(r->FramePad));
        return;
    }
    Dump(out, "VID_VideoFrameV2:\n");
    Dump(out,
         "  sizeof():                 %d\n  FrameSize:                %d\n  PacketCount:              %d\n"
         "  is_Iframe:                %d\n  FramePad:                 %d\n",
         Int(r->kSize), Int(r->FrameSize), Int(r->PacketCount), Int(r->is_Iframe), Int(r->FramePad));
}

void ReadVidRTPPacket(std::FILE* f, VID_RTPPacket* r, std::FILE* out, bool longForm)
{
    ReadRecord(f, *r);
    if (out == nullptr)
        return;
    if (!longForm) {
        Dump(out, "%-8d %-8d %08X %10u ", Int(r->PacketSize), Int(r->PktArriavalTimeOffset), r->PktRTPHeader1,
             r->PktRTPHeader2);
        return;
    }
    Dump(out, "VID_RTPPacket:\n");
    Dump(out,
         "  sizeof():                 %d\n  PacketSize:               %d\n  PktArriavalTimeOffset:    %d\n"
         "  PktRTPHeader1:            0x%X\n  PktRTPHeader2 (TS):       %u\n",
         Int(r->kSize), Int(r->PacketSize), Int(r->PktArriavalTimeOffset), r->PktRTPHeader1, r->PktRTPHeader2);
}

void WriteVidHeaderNTSInfo(std::FILE* f, const VID_Header_NTSInfo* r) { WriteRecord(f, *r); }
void WriteVidHeaderIndxInfo(std::FILE* f, const VID_Header_IndxInfo* r) { WriteRecord(f, *r); }
void WriteVidHeaderCodecInfo(std::FILE* f, const VID_Header_CodecInfo* r) { WriteRecord(f, *r); }
void WriteVidH263CodecConfig(std::FILE* f, const VID_Header_H263CodecConfig* r) { WriteRecord(f, *r); }
void WriteVidH264CodecConfig(std::FILE* f, const VID_Header_H264CodecConfig* r) { WriteRecord(f, *r); }
void WriteVidMPEG4CodecConfig(std::FILE* f, const VID_Header_MPEG4CodecConfig* r) { WriteRecord(f, *r); }
void WriteVidFileInfo(std::FILE* f, const VID_FileInfo* r) { WriteRecord(f, *r); }
void WriteVidExtDataSize(std::FILE* f, const VID_ExtDataSize* r) { WriteRecord(f, *r); }
void WriteVidFrameInfo(std::FILE* f, const VID_FrameInfo* r) { WriteRecord(f, *r); }
void WriteVidIframeIndx(std::FILE* f, const VID_IframeIndx* r) { WriteRecord(f, *r); }
void WriteVidVideoFrame(std::FILE* f, const VID_VideoFrame* r) { WriteRecord(f, *r); }
void WriteVidVideoFrameV2(std::FILE* f, const VID_VideoFrameV2* r) { WriteRecord(f, *r); }
void WriteVidRTPPacket(std::FILE* f, const VID_RTPPacket* r) { WriteRecord(f, *r); }

void ReadVidPayload(std::FILE* f, uint32_t n, uint8_t* buffer)
{
    if (buffer == nullptr) {
        if (fseeko(f, static_cast<off_t>(n), SEEK_CUR) != 0)
            QVX_THROW("Unable to seek past the sample payload - attempting to seek %d bytes from file position %d",
                      Int(n), static_cast<int>(ftello(f)));
        return;
    }
    if (n == 0)
        QVX_THROW("Unable to read %d bytes from file", 0);
    ReadExact(f, buffer, n);
}

void WriteVidPayload(std::FILE* f, uint32_t n, const uint8_t* data)
{
    QVX_DBG2("Writing %d bytes", Int(n));
    if (n == 0)
        QVX_THROW("Unable to write %d bytes to file", 0);
    WriteExact(f, data, n);
}

void WriteVideoFramePadding(std::FILE* f, uint32_t n)
{
    if (n == 0)
        return;
    if (n > 4)
        QVX_THROW("Invalid frame padding: %d", Int(n));
    static const uint8_t zeros[4] = {};
    WriteExact(f, zeros, n);
}

uint32_t ReadVideoCodecConfig(std::FILE* f, const char* codecName, VideoHeaderRecord* r, std::FILE* out)
{
    uint32_t codec = VideoCodecFromName(codecName);
    switch (codec) {
    case VIDEO_CODEC_H263:
    case VIDEO_CODEC_H263_1998:
        WarnOnConfigSize(r->CodecInfo, VID_Header_H263CodecConfig::kSize);
        ReadVidH263CodecConfig(f, &r->H263CodecConfig, out);
        break;
    case VIDEO_CODEC_MPEG4:
        WarnOnConfigSize(r->CodecInfo, VID_Header_MPEG4CodecConfig::kSize);
        ReadVidMPEG4CodecConfig(f, &r->MPEG4CodecConfig, out);
        break;
    case VIDEO_CODEC_H264:
        WarnOnConfigSize(r->CodecInfo, VID_Header_H264CodecConfig::kSize);
        ReadVidH264CodecConfig(f, &r->H264CodecConfig, out);
        break;
    default:
        break;
    }
    return codec;
}

void WriteVideoCodecConfig(std::FILE* f, const char* codecName, const VideoHeaderRecord* r)
{
    switch (VideoCodecFromName(codecName)) {
    case VIDEO_CODEC_H263:
    case VIDEO_CODEC_H263_1998:
        WriteVidH263CodecConfig(f, &r->H263CodecConfig);
        break;
    case VIDEO_CODEC_MPEG4:
        WriteVidMPEG4CodecConfig(f, &r->MPEG4CodecConfig);
        break;
    case VIDEO_CODEC_H264:
        WriteVidH264CodecConfig(f, &r->H264CodecConfig);
        break;
    default:
        break;
    }
}

void ReadVideoCodecHeaders(std::FILE* f, uint32_t version, VideoHeaderRecord* r, std::FILE* out)
{
    ReadVidHeaderNTSInfo(f, &r->NTSInfo, out);
    ReadVidHeaderIndxInfo(f, &r->IndxInfo, out);
    ReadVidHeaderCodecInfo(f, &r->CodecInfo, out);
    ReadVideoCodecConfig(f, r->CodecInfo.VideoCodecName, r, out);
    if (version >= 10)
        ReadVidFileInfo(f, &r->FileInfo, out);
}

void WriteVideoCodecHeaders(std::FILE* f, uint32_t version, uint32_t padSize, const VideoHeaderRecord* r)
{
    QVX_DBG("Writing video headers to version %d", Int(version));
    WriteVidHeaderNTSInfo(f, &r->NTSInfo);
    WriteVidHeaderIndxInfo(f, &r->IndxInfo);
    WriteVidHeaderCodecInfo(f, &r->CodecInfo);
    WriteVideoCodecConfig(f, r->CodecInfo.VideoCodecName, r);
    if (version >= 10)
        WriteVidFileInfo(f, &r->FileInfo);
    if (padSize != 0) {
        QVX_DBG("Padding bytes: %d", Int(padSize));
        if (padSize > 4)
            QVX_THROW("Invalid padding size found: %d", Int(padSize));
        static const uint8_t zeros[4] = {};
        WriteExact(f, zeros, padSize);
    }
}

void ReadVideoHeaders(std::FILE* f, PROP_Header_Info* h, VideoHeaderRecord* r, std::FILE* out)
{
    ReadPropHeader(f, h, out);
    if (!h->HasFileType(PROP_Header_Info::kVideoType))
        QVX_THROW("Not an QVX video file");
    ReadVideoCodecHeaders(f, h->Version, r, out);
    // Frames start at Size; a Size inside the headers would read them as frames.
    off_t headersEnd = ftello(f);
    if (headersEnd >= 0 && h->Size < static_cast<uint64_t>(headersEnd))
        QVX_THROW("Invalid header size %u: the headers end at %lld", h->Size, static_cast<long long>(headersEnd));
    QVX_DBG("Setting position of first frame to: %d", Int(h->Size));
    if (fseeko(f, static_cast<off_t>(h->Size), SEEK_SET) != 0)
        QVX_THROW("Unable to seek past headers");
}

void WriteVideoHeaders(std::FILE* f, const PROP_Header_Info* h, const VideoHeaderRecord* r)
{
    WritePropHeader(f, h);
    WriteVideoCodecHeaders(f, h->Version, h->PadSize, r);
}

void ReadVideoFrameHeaderForVersion(std::FILE* f, uint32_t version, VideoFrameHeaderRecord* r, std::FILE* out,
                                    bool longForm)
{
    if (version == 9) {
        ReadVidVideoFrameV2(f, &r->frameV2, out, longForm);
        return;
    }
    ReadVidVideoFrame(f, &r->frame, out, longForm);
    if (version < 10)
        return;
    VID_ExtDataSize ext;
    VID_FrameInfo info;
    ReadVidExtDataSize(f, &ext, longForm ? out : nullptr);
    ReadVidFrameInfo(f, &info, longForm ? out : nullptr);
    r->ExtDataSize = ext.ExtDataSize;
    r->frmFlags = info.frmFlags;
    if (r->ExtDataSize > VID_FrameInfo::kSize) {
        QVX_WARN("%d bytes of Extra extended data found in Packet", Int(r->ExtDataSize - 4));
        SkipExtension(f, r->ExtDataSize - 4);
    }
}

void WriteVideoFrameHeaderForVersion(std::FILE* f, uint32_t version, const VideoFrameHeaderRecord* r)
{
    QVX_DBG2("Writing frame headers to version %d", Int(version));
    if (version == 9) {
        WriteVidVideoFrameV2(f, &r->frameV2);
        return;
    }
    WriteVidVideoFrame(f, &r->frame);
    if (version < 10)
        return;
    VID_ExtDataSize ext;
    ext.ExtDataSize = r->ExtDataSize;
    VID_FrameInfo info;
    info.frmFlags = r->frmFlags;
    WriteVidExtDataSize(f, &ext);
    WriteVidFrameInfo(f, &info);
}

void ReadVideoPacketHeader(std::FILE* f, uint32_t version, VideoPacketRecord* r, std::FILE* out, bool longForm)
{
    ReadVidRTPPacket(f, &r->header, out, longForm);
    uint32_t headerSize = VideoPacketHeaderSize(version);
    // A size below the header would wrap the payload size to about 4 GiB.
    if (r->header.PacketSize < headerSize)
        QVX_THROW("Invalid packet size %u: smaller than its %u-byte packet header", r->header.PacketSize, headerSize);
    r->payloadSize = VideoPayloadSize(version, r->header.PacketSize);
    if (r->payloadSize > VideoPacketRecord::kMaxPayload)
        QVX_THROW("Invalid packet size %u: its payload of %u bytes exceeds the %u bytes a packet may hold",
                  r->header.PacketSize, r->payloadSize, VideoPacketRecord::kMaxPayload);
    if (version < 10)
        return;
    VID_ExtDataSize ext;
    ReadVidExtDataSize(f, &ext, longForm ? out : nullptr);
    r->ExtDataSize = ext.ExtDataSize;
    if (r->ExtDataSize != 0) {
        QVX_WARN("%d bytes of Extra extended data found in Packet", Int(r->ExtDataSize));
        SkipExtension(f, r->ExtDataSize);
    }
}

void WriteVideoPacketHeader(std::FILE* f, uint32_t version, const VideoPacketRecord* r)
{
    WriteVidRTPPacket(f, &r->header);
    if (version < 10)
        return;
    VID_ExtDataSize ext;
    ext.ExtDataSize = r->ExtDataSize;
    WriteVidExtDataSize(f, &ext);
}
