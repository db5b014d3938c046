/*
 * Pins the growing byte buffer: values appended and read in either byte order, writes and reads at
 * offsets, and conversion from and to hex text. The byte order belongs to each buffer and governs
 * how multi-byte values are laid out. Failed calls must leave the content as it was.
 */
#include "implementation/dtmbaselibrary/BinaryData.h"
#include "implementation/dtmbaselibrary/tests/TestPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

std::vector<BYTE> bytesOf(const CBinaryData& data)
{
    return std::vector<BYTE>(data.GetData(), data.GetData() + data.GetSize());
}

// Each append answers the offset where its value starts: 0, then 2 after two bytes, then 5 after
// three more, for nine bytes in total.
TEST(BinaryData, AppendsValuesInTheChosenByteOrder)
{
    struct Case {
        std::int32_t order;
        std::vector<BYTE> expected;
    };
    const Case cases[] = {
        {CBinaryData::LeastSignificantFirst, {0x34, 0x12, 0x56, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12}},
        {CBinaryData::MostSignificantFirst, {0x12, 0x34, 0x12, 0x34, 0x56, 0x12, 0x34, 0x56, 0x78}},
    };
    for (const auto& c : cases) {
        CBinaryData data;
        data.SetByteOrder(c.order);
        EXPECT_EQ(data.AppendUInt16(0x1234), 0u);
        EXPECT_EQ(data.AppendUInt24(0x123456), 2u);
        EXPECT_EQ(data.AppendUInt32(0x12345678), 5u);
        EXPECT_EQ(bytesOf(data), c.expected) << c.order;
        EXPECT_EQ(data.ReadUInt32(5), 0x12345678u);
        // Two bytes left at the end: the missing ones read as zero bytes after them.
        EXPECT_EQ(data.ReadUInt32(7), c.order == 0 ? 0x00001234u : 0x56780000u);
    }
    CBinaryData data;
    // 0x1000000 is one above the largest 24-bit value. It is refused before any byte is added, not
    // cut down to zero.
    EXPECT_THROW(data.AppendUInt24(0x1000000), std::range_error);
    EXPECT_EQ(data.GetSize(), 0u);
}

TEST(BinaryData, WriteAndReadAtOffsets)
{
    CBinaryData data;
    const BYTE two[] = {0xAA, 0xBB};
    // The arguments are source, count and offset. Writing two bytes at offset 6 of an empty buffer
    // grows it to 8, with zeros in front.
    data.Write(two, 2, 6);
    EXPECT_EQ(bytesOf(data), (std::vector<BYTE>{0, 0, 0, 0, 0, 0, 0xAA, 0xBB}));

    // A gap behind a smaller content reads as zeros although the array held other bytes there.
    const BYTE four[] = {1, 2, 3, 4};
    CBinaryData reused;
    reused.Assign(four, 4);
    reused.Assign(two, 2);
    reused.Write(two, 1, 3);
    EXPECT_EQ(bytesOf(reused), (std::vector<BYTE>{0xAA, 0xBB, 0, 0xAA}));

    CBinaryData small;
    small.Assign(four, 4);
    BYTE out[10] = {};
    // Ten bytes are asked for, but only 4 - 2 = 2 lie behind the offset, so the count is cut and
    // returned.
    EXPECT_EQ(small.Read(out, 10, 2), 2u);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 4);
    try {
        // An offset equal to the size is already an error, not a read of zero bytes.
        small.Read(out, 1, 4);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid index at CBinaryData::Read");
    }
    // In 32 bits the end 0xFFFFFFFF + 2 would wrap to 1 and seem to fit into the buffer.
    EXPECT_THROW(small.Write(two, 2, 0xFFFFFFFFu), std::range_error) << "the end would pass 4 GiB";
    EXPECT_EQ(small.GetSize(), 4u);

    // Overwrites the last two bytes and grows the buffer by two. With no order set, the least
    // significant byte comes first.
    small.WriteUInt32(0xCAFEBABE, 2);
    EXPECT_EQ(bytesOf(small), (std::vector<BYTE>{1, 2, 0xBE, 0xBA, 0xFE, 0xCA}));
}

TEST(BinaryData, CopiesCompareAndConvertToText)
{
    CBinaryData data;
    // Spaces and lower case are accepted on input; the text form is upper case without separators.
    data.AssignFromText(u"0A ff 10", true);
    data.SetByteOrder(CBinaryData::MostSignificantFirst);
    EXPECT_EQ(data.ToHexString(), "0AFF10");

    CBinaryData copy = data;
    EXPECT_TRUE(copy == data);
    EXPECT_EQ(copy.GetByteOrder(), CBinaryData::MostSignificantFirst);
    copy.AppendUInt16(0);
    EXPECT_TRUE(copy != data);
    EXPECT_EQ(data.GetSize(), 3u) << "the copy is deep";

    copy.Clear();
    EXPECT_EQ(copy.GetSize(), 0u);
    EXPECT_EQ(copy.ToHexString().length(), 0u);
    copy.Reserve(8);
    EXPECT_EQ(copy.ToHexString().length(), 0u) << "an empty buffer with room gives no text";
    // Reserved room does not count in a comparison, only content does.
    EXPECT_TRUE(copy == CBinaryData());
}

} // namespace
