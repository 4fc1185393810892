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

uint32_t VideoFrameBlock::RestOf(uint32_t frameSize) const
{
    if (frameSize < m_headerSize)
        QVX_THROW("Invalid frame size %u: smaller than its %u-byte frame header", frameSize, m_headerSize);
    return frameSize - m_headerSize;
}

ReadCursor VideoFrameBlock::ReadRest(std::FILE* f, uint32_t frameSize, uint64_t left)
{
    const uint32_t rest = RestOf(frameSize);
    // The same words as a short read: the file ends inside the frame.
    if (rest > left)
        QVX_THROW("Unable to read %u bytes from file", rest);
    return Read(f, rest, false);
}

ReadCursor VideoFrameBlock::ReadHeld(std::FILE* f, uint32_t frameSize, uint64_t left)
{
    const uint32_t rest = RestOf(frameSize);
    if (rest <= left)
        return Read(f, rest, false);
    return Read(f, static_cast<uint32_t>(left), true);
}

ReadCursor VideoFrameBlock::Read(std::FILE* f, uint32_t n, bool fileEnd)
{
    m_bytes.resize(n);
    if (n != 0)
        ReadExact(f, m_bytes.data(), n);
    ReadCursor in(m_bytes);
    if (fileEnd)
        in.MarkFileEnd();
    in.skip(m_extension, "extended data");
    return in;
}
