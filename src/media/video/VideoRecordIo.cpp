#include "media/video/VideoRecordIo.h"

#include <cstring>

#include "core/FileIo.h"
#include "core/Log.h"
#include "media/MediaFormats.h"
#include "media/RecordIo.h"
#include "media/video/VideoLayout.h"

namespace {

int Int(uint32_t v) { return static_cast<int>(v); }

// Reads a record and dumps it when out is given.
template <typename Source, typename R>
void ReadShown(Source&& in, R& r, std::FILE* out)
{
    in.Read(r);
    if (out != nullptr)
        DumpFields(out, r);
}

// The configuration read is always the codec's whole record: a stored size
// that disagrees cannot be true of this file, and is reported, not used.
void WarnOnConfigSize(const VID_Header_CodecInfo& info, uint32_t recordSize)
{
    if (info.SizeOfCodecConfig != recordSize)
        QVX_WARN("Invalid codec configuration size %u for %.8s: its configuration has %u bytes; ignored",
                 info.SizeOfCodecConfig, info.VideoCodecName, recordSize);
}

template <typename R>
void ReadDumped(std::FILE* f, R* r, std::FILE* out)
{
    ReadShown(FileRecordSource{f}, *r, out);
}

// The packet table's row of a frame: its three sizes, no I-frame mark.
template <typename Frame>
void DumpFrameRow(std::FILE* out, const Frame& r)
{
    std::fprintf(out, "%-8d %-8d %-8d ", Int(r.FrameSize), Int(r.PacketCount), Int(r.FramePad));
}

// The long form dumps the record; the short form prints its table row.
template <typename R, typename Row>
void DumpRecordOrRow(std::FILE* out, const R& r, bool longForm, Row row)
{
    if (out == nullptr)
        return;
    if (longForm)
        DumpFields(out, r);
    else
        row(out, r);
}

void DumpPacketRow(std::FILE* out, const VID_RTPPacket& r)
{
    std::fprintf(out, "%-8d %-8d %08X %10u ", Int(r.PacketSize), Int(r.PktArriavalTimeOffset), r.PktRTPHeader1,
                 r.PktRTPHeader2);
}

}  // namespace

uint32_t ReadVideoFrameHeaderFixed(std::FILE* f, uint32_t version, VideoFrameHeaderRecord* r, std::FILE* out,
                                   bool longForm)
{
    FileRecordSource in{f};
    if (version == 9) {
        in.Read(r->frameV2);
        DumpRecordOrRow(out, r->frameV2, longForm, DumpFrameRow<VID_VideoFrameV2>);
        return 0;
    }
    in.Read(r->frame);
    DumpRecordOrRow(out, r->frame, longForm, DumpFrameRow<VID_VideoFrame>);
    if (version < 10)
        return 0;
    VID_ExtDataSize ext;
    VID_FrameInfo info;
    ReadShown(in, ext, longForm ? out : nullptr);
    ReadShown(in, info, longForm ? out : nullptr);
    r->ExtDataSize = ext.ExtDataSize;
    r->frmFlags = info.frmFlags;
    if (r->ExtDataSize <= VID_FrameInfo::kSize)
        return 0;
    QVX_WARN("%d bytes of Extra extended data found in Packet", Int(r->ExtDataSize - 4));
    return r->ExtDataSize - 4;
}

namespace {

template <typename Source>
void ReadPacketHeaderFrom(Source& in, uint32_t version, VideoPacketRecord* r, std::FILE* out, bool longForm)
{
    in.Read(r->header);
    DumpRecordOrRow(out, r->header, longForm, DumpPacketRow);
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
    ReadShown(in, ext, longForm ? out : nullptr);
    r->ExtDataSize = ext.ExtDataSize;
    if (r->ExtDataSize != 0) {
        QVX_WARN("%d bytes of Extra extended data found in Packet", Int(r->ExtDataSize));
        in.Skip(r->ExtDataSize, "extended data");
    }
}

}  // namespace

void ReadVidHeaderNTSInfo(std::FILE* f, VID_Header_NTSInfo* r, std::FILE* out) { ReadDumped(f, r, out); }
void ReadVidHeaderIndxInfo(std::FILE* f, VID_Header_IndxInfo* r, std::FILE* out) { ReadDumped(f, r, out); }
void ReadVidHeaderCodecInfo(std::FILE* f, VID_Header_CodecInfo* r, std::FILE* out) { ReadDumped(f, r, out); }
void ReadVidH263CodecConfig(std::FILE* f, VID_Header_H263CodecConfig* r, std::FILE* out) { ReadDumped(f, r, out); }
void ReadVidH264CodecConfig(std::FILE* f, VID_Header_H264CodecConfig* r, std::FILE* out) { ReadDumped(f, r, out); }
void ReadVidMPEG4CodecConfig(std::FILE* f, VID_Header_MPEG4CodecConfig* r, std::FILE* out) { ReadDumped(f, r, out); }
void ReadVidFileInfo(std::FILE* f, VID_FileInfo* r, std::FILE* out) { ReadDumped(f, r, out); }
void ReadVidExtDataSize(std::FILE* f, VID_ExtDataSize* r, std::FILE* out) { ReadDumped(f, r, out); }
void ReadVidFrameInfo(std::FILE* f, VID_FrameInfo* r, std::FILE* out) { ReadDumped(f, r, out); }
void ReadVidIframeIndx(std::FILE* f, VID_IframeIndx* r, std::FILE* out) { ReadDumped(f, r, out); }
void ReadVidVideoFrame(std::FILE* f, VID_VideoFrame* r, std::FILE* out, bool longForm)
{
    ReadRecord(f, *r);
    DumpRecordOrRow(out, *r, longForm, DumpFrameRow<VID_VideoFrame>);
}

void ReadVidVideoFrameV2(std::FILE* f, VID_VideoFrameV2* r, std::FILE* out, bool longForm)
{
    ReadRecord(f, *r);
    DumpRecordOrRow(out, *r, longForm, DumpFrameRow<VID_VideoFrameV2>);
}

void ReadVidRTPPacket(std::FILE* f, VID_RTPPacket* r, std::FILE* out, bool longForm)
{
    ReadRecord(f, *r);
    DumpRecordOrRow(out, *r, longForm, DumpPacketRow);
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

std::span<const uint8_t> VideoPacketPayload(ReadCursor& frame, uint32_t n)
{
    if (n == 0)
        QVX_THROW("Unable to read %d bytes from file", 0);
    return frame.bytes(n, "packet payload");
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
    if (n != 0)
        WritePadding(f, n, "Invalid frame padding");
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
        WritePadding(f, padSize);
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
    const uint32_t extension = ReadVideoFrameHeaderFixed(f, version, r, out, longForm);
    if (extension != 0)
        FileRecordSource{f}.Skip(extension, "extended data");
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
    FileRecordSource in{f};
    ReadPacketHeaderFrom(in, version, r, out, longForm);
}

void ReadVideoPacketHeader(ReadCursor& in, uint32_t version, VideoPacketRecord* r, std::FILE* out, bool longForm)
{
    CursorRecordSource source{in};
    ReadPacketHeaderFrom(source, version, r, out, longForm);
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
