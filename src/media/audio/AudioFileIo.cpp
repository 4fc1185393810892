#include "media/audio/AudioFileIo.h"

#include <memory>
#include <vector>

#include "core/FileIo.h"
#include "core/Log.h"
#include "media/QVXFile.h"
#include "media/RecordIo.h"

uint64_t AudioBytesLeft(std::FILE* f, uint64_t fileSize)
{
    const uint64_t pos = TellFile(f);
    return fileSize > pos ? fileSize - pos : 0;
}

void ReadAudioCodecHeaders(std::FILE* f, uint64_t fileSize, uint32_t version, AudioHeaderRecord* headers,
                           std::FILE* dumpOut, bool* widebandOut)
{
    const uint64_t start = TellFile(f);
    ReadAudCodecHeader(f, &headers->codecHeader, dumpOut, widebandOut);
    const uint64_t next = start + headers->codecHeader.Size;
    if (next > fileSize || fseeko(f, static_cast<off_t>(next), SEEK_SET) != 0)
        QVX_THROW("Unable to seek past AUD_CodecHeader");
    if (version >= 9)
        ReadAudHeaderIndxInfo(f, &headers->indxInfo, dumpOut);
    if (version >= 10)
        ReadAudFileInfo(f, &headers->fileInfo, dumpOut);
}

void ReadAudioHeaders(std::FILE* f, uint64_t fileSize, PROP_Header_Info* prop, AudioHeaderRecord* headers,
                      std::FILE* dumpOut, bool* widebandOut)
{
    ReadPropHeader(f, prop, dumpOut);
    if (!prop->HasFileType(PROP_Header_Info::kAudioType))
        QVX_THROW("Not an QVX audio file");
    ReadAudioCodecHeaders(f, fileSize, prop->Version, headers, dumpOut, widebandOut);
    const uint64_t first = prop->Version < 9 ? uint64_t{prop->Size} + 16 : prop->Size;
    QVX_DBG("Setting position of first frame to: %d", static_cast<int>(first));
    if (first > fileSize || fseeko(f, static_cast<off_t>(first), SEEK_SET) != 0)
        QVX_THROW("Unable to seek past headers");
}

void WriteAudioCodecHeaders(std::FILE* f, uint32_t version, uint32_t padSize, const AudioHeaderRecord* headers)
{
    QVX_DBG("Writing audio headers to version %d", static_cast<int>(version));
    WriteAudCodecHeader(f, &headers->codecHeader);
    if (version >= 9)
        WriteAudHeaderIndxInfo(f, &headers->indxInfo);
    if (version >= 10)
        WriteAudFileInfo(f, &headers->fileInfo);
    if (padSize != 0) {
        QVX_DBG("Padding bytes: %d", static_cast<int>(padSize));
        WritePadding(f, padSize);
    }
}

void WriteAudioHeaders(std::FILE* f, const PROP_Header_Info* prop, const AudioHeaderRecord* headers)
{
    WritePropHeader(f, prop);
    WriteAudioCodecHeaders(f, prop->Version, prop->PadSize, headers);
}

