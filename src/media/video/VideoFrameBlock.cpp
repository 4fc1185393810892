#include "media/video/VideoFrameBlock.h"

#include "core/FileIo.h"
#include "core/SimpleException.h"
#include "media/video/VideoLayout.h"
#include "media/video/VideoRecordIo.h"

uint32_t VideoFrameBlock::ReadHeader(std::FILE* f, uint32_t version, VideoFrameHeaderRecord* r, std::FILE* dumpOut,
                                     bool longForm)
{
    m_extension = ReadVideoFrameHeaderFixed(f, version, r, dumpOut, longForm);
    m_headerSize = VideoFrameHeaderSizeLogged(version);
    return m_headerSize;
}

ReadCursor VideoFrameBlock::ReadRest(std::FILE* f, uint32_t frameSize, uint64_t left)
{
    if (frameSize < m_headerSize)
        QVX_THROW("Invalid frame size %u: smaller than its %u-byte frame header", frameSize, m_headerSize);
    const uint32_t rest = frameSize - m_headerSize;
    // The same words as a short read: the file ends inside the frame.
    if (rest > left)
        QVX_THROW("Unable to read %u bytes from file", rest);
    m_bytes.resize(rest);
    if (rest != 0)
        ReadExact(f, m_bytes.data(), rest);
    ReadCursor in(m_bytes);
    in.skip(m_extension, "extended data");
    return in;
}
