#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/RecordFields.h"

// The 24-byte header at offset 0 of every proprietary file.
//   FileType(8) Size(4) Version(4) PadSize(4) nFrames(4), little-endian
struct PROP_Header_Info {
    static constexpr size_t kSize = 24;
    static constexpr char kAudioType[9] = "AUDIO   ";
    static constexpr char kVideoType[9] = "VIDEO   ";

    char FileType[8] = {};  // no terminating zero
    uint32_t Size = 0;      // header size, also the offset of the first frame
    uint32_t Version = 0;
    uint32_t PadSize = 0;
    uint32_t nFrames = 0;

    // The dump of Version names the version in the words of the file's kind,
    // so ReadPropHeader prints this record itself.
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"FileType", FieldShow::kText}, r.FileType);
        f(Field{"Size"}, r.Size);
        f(Field{"Version", FieldShow::kHex4}, r.Version);
        f(Field{"PadSize"}, r.PadSize);
        f(Field{"nFrames"}, r.nFrames);
    }
    void read(const uint8_t* p) { ReadFields(p, *this); }
    void write(uint8_t* p) const { WriteFields(p, *this); }
    void SetFileType(const char (&type)[9]);
    bool HasFileType(const char (&type)[9]) const;
};
static_assert(FieldBytes<PROP_Header_Info>() == PROP_Header_Info::kSize);

enum PropFileKind : uint32_t {
    PROP_FILE_VIDEO = 0,
    PROP_FILE_AUDIO = 1,
    PROP_FILE_NEITHER = 2,
};

void WritePropHeader(std::FILE* f, const PROP_Header_Info* h);
// Reads the header at the current position; prints it to dumpOut when given.
void ReadPropHeader(std::FILE* f, PROP_Header_Info* h, std::FILE* dumpOut);
// 1 audio, 0 video, 2 neither (logged from level 4).
uint32_t GetPropFileType(const PROP_Header_Info* h);
// The kind of the named file; 2 when it cannot be read.
uint32_t GetProprietaryFileType(const std::string& name);
