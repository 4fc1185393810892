#include "media/video/VideoDump.h"

#include <cstdarg>
#include <memory>
#include <span>
#include <vector>

#include "core/FileIo.h"
#include "core/Log.h"
#include "media/MediaFormats.h"
#include "media/PROP_Header_Info.h"
#include "media/QVXFile.h"
#include "media/video/RawVideoWriters.h"
#include "media/video/VideoFrameBlock.h"
#include "media/video/VideoFrameStatistics.h"
#include "media/video/VideoHeaderRecord.h"
#include "media/video/VideoLayout.h"
#include "media/video/VideoRecordIo.h"

namespace {

// Progress lines of a detailed rip go to standard error, unprefixed.
[[gnu::format(printf, 1, 2)]] void Progress(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
}

bool IsRip(uint32_t mode) { return mode == VideoDumpMode::kRip || mode == VideoDumpMode::kRipDetails; }

void SeekTo(std::FILE* in, uint64_t offset)
{
    if (offset > INT64_MAX || fseeko(in, static_cast<off_t>(offset), SEEK_SET) != 0)
        QVX_THROW("Unable to seek to offset %llu", static_cast<unsigned long long>(offset));
}

// Dumps and rips are written a line or a payload at a time: a large buffer
// turns that into a few large writes. The buffer must outlive the file.
FilePtr OpenOutput(const std::string& name, const char* mode, std::vector<char>* buffer)
{
    std::FILE* f = std::fopen(name.c_str(), mode);
    if (f == nullptr)
        QVX_THROW("Unable to open file: %s", name.c_str());
    buffer->resize(kLargeFileBuffer);
    std::setvbuf(f, buffer->data(), _IOFBF, buffer->size());
    return FilePtr(f);
}

// A close that fails loses what was still buffered: the output is incomplete.
void FinishOutput(FilePtr& file, const std::string& name)
{
    std::FILE* f = file.release();
    if (std::fclose(f) != 0)
        QVX_THROW("Unable to finish writing %s", name.c_str());
}

void PrintTableTitle(std::FILE* out)
{
    std::fprintf(out, "----------------------------------------------\n");
    std::fprintf(out, "%-8s %-8s %-8s %-8s %-8s %-8s %-8s %-8s %-10s %-10s\n", "Frame#", "Frm Sz", "Pkt Cnt", "Pad Sz",
                 "Pkt#", "Pkt Sz", "Tm Off", "RTP HDR", "RTP TS", "TS Delta");
}

// The rip's output name, refused when it would be written over the input
// (-r x.263 x on an H.263 file names its own input).
std::string RipName(const std::string& inputName, const std::string& outName, uint32_t codecId)
{
    const char* extension = RawVideoExtension(codecId);
    if (extension == nullptr)
        QVX_THROW("Unknown video file type %d", static_cast<int>(codecId));
    std::string name = outName + extension;
    RefuseSameFile(name, inputName);
    return name;
}

}  // namespace

const char* RawVideoExtension(uint32_t codecId)
{
    switch (codecId) {
    case VIDEO_CODEC_H263:
    case VIDEO_CODEC_H263_1998:
        return ".263";
    case VIDEO_CODEC_MPEG4:
        return ".m4v";
    case VIDEO_CODEC_H264:
        return ".264";
    default:
        return nullptr;
    }
}

