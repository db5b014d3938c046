/*
 * Checks the bounds and byte order of the byte readers and writers on small fixed arrays. Single
 * reads go through a table of cases, with thin wrappers giving every reader the same signature;
 * text, range, write and cursor checks follow in tests of their own. Offsets near the top of
 * size_t are used throughout to catch bounds checks that add and wrap round.
 */
#include "platform/win32/ByteReader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr std::array<std::uint8_t, 6> kBytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
// With this offset, offset + 4 wraps to 3, which a check by plain addition would take as inside
// the six bytes.
constexpr std::size_t kFar = std::numeric_limits<std::size_t>::max();

struct ReadCase {
    const char* name;
    std::optional<std::uint32_t> (*read)(std::size_t offset);
    std::size_t offset;
    std::optional<std::uint32_t> expected;
};

// Turns an optional of 8, 16 or 32 bits into an optional of 32 bits, so that one table can hold
// cases for all readers. An empty result stays empty rather than becoming 0.
template <typename Read>
std::optional<std::uint32_t> widen(Read read, std::size_t offset)
{
    const auto value = read(std::span<const std::uint8_t>(kBytes), offset);
    return value ? std::optional<std::uint32_t>(*value) : std::nullopt;
}

std::optional<std::uint32_t> u8(std::size_t o) { return widen(win32::readU8, o); }
std::optional<std::uint32_t> u16le(std::size_t o) { return widen(win32::readU16le, o); }
std::optional<std::uint32_t> u16be(std::size_t o) { return widen(win32::readU16be, o); }
std::optional<std::uint32_t> u32le(std::size_t o) { return widen(win32::readU32le, o); }
std::optional<std::uint32_t> u32be(std::size_t o) { return widen(win32::readU32be, o); }

TEST(ByteReaderTest, FieldsAtAnOffsetAreReadInTheirByteOrderOrNotAtAll)
{
    // The bytes at offset 1 are 34 56: 0x5634 with the low byte first, 0x3456 with the high byte
    // first. A field may end exactly at offset 6; one byte further yields no value.
    const ReadCase cases[] = {
        {"u8 first", u8, 0, 0x12},
        {"u8 last", u8, 5, 0xBC},
        {"u8 at end", u8, 6, std::nullopt},
        {"u16le", u16le, 1, 0x5634},
        {"u16be", u16be, 1, 0x3456},
        {"u16le ending at end", u16le, 4, 0xBC9A},
        {"u16le one past", u16le, 5, std::nullopt},
        {"u32le", u32le, 0, 0x78563412},
        {"u32be", u32be, 2, 0x56789ABC},
        {"u32be one past", u32be, 3, std::nullopt},
        {"u32le far offset", u32le, kFar, std::nullopt},
        {"u16be far offset", u16be, kFar - 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.read(c.offset), c.expected) << c.name;
}

TEST(ByteReaderTest, SpansTextsAndMagicWordsStayInsideTheBytes)
{
    const std::array<std::uint8_t, 8> bytes{'Z', 'X', 'P', 0, 'q', 'A', 'B', 'C'};
    EXPECT_EQ(win32::readFixedText(bytes, 0, 4), "ZXP");
    EXPECT_EQ(win32::readFixedText(bytes, 5, 3), "ABC"); // no zero: cut at the field's end
    // The field would end at 9 in an array of 8, so the result is empty, not the "BC" that is
    // there.
    EXPECT_EQ(win32::readFixedText(bytes, 6, 3), "");
    EXPECT_TRUE(win32::matches(bytes, 5, "ABC"));
    // "BC" agrees, but the third letter lies past the end.
    EXPECT_FALSE(win32::matches(bytes, 6, "BCD"));
    EXPECT_FALSE(win32::matches(bytes, 0, "ZXQ"));
    // An empty range at the very end is valid, so the result holds an empty span; the assertion
    // guards the dereference after it.
    ASSERT_TRUE(win32::readBytes(bytes, 8, 0));
    EXPECT_TRUE(win32::readBytes(bytes, 8, 0)->empty());
    EXPECT_FALSE(win32::readBytes(bytes, 4, 5));
    EXPECT_FALSE(win32::readBytes(bytes, 1, kFar));
    EXPECT_TRUE(win32::fits(bytes, 4, 4));
    EXPECT_FALSE(win32::fits(bytes, kFar, 2));
}

TEST(ByteReaderTest, WritersPutEachByteOrderAndRefuseFieldsThatDoNotFit)
{
    std::array<std::uint8_t, 6> bytes{};
    EXPECT_TRUE(win32::writeU16le(bytes, 0, 0x1234));
    EXPECT_TRUE(win32::writeU32be(bytes, 2, 0x56789ABC));
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{0x34, 0x12, 0x56, 0x78, 0x9A, 0xBC}));
    EXPECT_TRUE(win32::writeU32le(bytes, 2, 0x01020304));
    EXPECT_TRUE(win32::writeU16be(bytes, 0, 0xA1B2));
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{0xA1, 0xB2, 0x04, 0x03, 0x02, 0x01}));

    // A refused write must leave the array untouched, including the bytes that would still have
    // fitted: offset 5 has room for one byte of the two.
    const auto before = bytes;
    EXPECT_FALSE(win32::writeU16le(bytes, 5, 0xFFFF));
    EXPECT_FALSE(win32::writeU32be(bytes, 3, 0xFFFFFFFF));
    EXPECT_FALSE(win32::writeU32le(bytes, kFar, 0xFFFFFFFF));
    EXPECT_EQ(bytes, before);

    std::vector<std::uint8_t> frame;
    win32::appendU16le(frame, 0x1234);
    win32::appendU32le(frame, 0x56789ABC);
    EXPECT_EQ(frame, (std::vector<std::uint8_t>{0x34, 0x12, 0xBC, 0x9A, 0x78, 0x56}));
}

TEST(ByteReaderTest, CursorFailsForGoodOnceAReadPassesTheEnd)
{
    win32::ByteReader reader{std::span<const std::uint8_t>(kBytes)};
    EXPECT_EQ(reader.readU16be(), 0x1234);
    EXPECT_EQ(reader.readU16le(), 0x7856);
    EXPECT_EQ(reader.remaining(), 2u);
    // Four bytes are asked for and two remain, so the cursor answers 0 and marks itself failed. A
    // genuine 0 looks the same, which is why ok() has to be checked.
    EXPECT_EQ(reader.readU32le(), 0u);
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.readU8(), 0); // the two bytes left are not handed out after a failure
    reader.seek(0);
    EXPECT_FALSE(reader.ok());

    win32::ByteReader wide{std::span<const std::uint8_t>(kBytes)};
    // Position 6 equals the size and is allowed, though only an empty read works there; position 7
    // fails the cursor.
    wide.seek(6);
    EXPECT_TRUE(wide.ok());
    EXPECT_TRUE(wide.readBytes(0).empty());
    wide.seek(7);
    EXPECT_FALSE(wide.ok());
}

} // namespace
