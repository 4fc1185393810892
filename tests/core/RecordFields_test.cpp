#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/RecordFields.h"
#include "core/ThrownMessage.h"

namespace {

void ExplainCode(std::FILE* out, uint32_t v) { std::fprintf(out, " : code %u", v); }

// One field of every kind a record may hold, with the dump order moved for
// the counted bytes, as the decoder configurations have it.
struct Sample {
    static constexpr size_t kSize = 4 + 2 + 1 + 4 + 6 + 2 + 2 + 1;
    static constexpr const char* kName = "Sample";
    uint32_t word = 0;
    uint16_t half = 0;
    uint8_t byte = 0;
    char text[4] = {};
    uint8_t block[6] = {};
    uint16_t blockUsed = 0;
    uint8_t tail = 0;
    template <class Self, class F>
    static constexpr void Fields(Self& r, F&& f)
    {
        f(Field{"word", FieldShow::kHex8, nullptr, " (note)"}, r.word);
        f(Field{"half", FieldShow::kHex4, nullptr, "", 0, ExplainCode}, r.half);
        f(Field{"byte", FieldShow::kSigned, "byte (label)"}, r.byte);
        f(Field{"text", FieldShow::kText}, r.text);
        f(Field{"block", FieldShow::kHexBlock, nullptr, "", 2}, UsedBytes{r.block, r.blockUsed});
        f(Field{"blockUsed", FieldShow::kUnsigned, nullptr, "", 1}, r.blockUsed);
        f(Field{"gap", FieldShow::kHidden}, ZeroBytes<2>{});
        f(Field{"tail"}, r.tail);
    }
};
static_assert(FieldBytes<Sample>() == Sample::kSize);

const std::vector<uint8_t> kSampleBytes = {
    0x78, 0x56, 0x34, 0x12,              // word
    0x22, 0x00,                          // half
    0xFF,                                // byte
    'a', 'b', 'c', 'd',                  // text, no terminating zero
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5,  // block
    0x09, 0x00,                          // blockUsed: more than the block holds
    0x00, 0x00,                          // gap
    0x07,                                // tail
};

std::string Dump(const Sample& s)
{
    char text[1024] = {};
    std::FILE* out = fmemopen(text, sizeof text - 1, "w");
    DumpFields(out, s);
    std::fclose(out);
    return text;
}

TEST(RecordFields, ReadWriteAndDumpComeFromOneDescription)
{
    Sample s;
    ReadCursor in(kSampleBytes);
    ReadFields(in, s);
    EXPECT_TRUE(in.empty());
    EXPECT_EQ(s.word, 0x12345678u);
    EXPECT_EQ(s.blockUsed, 9);
    EXPECT_EQ(s.tail, 7);

    std::vector<uint8_t> back(Sample::kSize, 0xEE);
    WriteFields(back.data(), s);
    EXPECT_EQ(back, kSampleBytes);

    // A byte shows as a byte even as a signed field; a used count above the
    // block's size prints the block, no more.
    EXPECT_EQ(Dump(s),
              "Sample:\n"
              "  sizeof():                 22\n"
              "  word:                     0x12345678 (note)\n"
              "  half:                     0x0022 : code 34\n"
              "  byte (label):             255\n"
              "  text:                     abcd\n"
              "  tail:                     7\n"
              "  blockUsed:                9\n"
              "  block:\n"
              "A0 A1 A2 A3 A4 A5 \n");
}

TEST(RecordFields, ShortRecordIsRefusedNamingTheField)
{
    const std::vector<uint8_t> shortBytes(kSampleBytes.begin(), kSampleBytes.begin() + 9);
    ReadCursor in(shortBytes);
    Sample s;
    EXPECT_EQ(MessageOf([&] { ReadFields(in, s); }), "Truncated data: text needs 4 bytes, 2 left");
}

}  // namespace