void DumpVideoFile(const std::string& inputName, const std::string& outName, uint32_t mode)
{
    VideoHeaderRecord headers;
    PROP_Header_Info prop;
    const std::string csvName = inputName + ".csv";
    std::vector<char> textBuffer;
    std::vector<char> ripBuffer;
    FilePtr textOut;
    if (!IsRip(mode) && !outName.empty()) {
        // Opening the dump truncates it before the input is read.
        RefuseSameFile(outName, inputName);
        textOut = OpenOutput(outName, "w", &textBuffer);
    }
    std::FILE* out = textOut ? textOut.get() : stdout;

    std::vector<char> inBuffer;
    uint32_t fileSize = 0;
    FilePtr in(OpenFileForRead(inputName.c_str(), &fileSize, &inBuffer));
    // The statistics are a by-product: without their file the rip goes on.
    FilePtr csv;
    if (mode == VideoDumpMode::kRipDetails)
        csv.reset(std::fopen(csvName.c_str(), "w"));

    ReadVideoHeaders(in.get(), &prop, &headers, IsRip(mode) ? nullptr : out);
    const uint32_t codecId = VideoCodecFromName(headers.CodecInfo.VideoCodecName);

    if (mode != VideoDumpMode::kHeaders) {
        FilePtr ripOut;
        std::string ripName;
        if (mode == VideoDumpMode::kPacketTable)
            PrintTableTitle(out);
        if (IsRip(mode)) {
            ripName = RipName(inputName, outName, codecId);
            ripOut = OpenOutput(ripName, "wb", &ripBuffer);
            out = ripOut.get();
        }
        if (fseeko(in.get(), static_cast<off_t>(prop.Size), SEEK_SET) != 0)
            QVX_THROW("Unable to seek to first frame");
        const auto frameRate = static_cast<uint32_t>(RoundFrameRate(headers.CodecInfo.FrameRate));
        VideoFrameStatistics statistics(csv.get(), frameRate, prop.nFrames);
        DumpVideoFrames(prop.nFrames, prop.Version, codecId, mode, in.get(), fileSize, out, &statistics);
        if (mode == VideoDumpMode::kPacketTable || mode == VideoDumpMode::kFullDump) {
            if (prop.Version < 9) {
                std::fprintf(out, "No index table.\n");
            } else {
                std::fprintf(out, "Index table:\n");
                DumpVidIndexTable(in.get(), headers.IndxInfo.nIndex, headers.IndxInfo.IOffset, out);
            }
        }
        if (ripOut)
            FinishOutput(ripOut, ripName);
    }
    if (csv && std::fclose(csv.release()) != 0)
        QVX_WARN("Unable to finish writing %s", csvName.c_str());
    if (textOut)
        FinishOutput(textOut, outName);
}

void DumpVideoFrames(uint32_t nFrames, uint32_t version, uint32_t codecId, uint32_t mode, std::FILE* in,
                     uint64_t fileSize, std::FILE* out, VideoFrameStatistics* statistics)
{
    uint32_t lastTimestamp = 0;
    // The position is kept here: asking the C library would cost a system
    // call per frame, and a seek would throw its read buffer away.
    uint64_t pos = TellFile(in);
    VideoFrameBlock block;
    for (uint32_t k = 1; k <= nFrames; ++k) {
        VideoFrameHeaderRecord frame;
        std::FILE* headerOut = nullptr;
        bool longForm = false;
        switch (mode) {
        case VideoDumpMode::kPacketTable:
            std::fprintf(out, "%-8d ", static_cast<int>(k));
            headerOut = out;
            break;
        case VideoDumpMode::kFullDump:
            std::fprintf(out, "------------------------------------\n");
            std::fprintf(out, "Frame %d:\n", static_cast<int>(k));
            headerOut = out;
            longForm = true;
            break;
        case VideoDumpMode::kRipDetails:
            Progress("Frame %d:\n", static_cast<int>(k));
            break;
        default:
            break;
        }
        const uint32_t headerSize = block.ReadHeader(in, version, &frame, headerOut, longForm);
        const uint32_t frameSize = VideoFrameGetSize(version, &frame);
        // A frame must at least hold its header, or the next frame would be
        // read from inside this one (or from the same place, forever).
        if (frameSize < headerSize)
            QVX_THROW("Invalid frame size %u of frame %u: smaller than its %u-byte frame header", frameSize, k,
                      headerSize);
        const uint64_t bodyStart = pos + headerSize;
        // A file cut inside the frame still shows every packet it holds whole.
        ReadCursor packets = block.ReadHeld(in, frameSize, fileSize > bodyStart ? fileSize - bodyStart : 0);
        pos += frameSize;
        const uint32_t packetCount = VideoFrameGetPacketCount(version, &frame);
        bool iFrame = false;
        const uint32_t bytes =
            DumpVideoFrame(packetCount, version, codecId, mode, &lastTimestamp, packets, out, &iFrame);
        if (mode == VideoDumpMode::kPacketTable && packetCount == 0)
            std::fprintf(out, "\n");
        if (mode == VideoDumpMode::kFullDump)
            std::fprintf(out, "\n");
        if (mode == VideoDumpMode::kRipDetails && statistics != nullptr)
            statistics->AddFrame(k, bytes, iFrame);
    }
}

