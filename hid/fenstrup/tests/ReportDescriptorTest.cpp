#include "hid/fenstrup/ReportDescriptor.h"

#include <gtest/gtest.h>

using fenstrup::parseReportDescriptor;

TEST(ReportDescriptor, CountsReportLengthsWithTheIdByte)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> descriptor;
        std::uint16_t input, output, feature;
        bool numbered;
    };
    const Case cases[] = {
        // Vendor page, 64 bytes in and 64 out, no report ids: the update-mode head station's shape.
        {"64 in, 64 out",
            {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01,
                0x91, 0x02, 0xC0},
            65, 65, 0, false},
        // Two numbered input reports: the longer one counts.
        {"numbered reports",
            {0xA1, 0x01, 0x85, 0x01, 0x75, 0x08, 0x95, 0x04, 0x81, 0x02, 0x85, 0x02, 0x95, 0x10, 0x81, 0x02, 0x95,
                0x02, 0xB1, 0x02, 0xC0},
            17, 0, 3, true},
        // Push and pop keep the size and count of the outer scope.
        {"push and pop",
            {0x75, 0x08, 0x95, 0x02, 0xA4, 0x95, 0x08, 0x81, 0x02, 0xB4, 0x91, 0x02},
            9, 3, 0, false},
        // Bit fields are rounded up to whole bytes.
        {"bits", {0x75, 0x01, 0x95, 0x03, 0x81, 0x02}, 2, 0, 0, false},
    };
    for (const auto& c : cases) {
        const auto layout = parseReportDescriptor(c.descriptor);
        ASSERT_TRUE(layout) << c.name;
        EXPECT_EQ(layout->lengths.input, c.input) << c.name;
        EXPECT_EQ(layout->lengths.output, c.output) << c.name;
        EXPECT_EQ(layout->lengths.feature, c.feature) << c.name;
        EXPECT_EQ(layout->numberedReports, c.numbered) << c.name;
    }
}

TEST(ReportDescriptor, RefusesMalformedDescriptors)
{
    const std::vector<std::vector<std::uint8_t>> bad = {
        {0x75},              // item data missing
        {0x27, 0x01, 0x02},  // four-byte item cut short
        {0xB4},              // pop without push
        {0xFE, 0x10, 0x00},  // long item running past the end
    };
    for (const auto& d : bad)
        EXPECT_FALSE(parseReportDescriptor(d)) << int(d[0]);
}
