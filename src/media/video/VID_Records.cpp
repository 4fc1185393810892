#include "media/video/VID_Records.h"

#include <algorithm>

#include "core/Log.h"

// Every later use of the DCI (dump, configuration box, prepending it to a
// frame) reads dciSize bytes of the 350-byte buffer: a larger stored size
// is cut to the buffer.
static uint16_t BoundedDciSize(uint16_t stored, const char* codec)
{
    if (stored > kVideoDciBufferSize)
        QVX_WARN("%s decoder configuration of %u bytes cut to %u", codec, stored, kVideoDciBufferSize);
    return static_cast<uint16_t>(std::min<uint32_t>(stored, kVideoDciBufferSize));
}

void VID_Header_MPEG4CodecConfig::AfterRead() { dciSize = BoundedDciSize(dciSize, "MPEG-4"); }

void VID_Header_H264CodecConfig::AfterRead() { dciSize = BoundedDciSize(dciSize, "H.264"); }
