#include <gtest/gtest.h>

#include <vector>

#include "h263/H263TestSupport.h"

using namespace h263test;

namespace {

H263DecoderState Over(const std::vector<uint8_t>& bytes)
{
    H263DecoderState state{};
    h263SetData(state, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return state;
}

TEST(H263BitReader, ReadsMostSignificantFirstAndZerosPastTheEnd)
{
    const std::vector<uint8_t> bytes = {0xA5, 0x0F};
    H263DecoderState s = Over(bytes);
    EXPECT_EQ(h263GetBits(s, 3), 5u);  // 101
    EXPECT_EQ(h263ShowBits(s, 9), 0x50u);  // 0 0101 0000
    EXPECT_EQ(h263GetBits(s, 13), 0x50Fu);
    EXPECT_FALSE(h263PastEnd(s));
    EXPECT_EQ(h263GetBits(s, 25), 0u);  // beyond the data: zeros, no read outside it
    EXPECT_TRUE(h263PastEnd(s));
    EXPECT_EQ(h263BitOffset(s), 41u);
}

// Reads that load 4 bytes at once away from the end and assemble them byte
// by byte near it must agree everywhere, and see zeros past the end.
TEST(H263BitReader, EveryReadNearTheEndMatchesTheBitsOneByOne)
{
    const std::vector<uint8_t> bytes = {0x9C, 0x3A, 0xF0, 0x5B, 0xE7, 0x81};
    auto bitAt = [&](uint64_t i) -> uint32_t { return i / 8 < bytes.size() ? (bytes[i / 8] >> (7 - i % 8)) & 1 : 0; };
    for (uint32_t start = 0; start <= bytes.size() * 8 + 8; ++start) {
        for (uint32_t n = 1; n <= 25; ++n) {
            H263DecoderState s = Over(bytes);
            h263FlushBits(s, start);
            uint32_t expected = 0;
            for (uint32_t i = 0; i < n; ++i)
                expected = (expected << 1) | bitAt(start + i);
            ASSERT_EQ(h263GetBits(s, n), expected) << start << " " << n;
            EXPECT_EQ(h263BitOffset(s), start + n);
            EXPECT_EQ(h263PastEnd(s), start + n > bytes.size() * 8);
        }
    }
}

TEST(H263BitReader, ByteAlignMovesOnlyInsideAByte)
{
    const std::vector<uint8_t> bytes = {0xFF, 0xFF};
    H263DecoderState s = Over(bytes);
    h263ByteAlign(s);
    EXPECT_EQ(h263BitOffset(s), 0u);
    h263FlushBits(s, 1);
    h263ByteAlign(s);
    EXPECT_EQ(h263BitOffset(s), 8u);
}

TEST(H263StartCode, FindsOnlyTopSixBits100000)
{
    const std::vector<uint8_t> found = {0x12, 0x00, 0x00, 0x83, 0x00, 0x00};
    const std::vector<uint8_t> notFound = {0x12, 0x00, 0x00, 0x84, 0x00, 0x00};
    H263DecoderState a = Over(found);
    EXPECT_EQ(h263FindStartCode(a), found.data() + 1);
    EXPECT_EQ(h263BitOffset(a), 0u);
    H263DecoderState b = Over(notFound);
    EXPECT_EQ(h263FindStartCode(b), nullptr);
}

// A sample of fewer than 4 bytes used to wrap the search bound and scan far
// past the data.
TEST(H263StartCode, ShortSampleIsNotFoundWithoutMoving)
{
    for (size_t size = 0; size < 4; ++size) {
        std::vector<uint8_t> bytes = {0x00, 0x00, 0x80};
        bytes.resize(size);
        H263DecoderState s = Over(bytes);
        EXPECT_EQ(h263FindStartCode(s), nullptr) << size;
        EXPECT_EQ(h263SeekPictureStartCode(s), 0) << size;
        EXPECT_LE(s.bytePos, size);
    }
}

TEST(H263StartCode, SeekStandsOnTheCodeOrNearTheEnd)
{
    const std::vector<uint8_t> bytes = {0xFF, 0x00, 0x00, 0x80, 0x02, 0x00};
    H263DecoderState s = Over(bytes);
    h263FlushBits(s, 3);
    ASSERT_EQ(h263SeekPictureStartCode(s), 1);
    EXPECT_EQ(h263BitOffset(s), 8u);
    const std::vector<uint8_t> none = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    H263DecoderState t = Over(none);
    EXPECT_EQ(h263SeekPictureStartCode(t), 0);
    EXPECT_EQ(t.bytePos, 2u);
}

TEST(H263Dumper, CountsExactlyAndNeverWritesPastItsArrays)
{
    uint32_t marks[3] = {7, 7, 7};
    uint32_t vectors[2] = {7, 7};
    H263Dumper d(marks, vectors, 2, 1);
    d.AddBitOffset(10);
    d.AddBitOffset(20);
    d.AddBitOffset(30);  // full: dropped
    H263MacroblockInfo mb;
    mb.mv[0] = {-1, 2};
    d.AddMacroblockInfo(mb);
    d.AddMacroblockInfo(mb);
    EXPECT_EQ(d.markCount(), 2u);
    EXPECT_EQ(d.vectorCount(), 1u);
    EXPECT_TRUE(d.overflowed());
    EXPECT_EQ(marks[2], 7u);
    EXPECT_EQ(vectors[0], 0x0002FFFFu);  // x low, y high
    EXPECT_EQ(vectors[1], 7u);
    d.Reset();
    EXPECT_EQ(d.markCount(), 0u);
    EXPECT_FALSE(d.overflowed());
    EXPECT_EQ(marks[0], 10u);  // contents stay
}

}  // namespace

namespace {

TEST(H263Decoder, InitTakesTheHeaderGridAndRefusesImpossibleSizes)
{
    H263DecoderState s{};
    s.mbColumns = 11;
    s.mbRows = 9;
    ASSERT_EQ(h263InitDecoder(s, 0, -3), kH263Ok);
    EXPECT_EQ(s.macroblocks.size(), 99u);
    EXPECT_EQ(s.clock, 1800000u);
    EXPECT_EQ(h263InitDecoder(s, 0x7FFFFFFF, 0x7FFFFFFF), kH263NoMemory);
    EXPECT_EQ(h263CloseDecoder(s), kH263Ok);
    EXPECT_TRUE(s.macroblocks.empty());
}

}  // namespace
