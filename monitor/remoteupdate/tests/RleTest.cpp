// The monitor's packing calls: the protocol's bytes (golden cases are the shared codec's tests) with
// the monitor's failure codes.
#include "monitor/remoteupdate/Rle.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Escape 27 (no byte value occurs less often), a run of five 1s as a triple, a literal 2.
const std::vector<std::uint8_t> kPlain {1, 1, 1, 1, 1, 2};
const std::vector<std::uint8_t> kPacked {27, 27, 5, 1, 2};

TEST(MonitorRle, PackTellsWhereTheRoomRanOut)
{
    struct Case {
        std::size_t room;
        int result;
    };
    const Case cases[] = {{0, -3}, {1, -4}, {2, -5}, {3, -6}, {4, -7}, {5, 5}, {64, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        std::array<std::uint8_t, 64> out {};
        EXPECT_EQ(monitor::RlePack(kPlain.data(), kPlain.size(), out.data(), c.room), c.result);
        if (c.result > 0) {
            EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + c.result), kPacked);
        }
    }
    std::array<std::uint8_t, 8> out {};
    EXPECT_EQ(monitor::RlePack(nullptr, 6, out.data(), out.size()), -1);
    EXPECT_EQ(monitor::RlePack(kPlain.data(), 0, out.data(), out.size()), -1);
    EXPECT_EQ(monitor::RlePack(kPlain.data(), kPlain.size(), nullptr, 8), -2);
    EXPECT_EQ(monitor::RleEstimate(kPlain.data(), kPlain.size()), 83);
    EXPECT_EQ(monitor::RleEstimate(nullptr, 0), -1);
    EXPECT_EQ(monitor::RleChooseEscape(kPlain.data(), kPlain.size()), 27);
}

TEST(MonitorRle, UnpackTellsRoomFromBrokenData)
{
    struct Case {
        std::vector<std::uint8_t> packed;
        std::size_t room;
        int result;
    };
    const Case cases[] = {
        {kPacked, 6, 6},
        {kPacked, 4, -3},           // the triple's copies do not fit
        {kPacked, 5, -4},           // the literal behind them does not
        {{27, 2, 27, 5}, 64, -5},   // an escape without its value
        {{27, 2, 27}, 64, -5},      // an escape without count and value
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 64> out {};
        EXPECT_EQ(monitor::RleUnpack(c.packed.data(), c.packed.size(), out.data(), c.room), c.result);
        if (c.result > 0) {
            EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + c.result), kPlain);
        }
    }
    std::array<std::uint8_t, 8> out {};
    EXPECT_EQ(monitor::RleUnpack(nullptr, 5, out.data(), out.size()), -1);
    EXPECT_EQ(monitor::RleUnpack(kPacked.data(), kPacked.size(), nullptr, 8), -2);
}

} // namespace
