/*
 * Two fixed-layout records are checked here against literal bytes: the bus parameters, which are
 * encoded and decoded, and the C2 initiate request, which is encoded and validated. Fields wider
 * than a byte go low byte first, and fields a test does not set keep the defaults of their record,
 * which some expectations rely on.
 */
#include "driver/xwkip/BusParameterRecord.h"
#include "driver/xwkip/C2InitiateRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(BusParameterRecord, RequestHasNineteenLittleEndianBytesEndingInOne)
{
    xwkip::BusParameterRecord record;
    record.masterAddress = 2;
    // Dereferenced without a check: 1500000 is one of the known rates and has index 6, the second
    // byte below.
    record.baudRateIndex = *xwkip::BaudRateIndex(1500000);
    record.tSlot = 300;
    record.minTsdr = 11;
    record.maxTsdr = 150;
    record.tSet = 1;
    record.tQuiet = 0;
    record.gapFactor = 10;
    record.maxRetry = 1;
    record.ttr = 0x00012345;
    record.hsa = 126;
    const auto bytes = record.encode();
    // 300 appears as 0x2C, 0x01 and ttr as 0x45, 0x23, 0x01, 0x00. The closing 1, 0 comes from no
    // field set above.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()),
        (Bytes {2, 6, 0x2C, 0x01, 11, 150, 0, 1, 0, 0, 10, 1, 0x45, 0x23, 0x01, 0x00, 126, 1, 0}));

    // An answer is two bytes shorter than the request: decoding needs the 17 bytes up to hsa and
    // not the closing 1, 0. With 16 it returns nothing.
    const auto back = xwkip::BusParameterRecord::decode(Bytes(bytes.begin(), bytes.begin() + 17));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->tSlot, 300);
    EXPECT_EQ(back->ttr, 0x00012345u);
    EXPECT_EQ(back->hsa, 126);
    EXPECT_FALSE(xwkip::BusParameterRecord::decode(Bytes(16, 0)).has_value()) << "a short answer is refused";
}

TEST(BusParameterRecord, OnlyTheTenBaudRatesHaveAnIndex)
{
    EXPECT_EQ(xwkip::BaudRateIndex(9600), 0);
    EXPECT_EQ(xwkip::BaudRateIndex(12000000), 9);
    EXPECT_FALSE(xwkip::BaudRateIndex(12345).has_value());
    // Indexes run from 0 to 9, so 10 is the first without a rate.
    EXPECT_EQ(xwkip::BaudRateOfIndex(6), 1500000u);
    EXPECT_FALSE(xwkip::BaudRateOfIndex(10).has_value());
}

TEST(C2InitiateRecord, PlacesEachFieldAndChecksTheAddresses)
{
    xwkip::C2InitiateRecord record;
    record.userReference = 0x00010000;
    record.stationAddress = 5;
    const auto bytes = record.encode();
    ASSERT_EQ(bytes.size(), 522u);
    // The user reference starts at offset 1, right after a single byte, so there is no padding.
    // 0xF4, 0x01 is 500, from a field left at its default.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 14), (Bytes {0, 0x00, 0x00, 0x01, 0x00, 5, 0xF4, 0x01, 0, 0, 0x00, 0x01, 0, 0}));
    EXPECT_EQ(bytes[23], 2);
    EXPECT_EQ(bytes[273], 2);
    EXPECT_TRUE(record.valid());

    struct Case {
        const char* name;
        void (*change)(xwkip::C2InitiateRecord&);
        bool valid;
    };
    // Each case changes a default record, so only the named change can make it invalid. An address
    // of type 0 needs a length of at least 2, and one of another type at least 8. The last case
    // sets only the type and keeps the default length of 2.
    const Case cases[] = {
        {"send time-out 0", [](auto& r) { r.sendTimeout = 0; }, false},
        {"source length 1", [](auto& r) { r.sourceLength = 1; }, false},
        {"destination length 1", [](auto& r) { r.destinationLength = 1; }, false},
        {"typed source of 7", [](auto& r) { r.sourceType = 1; r.sourceLength = 7; }, false},
        {"typed source of 8", [](auto& r) { r.sourceType = 1; r.sourceLength = 8; }, true},
        {"typed destination of 2", [](auto& r) { r.destinationType = 3; }, false},
    };
    for (const auto& c : cases) {
        xwkip::C2InitiateRecord changed;
        c.change(changed);
        EXPECT_EQ(changed.valid(), c.valid) << c.name;
    }
}

} // namespace