uint32_t ReadAudioFrameHeader(std::FILE* f, uint64_t fileSize, uint32_t version, AudioFrameHeaderRecord* frame,
                              std::FILE* dumpOut, bool longForm)
{
    QVX_DBG2("Retrieving version %d frame headers starting at %d", static_cast<int>(version),
             static_cast<int>(TellFile(f)));
    // Measured once, then counted down as the frame is read. The frames may
    // end before the file does (at the index table): a record beyond them is
    // refused as a short read is at the file's end.
    uint64_t left = AudioBytesLeft(f, fileSize);
    const auto takeRecord = [&](uint32_t size) {
        if (left < size)
            QVX_THROW("Unable to read %d bytes from file", static_cast<int>(size));
        left -= size;
    };
    takeRecord(AUD_AudFrame_Native::kSize);
    ReadAudFrameNative(f, &frame->frameHeader, dumpOut, longForm);
    if (version >= 10) {
        takeRecord(AUD_ExtDataSize::kSize);
        AUD_ExtDataSize ext;
        ReadAudExtDataSize(f, &ext, longForm ? dumpOut : nullptr);
        frame->ExtDataSize = ext.ExtDataSize;
        QVX_DBG2("ExtDataSize: %d", static_cast<int>(ext.ExtDataSize));
        if (ext.ExtDataSize != 0) {
            if (ext.ExtDataSize > left)
                QVX_THROW("Extension data of %u bytes exceeds the %llu bytes left in the file", ext.ExtDataSize,
                          static_cast<unsigned long long>(left));
            left -= ext.ExtDataSize;
            SeekFile(f, TellFile(f) + ext.ExtDataSize);
        }
    }
    // A Size below the header would wrap to a huge payload.
    const uint32_t headerSize = AudioFrameHeaderSize(version);
    if (frame->frameHeader.Size < headerSize)
        QVX_THROW("Invalid header size %d found.", static_cast<int>(frame->frameHeader.Size));
    const uint32_t payload = frame->frameHeader.Size - headerSize;
    QVX_DBG2("FrameSize: %d  PayloadSize: %d", static_cast<int>(frame->frameHeader.Size), static_cast<int>(payload));
    if (payload > left)
        QVX_THROW("Frame payload of %u bytes exceeds the %llu bytes left in the file", payload,
                  static_cast<unsigned long long>(left));
    return payload;
}

uint32_t ReadAudioFrame(std::FILE* f, uint64_t fileSize, uint32_t version, AudioFrameHeaderRecord* frame,
                        uint8_t** bufferOut, std::FILE* dumpOut, std::FILE* payloadDumpOut, bool longForm)
{
    const uint32_t payload = ReadAudioFrameHeader(f, fileSize, version, frame, dumpOut, longForm);
    uint8_t* buffer = nullptr;
    std::unique_ptr<uint8_t[]> owned;
    if (bufferOut) {
        *bufferOut = nullptr;
        QVX_DBG2("Allocating %d bytes", static_cast<int>(payload));
        if (payload != 0) {
            owned.reset(new uint8_t[payload]);
            buffer = owned.get();
        }
    }
    ReadAudPayload(f, fileSize, payload, buffer, payloadDumpOut);
    if (bufferOut)
        *bufferOut = owned.release();
    return payload;
}

void ReadAudPayload(std::FILE* f, uint64_t fileSize, uint32_t size, uint8_t* buffer, std::FILE* dumpOut)
{
    if (size == 0) {
        QVX_WARN("Zero length payload found");
        return;
    }
    if (!buffer && !dumpOut) {
        if (size > AudioBytesLeft(f, fileSize) || fseeko(f, static_cast<off_t>(size), SEEK_CUR) != 0)
            QVX_THROW("Unable to seek past the sample payload");
        return;
    }
    std::vector<uint8_t> temporary;
    if (!buffer) {
        temporary.resize(size);
        buffer = temporary.data();
    }
    ReadExact(f, buffer, size);
    if (!dumpOut)
        return;
    for (uint32_t i = 0; i < size; ++i) {
        if (i % 16 == 0)
            std::fprintf(dumpOut, "%04X: ", i);
        std::fprintf(dumpOut, "%02X ", buffer[i]);
        if (i % 16 == 15)
            std::fprintf(dumpOut, "\n");
    }
}

void WriteAudioFrameHeader(std::FILE* f, uint32_t version, const AudioFrameHeaderRecord* frame)
{
    QVX_DBG2("Writing frame headers to version %d", static_cast<int>(version));
    WriteAudFrameNative(f, &frame->frameHeader);
    if (version >= 10) {
        AUD_ExtDataSize ext;
        ext.ExtDataSize = frame->ExtDataSize;
        WriteAudExtDataSize(f, &ext);
    }
}

