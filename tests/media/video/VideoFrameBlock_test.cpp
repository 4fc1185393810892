#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "LogLevelGuard.h"
#include "core/ThrownMessage.h"
#include "media/video/VideoFileBuilder.h"
#include "media/video/VideoFrameBlock.h"

namespace {

using namespace testvideo;

// A version 10 frame: header with 6 extension bytes beyond the frame
// information, then one 20-byte packet header and its 3-byte payload.
Bytes Version10Frame(uint32_t frameSize)
{
    Bytes b;
    PutLe32(b, frameSize);   // FrameSize
    PutLe32(b, 1);           // PacketCount
    PutLe32(b, 0);           // FramePad
    PutLe32(b, 10);          // ExtDataSize: 6 bytes beyond VID_FrameInfo
    PutLe32(b, 1);           // frmFlags
    b.resize(b.size() + 6, 0xEE);
    PutLe32(b, 23);          // PacketSize: header and 3 payload bytes
    PutLe32(b, 0);           // PktArriavalTimeOffset
    PutLe32(b, 0x80220001);  // PktRTPHeader1
    PutLe32(b, 3000);        // PktRTPHeader2
    PutLe32(b, 0);           // ExtDataSize
    b.insert(b.end(), {0xA1, 0xA2, 0xA3});
    return b;
}

struct BlockCase {
    const char* name;
    uint32_t frameSize;
    const char* message;  // empty: read
};

TEST(VideoFrameBlock, ChecksTheFrameSizeItReadsByAndSkipsTheExtension)
{
    LogLevelGuard level(0);
    const BlockCase cases[] = {
        {"exact", 20 + 6 + 23, ""},
        {"below its header", 19, "Invalid frame size 19: smaller than its 20-byte frame header"},
        {"past the file", 20 + 6 + 24, "Unable to read 30 bytes from file"},
        {"hostile", 0xFFFFFFF0u, "Unable to read 4294967260 bytes from file"},
    };
    for (const BlockCase& c : cases) {
        Bytes bytes = Version10Frame(c.frameSize);
        std::FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
        VideoFrameBlock block;
        VideoFrameHeaderRecord header;
        const uint32_t headerSize = block.ReadHeader(f, 10, &header, nullptr, false);
        EXPECT_EQ(headerSize, 20u);
        ReadCursor packets;
        EXPECT_EQ(MessageOf([&] { packets = block.ReadRest(f, c.frameSize, bytes.size() - headerSize); }),
                  c.message)
            << c.name;
        if (*c.message == '\0') {
            EXPECT_EQ(packets.remaining(), 23u) << c.name;
            EXPECT_EQ(packets.le32(), 23u) << c.name;
        }
        std::fclose(f);
    }
}

}  // namespace
