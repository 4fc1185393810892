#include "media/PROP_Header_Info.h"

#include <cstring>

#include "core/FileIo.h"
#include "core/Log.h"
#include "media/RecordIo.h"
#include "media/video/VideoLayout.h"

void PROP_Header_Info::SetFileType(const char (&type)[9]) { std::memcpy(FileType, type, sizeof FileType); }

bool PROP_Header_Info::HasFileType(const char (&type)[9]) const
{
    return std::memcmp(FileType, type, sizeof FileType) == 0;
}

void WritePropHeader(std::FILE* f, const PROP_Header_Info* h) { WriteRecord(f, *h); }

namespace {

const char* AudioVersionText(uint32_t version)
{
    switch (version) {
    case 8:
        return "Audio Version 8";
    case 9:
        return "Audio Version 9";
    case 10:
        return "Audio Version 10";
    default:
        return "Unknown Audio Version";
    }
}

}  // namespace

void ReadPropHeader(std::FILE* f, PROP_Header_Info* h, std::FILE* dumpOut)
{
    ReadRecord(f, *h);
    if (dumpOut == nullptr)
        return;
    uint32_t kind = GetPropFileType(h);
    const char* versionName = kind == PROP_FILE_VIDEO   ? VideoVersionName(h->Version)
                              : kind == PROP_FILE_AUDIO ? AudioVersionText(h->Version)
                                                        : "Unknown Version";
    // FileType holds no terminating zero: print its eight bytes at most.
    std::fprintf(dumpOut, "PROP_Header_Info:\n");
    std::fprintf(dumpOut,
                 "  sizeof():                 %d\n  FileType:                 %.8s\n  Size:                     %d\n"
                 "  Version:                  0x%04X (%s)\n  PadSize:                  %d\n"
                 "  nFrames:                  %d\n",
                 static_cast<int>(PROP_Header_Info::kSize), h->FileType, static_cast<int>(h->Size), h->Version,
                 versionName, static_cast<int>(h->PadSize), static_cast<int>(h->nFrames));
}

uint32_t GetPropFileType(const PROP_Header_Info* h)
{
    if (h->HasFileType(PROP_Header_Info::kAudioType))
        return PROP_FILE_AUDIO;
    if (h->HasFileType(PROP_Header_Info::kVideoType))
        return PROP_FILE_VIDEO;
    return QVX_CATCH_BOUNDARY(uint32_t{PROP_FILE_NEITHER}, LogLevel::kDebug, LogLevel::kDebug,
                              []() -> uint32_t { QVX_THROW("Not an QVX proprietary file\n"); });
}

uint32_t GetProprietaryFileType(const std::string& name)
{
    return QVX_CATCH_BOUNDARY(uint32_t{PROP_FILE_NEITHER}, LogLevel::kDebug, LogLevel::kDebug, [&] {
        const FilePtr f(std::fopen(name.c_str(), "rb"));
        if (!f)
            QVX_THROW("Unable to open file (%s) for reading.", name.c_str());
        PROP_Header_Info header;
        ReadPropHeader(f.get(), &header, nullptr);
        return GetPropFileType(&header);
    });
}
