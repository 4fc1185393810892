#include <gtest/gtest.h>

#include <vector>

#include "core/ReadCursor.h"
#include "core/SimpleException.h"

namespace {

TEST(ReadCursor, ReadsBothByteOrders)
{
    const std::vector<uint8_t> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 'f', 't', 'y', 'p'};
    ReadCursor c(bytes);
    EXPECT_EQ(c.be16(), 0x1234);
    EXPECT_EQ(c.le16(), 0x7856);
    EXPECT_EQ(c.be32(), 0x9ABCDEF0u);
    EXPECT_EQ(c.fourcc(), "ftyp");
    EXPECT_TRUE(c.empty());
}

TEST(ReadCursor, ChildCannotReadIntoItsSibling)
{
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    ReadCursor c(bytes);
    ReadCursor child = c.sub(2);
    EXPECT_EQ(child.u8(), 1);
    EXPECT_EQ(child.u8(), 2);
    EXPECT_THROW(child.u8(), SimpleException);
    EXPECT_EQ(c.u8(), 3);
}

TEST(ReadCursor, ReadPastTheEndNamesWhatWasRead)
{
    const std::vector<uint8_t> bytes = {1, 2, 3};
    ReadCursor c(bytes);
    try {
        c.be32("entry count");
        FAIL();
    } catch (const SimpleException& e) {
        EXPECT_NE(e.Message().find("entry count"), std::string::npos);
    }
    EXPECT_EQ(c.position(), 0u);
    EXPECT_THROW(c.sub(4), SimpleException);
    EXPECT_FALSE(c.fits(0x40000000u, 8));
    EXPECT_TRUE(c.fits(1, 3));
}

// Bytes that are all a cut file holds: reads past them fail as the file's
// short read with what the read needed; seeks and skips stop at the end.
TEST(ReadCursor, AtTheFileEndFailsAsAShortReadOfTheFile)
{
    const std::vector<uint8_t> bytes = {1, 2, 3};
    ReadCursor c(bytes);
    c.MarkFileEnd();
    try {
        c.bytes(16, "packet payload");
        FAIL();
    } catch (const SimpleException& e) {
        EXPECT_EQ(e.Message(), "Unable to read 16 bytes from file");
    }
    c.seek(40);
    EXPECT_TRUE(c.empty());
    c.seek(1);
    c.skip(10);
    EXPECT_TRUE(c.empty());

    ReadCursor plain(bytes);
    EXPECT_THROW(plain.seek(4), SimpleException);
    EXPECT_THROW(plain.skip(4), SimpleException);
}

}  // namespace
