#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/SimpleException.h"
#include "media/MediaFormats.h"
#include "media/video/RawVideoWriters.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Captured {
    Bytes bytes;
    std::string error;  // message of the exception thrown, empty when none
};

Captured WriteRaw(uint32_t codec, const Bytes& payload, bool write)
{
    std::FILE* f = std::tmpfile();
    Captured c;
    try {
        EXPECT_TRUE(WriteRawVideoPayload(codec, static_cast<uint32_t>(payload.size()), payload.data(), f, write));
    } catch (const SimpleException& e) {
        c.error = e.Message();
    }
    std::fflush(f);
    long size = std::ftell(f);
    std::rewind(f);
    c.bytes.resize(static_cast<size_t>(size));
    if (size > 0) {
        EXPECT_EQ(std::fread(c.bytes.data(), 1, c.bytes.size(), f), c.bytes.size());
    }
    std::fclose(f);
    return c;
}

struct RipCase {
    const char* name;
    uint32_t codec;
    Bytes payload;
    Bytes stream;       // what the rip writes
    const char* error;  // or the refusal
};

class RawRip : public testing::TestWithParam<RipCase> {};

TEST_P(RawRip, WritesTheElementaryStreamOrRefuses)
{
    const RipCase& c = GetParam();
    Captured got = WriteRaw(c.codec, c.payload, true);
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.bytes, c.stream);
}

const RipCase kRipCases[] = {
    {"Rfc2190ModeA", VIDEO_CODEC_H263, {0x00, 0x40, 0x00, 0x00, 0xAA, 0xBB}, {0xAA, 0xBB}, ""},
    {"Rfc2190ModeB", VIDEO_CODEC_H263, {0x80, 0, 0, 0, 0, 0, 0, 0, 0xAA}, {0xAA}, ""},
    // SBIT 3: the first data byte was the previous packet's last and is already written.
    {"Rfc2190ModeCSharedByte", VIDEO_CODEC_H263, {0xD8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0xAA}, {0xAA}, ""},
    {"Rfc2190ShorterThanItsHeader", VIDEO_CODEC_H263, {0x80, 0, 0, 0, 0}, {},
     "Payload of 5 bytes is shorter than its 8-byte payload header"},
    {"Rfc2190HeaderOnlyWritesNothing", VIDEO_CODEC_H263, {0x00, 0, 0, 0}, {}, "Unable to write 0 bytes to file"},
    {"Rfc2429WithP", VIDEO_CODEC_H263_1998, {0x04, 0x00, 0x80, 0x02}, {0x00, 0x00, 0x80, 0x02}, ""},
    {"Rfc2429WithoutP", VIDEO_CODEC_H263_1998, {0x00, 0x00, 0x12, 0x34}, {0x12, 0x34}, ""},
    {"Rfc2429ShorterThanItsHeader", VIDEO_CODEC_H263_1998, {0x04}, {},
     "Payload of 1 bytes is shorter than its 2-byte payload header"},
    {"Mpeg4Whole", VIDEO_CODEC_MPEG4, {0x00, 0x00, 0x01, 0xB6, 0x10}, {0x00, 0x00, 0x01, 0xB6, 0x10}, ""},
    {"H264SingleUnit", VIDEO_CODEC_H264, {0x65, 0x88, 0x84}, {0, 0, 0, 1, 0x65, 0x88, 0x84}, ""},
    {"H264FuAStart", VIDEO_CODEC_H264, {0x7C, 0x85, 0x11, 0x22}, {0, 0, 0, 1, 0x65, 0x11, 0x22}, ""},
    {"H264FuAMiddle", VIDEO_CODEC_H264, {0x7C, 0x05, 0x33}, {0x33}, ""},
    {"H264FuAEnd", VIDEO_CODEC_H264, {0x7C, 0x45, 0x44, 0x55}, {0x44, 0x55}, ""},
    {"H264FuAWithoutData", VIDEO_CODEC_H264, {0x7C, 0x85}, {}, ""},
    {"H264FuAWithoutItsFuHeader", VIDEO_CODEC_H264, {0x7C}, {},
     "Payload of 1 bytes is shorter than its 2-byte payload header"},
    {"H264StapA", VIDEO_CODEC_H264, {0x18, 0x00, 0x02, 0x67, 0x42, 0x00, 0x01, 0x68},
     {0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68}, ""},
    {"H264StapAUnitPastItsPacket", VIDEO_CODEC_H264, {0x18, 0x00, 0x02, 0x67, 0x42, 0x00, 0x09, 0x68},
     {0, 0, 0, 1, 0x67, 0x42}, "STAP-A unit of 9 bytes at offset 7 runs past the end of its 8-byte packet"},
    {"H264StapAEndsInsideAUnitSize", VIDEO_CODEC_H264, {0x18, 0x00, 0x01, 0x68, 0x00}, {0, 0, 0, 1, 0x68},
     "STAP-A packet of 5 bytes ends inside the size of a unit at offset 4"},
    {"H264Empty", VIDEO_CODEC_H264, {}, {}, "Payload of 0 bytes is shorter than its 1-byte payload header"},
};

INSTANTIATE_TEST_SUITE_P(ByCodec, RawRip, testing::ValuesIn(kRipCases),
                         [](const testing::TestParamInfo<RipCase>& test) { return std::string(test.param.name); });

std::string Text(const Captured& c) { return std::string(c.bytes.begin(), c.bytes.end()); }

TEST(RawDump, HexTextByCodec)
{
    Bytes h263 = {0x00, 0x40, 0x00, 0x00};
    for (int i = 0; i < 17; ++i)
        h263.push_back(static_cast<uint8_t>(i));
    EXPECT_EQ(Text(WriteRaw(VIDEO_CODEC_H263, h263, false)),
              "RFC2190 header: 00 40 00 00 \n"
              "0000: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n"
              "0010: 10 ");
    EXPECT_EQ(Text(WriteRaw(VIDEO_CODEC_H263_1998, {0x04, 0x00, 0xAB}, false)), "RFC2429 header: 04 00 \n0000: AB ");
    EXPECT_EQ(Text(WriteRaw(VIDEO_CODEC_MPEG4, {0x00, 0x01}, false)), "0000: 00 01 ");
    // H.264 is shown as stored, payload-format bytes included.
    EXPECT_EQ(Text(WriteRaw(VIDEO_CODEC_H264, {0x7C, 0x85}, false)), "0000: 7C 85 ");
}

TEST(RawDump, UnknownCodecWritesNothing)
{
    std::FILE* f = std::tmpfile();
    const uint8_t payload[1] = {0};
    EXPECT_FALSE(WriteRawVideoPayload(4, 1, payload, f, true));
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
}

TEST(RawDump, IFrameTestByCodec)
{
    const Bytes intra263 = {0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x80, 0x02, 0x08, 0x00};
    const Bytes inter263 = {0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x80, 0x02, 0x0A, 0x00};
    EXPECT_TRUE(RawPayloadIsIFrame(VIDEO_CODEC_H263, 10, intra263.data()));
    EXPECT_FALSE(RawPayloadIsIFrame(VIDEO_CODEC_H263, 10, inter263.data()));
    const Bytes ivop = {0x00, 0x00, 0x01, 0xB6, 0x10, 0x00};
    EXPECT_TRUE(RawPayloadIsIFrame(VIDEO_CODEC_MPEG4, 6, ivop.data()));
    const Bytes idr = {0x65, 0x88, 0x84};
    EXPECT_FALSE(RawPayloadIsIFrame(VIDEO_CODEC_H264, 3, idr.data()));
}

}  // namespace
