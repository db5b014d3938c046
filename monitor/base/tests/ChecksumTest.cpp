/*
 * Checks Crc32 and ByteSum against fixed results, including empty and null input.
 */
#include "monitor/base/Checksum.h"

#include <gtest/gtest.h>

namespace {

const std::uint8_t kDigits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

TEST(Checksum, Crc32CheckValueWholeAndChained)
{
    EXPECT_EQ(monitor::Crc32(kDigits, 9, 0), 0xCBF43926u);
    // The first part's result seeds the second; at split 9 the second part is empty and has to
    // return its seed unchanged.
    for (std::size_t split = 0; split <= 9; ++split) {
        const std::uint32_t first = monitor::Crc32(kDigits, split, 0);
        EXPECT_EQ(monitor::Crc32(kDigits + split, 9 - split, first), 0xCBF43926u) << split;
    }
    EXPECT_EQ(monitor::Crc32(kDigits, 0, 0), 0u);
}

TEST(Checksum, ByteSum)
{
    const std::uint8_t bytes[] = {0xFF, 0xFF, 0x02};
    // 255 + 255 + 2 = 512, more than one byte holds.
    EXPECT_EQ(monitor::ByteSum(bytes, 3), 0x200);
    EXPECT_EQ(monitor::ByteSum(nullptr, 3), 0);
}

} // namespace
