/*
 * Pins down how a revision text turns into one 16-bit number, and that the check for flashing LEDs
 * turns on that number and the station's product name.
 */
#include "moduleupdater/discoveryforms/SoftwareRevision.h"

#include <gtest/gtest.h>

namespace moduleupdater {
namespace {

TEST(SoftwareRevision, ReadsMajorAndMinorIntoOneValue)
{
    // The major number is expected in the top four bits with the minor ORed below: "V1.244" gives
    // 0x1000 | 244 = 0x10F4.
    struct Case {
        const char* text;
        std::uint16_t value;
    } const cases[] = {
        {"V1.244", 0x10F4}, {"v1.243", 0x10F3}, {"V2.0", 0x2000}, {"SW V1.300", 0x112C},
        {"", 0}, {"1.244", 0}, {"V1", 0}, {"V1.2345678", 0x1000 | 2345678 % 0x10000 }, {"V1.23456789", 0}, // 11 characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoftwareRevisionValue(c.text), c.value) << c.text;
}

TEST(SoftwareRevision, OnlyEarlyFirstTypeStationsCannotFlashTheirLeds)
{
    const char* first = "ZANdrolix Head Station Type 1";
    EXPECT_FALSE(LedRequestSupported(first, "V1.243"));
    EXPECT_FALSE(LedRequestSupported(first, "V1.2440000000")); // too long: reads as 0
    EXPECT_TRUE(LedRequestSupported(first, "V1.244"));
    EXPECT_TRUE(LedRequestSupported("ZANdrolix Head Station Type 2", "V1.243"));
}

} // namespace
} // namespace moduleupdater
