#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/ReadCursor.h"

class VideoFrameStatistics;

// What DumpVideoFile produces.
namespace VideoDumpMode {
inline constexpr uint32_t kHeaders = 0;       // -i
inline constexpr uint32_t kPacketTable = 1;   // -is: a row per packet, the I-frame table
inline constexpr uint32_t kFullDump = 2;      // -iv: every record and a hex dump of each payload
inline constexpr uint32_t kRip = 3;           // -r: the elementary stream
inline constexpr uint32_t kRipDetails = 4;    // -rd: the rip, progress lines and frame statistics
}  // namespace VideoDumpMode

// Walks a proprietary video file by the sizes it stores, without building a
// file object. Modes 0 to 2 print to outName, or standard output when it is
// empty; modes 3 and 4 write outName plus ".263", ".m4v" or ".264", and mode 4
// also inputName plus ".csv". Every failure throws.
void DumpVideoFile(const std::string& inputName, const std::string& outName, uint32_t mode);

// fileSize: the size measured when `in` was opened.
void DumpVideoFrames(uint32_t nFrames, uint32_t version, uint32_t codecId, uint32_t mode, std::FILE* in,
                     uint64_t fileSize, std::FILE* out, VideoFrameStatistics* statistics);
// The packets of one frame, read whole; returns their payload bytes in
// mode 4, else 0.
uint32_t DumpVideoFrame(uint32_t packetCount, uint32_t version, uint32_t codecId, uint32_t mode,
                        uint32_t* lastTimestamp, ReadCursor& frame, std::FILE* out, bool* firstPacketIsIFrame);
void DumpVidIndexTable(std::FILE* in, uint32_t nIndex, uint32_t IOffset, std::FILE* out);

// The extension a rip of the codec gets; null for an unknown codec.
const char* RawVideoExtension(uint32_t codecId);
