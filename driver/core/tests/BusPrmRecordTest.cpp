/*
 * Builds bus parameter records from a parameter tree and compares them, first byte for byte with
 * the defaults, then after single entries were set out of range or removed.
 */
#include "driver/core/BusPrmRecord.h"

#include "driver/common/QvmParameterTree.h"

#include <gtest/gtest.h>

using namespace quandrix;

namespace {
void SetVal(StorageNode& tree, std::string_view entry, std::string_view value)
{
    tree.FindPath({"BusPrm", entry})->SetValue("Val", value);
}
} // namespace

TEST(BusPrmRecord, TheInitialTreeGivesTheDefaultRecordBytes)
{
    const auto tree = BuildQvmParameterTree();
    xwkip::BusParameterRecord record;
    ASSERT_EQ(GetBusPrmRecord(*tree, &record), 0);
    // master 0, 1.5 Mbit/s (index 6), TSlot 300, MinTsdr 11, MaxTsdr 150, TSet 1, TQuiet 0, Gap 10,
    // MaxRetry 1, Ttr 20000, HSA 126, trailing 1
    const std::array<std::uint8_t, 19> expected = {0, 6, 0x2C, 0x01, 11, 150, 0, 1, 0, 0, 10, 1,
                                                   0x20, 0x4E, 0, 0, 126, 1, 0};
    // Numbers wider than a byte are encoded low byte first: TSlot 300 is 0x012C and appears as 2C
    // 01, Ttr 20000 is 0x4E20 and appears as 20 4E 00 00.
    EXPECT_EQ(record.encode(), expected);
}

TEST(BusPrmRecord, ValuesAreLimitedToTheirFieldsAndBadTreesRefused)
{
    auto tree = BuildQvmParameterTree();
    SetVal(*tree, "MinTsdr", "300");
    SetVal(*tree, "MasterAddr", "200");
    xwkip::BusParameterRecord record;
    ASSERT_EQ(GetBusPrmRecord(*tree, &record), 0);
    // Numbers too large are clamped and the call still succeeds: 300 becomes 255, the most a byte
    // holds, and master 200 becomes 126.
    EXPECT_EQ(record.minTsdr, 255);
    EXPECT_EQ(record.masterAddress, 126);

    SetVal(*tree, "Baudrate", "10000");
    EXPECT_EQ(GetBusPrmRecord(*tree, nullptr), -1);
    SetVal(*tree, "Baudrate", "12000000");
    EXPECT_EQ(GetBusPrmRecord(*tree, &record), 0);
    EXPECT_EQ(record.baudRateIndex, 9);

    tree->FindChild("BusPrm")->DeletePath({"HSA"});
    EXPECT_EQ(GetBusPrmRecord(*tree, &record), -1);
    // GetTreeInt returns 0 for the missing entry, so the failure value is what tells it from a
    // stored 0.
    int failure = 0;
    EXPECT_EQ(GetTreeInt(tree->FindChild("BusPrm"), "HSA", "Val", &failure), 0);
    EXPECT_EQ(failure, -1);
}
