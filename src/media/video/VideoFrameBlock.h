#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/ReadCursor.h"
#include "media/video/VideoHeaderRecord.h"

// One stored frame read whole, so that its packets are parsed from memory
// through a bounded cursor instead of a read and a seek per record.
// ReadHeader reads (and dumps) the frame header at the file's current
// position; the caller checks the frame against its own limits; ReadRest
// then checks the size once more, reads the rest of the frame in one piece
// and hands out a cursor over its packets, any header extension skipped.
class VideoFrameBlock {
public:
    // The frame header's bytes as read: its fixed part, without extension.
    uint32_t ReadHeader(std::FILE* f, uint32_t version, VideoFrameHeaderRecord* r, std::FILE* dumpOut,
                        bool longForm);
    // `left`: bytes the file holds after the header. A size below the header
    // or beyond `left` is refused before anything is allocated.
    ReadCursor ReadRest(std::FILE* f, uint32_t frameSize, uint64_t left);
    // For a walk that shows every whole packet of a frame the file cuts
    // short: reads what the file holds of the frame, at most `left` bytes,
    // and a read past that fails as the file's short read.
    ReadCursor ReadHeld(std::FILE* f, uint32_t frameSize, uint64_t left);

private:
    uint32_t RestOf(uint32_t frameSize) const;
    ReadCursor Read(std::FILE* f, uint32_t n, bool fileEnd);

    uint32_t m_headerSize = 0;
    uint32_t m_extension = 0;
    std::vector<uint8_t> m_bytes;
};