uint32_t DumpVideoFrame(uint32_t packetCount, uint32_t version, uint32_t codecId, uint32_t mode,
                        uint32_t* lastTimestamp, ReadCursor& frame, std::FILE* out, bool* firstPacketIsIFrame)
{
    uint32_t frameBytes = 0;
    for (uint32_t j = 1; j <= packetCount; ++j) {
        const size_t pos = frame.position();
        VideoPacketRecord packet;
        if (mode == VideoDumpMode::kPacketTable) {
            if (j > 1)
                std::fprintf(out, "%-8s %-8s %-8s %-8s ", "", "", "", "");
            std::fprintf(out, "%-8d ", static_cast<int>(j));
            ReadVideoPacketHeader(frame, version, &packet, out, false);
            std::fprintf(out, "%-10u \n", packet.header.PktRTPHeader2 - *lastTimestamp);
            *lastTimestamp = packet.header.PktRTPHeader2;
            frame.seek(pos + packet.header.PacketSize, "next packet");
            continue;
        }
        if (mode == VideoDumpMode::kFullDump) {
            std::fprintf(out, "-------------------\n");
            std::fprintf(out, "Packet %d:\n", static_cast<int>(j));
            ReadVideoPacketHeader(frame, version, &packet, out, true);
        } else {
            ReadVideoPacketHeader(frame, version, &packet, nullptr, false);
        }
        const uint32_t size = packet.payloadSize;
        if (mode == VideoDumpMode::kRipDetails) {
            Progress("  packet %d payload: %d\n", static_cast<int>(j), static_cast<int>(size));
            frameBytes += size;
        }
        const std::span<const uint8_t> payload = VideoPacketPayload(frame, size);
        if (mode == VideoDumpMode::kFullDump) {
            (void)WriteRawVideoPayload(codecId, size, payload.data(), out, false);
            std::fprintf(out, "\n");
        } else if (mode == VideoDumpMode::kRip || mode == VideoDumpMode::kRipDetails) {
            (void)WriteRawVideoPayload(codecId, size, payload.data(), out, true);
            if (j == 1)
                *firstPacketIsIFrame = RawPayloadIsIFrame(codecId, size, payload.data());
        }
        frame.seek(pos + packet.header.PacketSize, "next packet");
    }
    if (mode == VideoDumpMode::kRipDetails)
        Progress(" frame payload: %d\n", static_cast<int>(frameBytes));
    return frameBytes;
}

void DumpVidIndexTable(std::FILE* in, uint32_t nIndex, uint32_t IOffset, std::FILE* out)
{
    QVX_DBG("Index table at %d contains %d entries", static_cast<int>(IOffset), static_cast<int>(nIndex));
    SeekTo(in, IOffset);
    for (uint32_t i = 0; i < nIndex; ++i) {
        QVX_DBG2("Retrieving index %d of %d", static_cast<int>(i + 1), static_cast<int>(nIndex));
        std::fprintf(out, "Entry %d: \n", static_cast<int>(i));
        VID_IframeIndx entry;
        ReadVidIframeIndx(in, &entry, out);
    }
}