void WriteAudioFrame(std::FILE* f, uint32_t version, const AudioFrameHeaderRecord* frame, const uint8_t* payload)
{
    WriteAudioFrameHeader(f, version, frame);
    const uint32_t headerSize = AudioFrameHeaderSize(version);
    const uint32_t size = frame->frameHeader.Size > headerSize ? frame->frameHeader.Size - headerSize : 0;
    WriteAudPayload(f, size, payload);
}

void DumpAudIndexTable(std::FILE* f, uint64_t fileSize, uint32_t count, uint32_t offset, std::FILE* out)
{
    QVX_DBG("Index table at %d contains %d entries", static_cast<int>(offset), static_cast<int>(count));
    if (offset > fileSize || count > (fileSize - offset) / AUD_Indx::kSize)
        QVX_THROW("Index table of %u entries at %u does not fit the file of %llu bytes", count, offset,
                  static_cast<unsigned long long>(fileSize));
    SeekFile(f, offset);
    for (uint32_t n = 0; n < count; ++n) {
        std::fprintf(out, "Entry %d: \n", static_cast<int>(n));
        AUD_Indx entry;
        ReadAudIndx(f, &entry, out);
    }
}

namespace {

void DumpFrames(std::FILE* f, uint64_t fileSize, const PROP_Header_Info& prop, std::FILE* out, uint32_t mode)
{
    QVX_DBG("Dumping %d frames at %d", static_cast<int>(prop.nFrames), static_cast<int>(TellFile(f)));
    uint32_t previous = 0;  // the delta of the first frame is its own time stamp
    for (uint32_t n = 1; n <= prop.nFrames; ++n) {
        AudioFrameHeaderRecord frame;
        if (mode == 1) {
            std::fprintf(out, "%-8d ", static_cast<int>(n));
            ReadAudioFrame(f, fileSize, prop.Version, &frame, nullptr, out, nullptr, false);
            std::fprintf(out, "%-10u \n", frame.frameHeader.TimeStamp - previous);
        } else {
            std::fprintf(out, "-------------------\n");
            std::fprintf(out, "Frame %d:\n", static_cast<int>(n));
            ReadAudioFrame(f, fileSize, prop.Version, &frame, nullptr, out, out, true);
            std::fprintf(out, "\n");
        }
        previous = frame.frameHeader.TimeStamp;
    }
}

}  // namespace

void DumpAudioFile(std::FILE* f, uint64_t fileSize, const char* outName, uint32_t mode)
{
    std::FILE* out = stdout;
    if (outName) {
        out = std::fopen(outName, "w");
        if (!out)
            QVX_THROW("Unable to open file: %s", outName);
    }
    // The output is closed on every way out.
    auto closer = [outName](std::FILE* o) {
        if (outName)
            std::fclose(o);
    };
    std::unique_ptr<std::FILE, decltype(closer)> guard(out, closer);
    PROP_Header_Info prop;
    AudioHeaderRecord headers;
    ReadAudioHeaders(f, fileSize, &prop, &headers, out, nullptr);
    if (mode != 1 && mode != 2)
        return;
    if (mode == 1) {
        std::fprintf(out, "----------------------------------------------\n");
        std::fprintf(out, "%-8s %-8s %-8s %-10s %-10s %-8s %-8s %-10s\n", "Frame#", "Frm Sz", "Cdr Typ", "TimeStamp",
                     "RefLclTm", "Seq Num", "m", "TS Delta");
    }
    DumpFrames(f, fileSize, prop, out, mode);
    std::fprintf(out, "\n");
    if (prop.Version >= 9) {
        std::fprintf(out, "Index table:\n");
        DumpAudIndexTable(f, fileSize, headers.indxInfo.nIndex, headers.indxInfo.offset, out);
    } else {
        std::fprintf(out, "No index table.\n");
    }
}

void DumpAudioFileByName(const char* name, const char* outName, uint32_t mode)
{
    uint32_t size = 0;
    const FilePtr f(OpenFileForRead(name, &size));
    DumpAudioFile(f.get(), size, outName, mode);
}
