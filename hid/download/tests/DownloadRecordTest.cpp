/*
 * Checks the records byte by byte, mostly against literal offsets and values, so that a changed
 * format constant shows up here. Transfers are built from counted-up data, single commands are
 * compared with known bytes, and replies are put together by hand. The sums are worked out by a
 * separate helper and not by the class under test.
 */
#include "hid/download/DownloadRecord.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace usbdownload;

namespace {

// The count is a parameter so that a test can also form a sum that leaves out byte 62.
std::uint8_t sumOf(const DownloadRecord::Bytes& b, std::size_t count)
{
    return static_cast<std::uint8_t>(std::accumulate(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(count), 0u));
}

} // namespace

TEST(DownloadRecord, SplitsATransferIntoNumberedBlocksAndAnEndRecord)
{
    struct Case {
        std::size_t length;
        std::vector<std::uint8_t> blockLengths;
    };
    // 96 is an exact multiple and must not add an empty block; 100 leaves a short one; 0 leaves
    // only the end record.
    const Case cases[] = {{96, {48, 48}}, {100, {48, 48, 4}}, {1, {1}}, {0, {}}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> data(c.length);
        // Counting from 1 keeps these bytes nonzero, so a byte that was not copied differs from
        // the zero filling.
        std::iota(data.begin(), data.end(), 1);
        const auto records = DownloadRecord::transfer(CMD_COPY_APP_TO_RAM, data);
        ASSERT_EQ(records.size(), c.blockLengths.size() + 1) << c.length;
        for (std::size_t i = 0; i < c.blockLengths.size(); ++i) {
            const auto& b = records[i].bytes();
            EXPECT_EQ(b[0] | b[1] << 8, static_cast<int>(i));
            EXPECT_EQ(b[2], CMD_COPY_APP_TO_RAM);
            EXPECT_EQ(records[i].address(), i * 48);
            EXPECT_EQ(records[i].dataLength(), c.blockLengths[i]);
            EXPECT_EQ(b[8], data[i * 48]);
            EXPECT_EQ(b[8 + c.blockLengths[i] - 1], data[i * 48 + c.blockLengths[i] - 1]);
            for (std::size_t k = 8 + c.blockLengths[i]; k < 63; ++k)
                EXPECT_EQ(b[k], 0) << "unused byte " << k;
            EXPECT_EQ(b[63], sumOf(b, 63));
        }
        const auto& end = records.back().bytes();
        EXPECT_EQ(end[0] | end[1] << 8, static_cast<int>(c.blockLengths.size()));
        EXPECT_EQ(records.back().address(), 0xFFFFFFFFu);
        EXPECT_EQ(records.back().dataLength(), 0);
    }
}

TEST(DownloadRecord, SetImageAddressAndCommandRecords)
{
    // The record needs a name of its own, because bytes() returns a reference into it.
    const auto setRecord = DownloadRecord::setImageAddress();
    const auto& set = setRecord.bytes();
    EXPECT_EQ(set[2], 0x44);
    EXPECT_EQ(set[7], 4);
    EXPECT_EQ(std::vector<std::uint8_t>(set.begin() + 8, set.begin() + 12), (std::vector<std::uint8_t>{0x00, 0x00, 0xC0, 0x01}));
    // The sum is 0x109, of which the low byte 0x09 remains.
    EXPECT_EQ(set[63], static_cast<std::uint8_t>(0x44 + 4 + 0xC0 + 0x01));

    // A record with no data sums only its header.
    const auto goRecord = DownloadRecord::command(CMD_APP_GO);
    const auto& go = goRecord.bytes();
    DownloadRecord::Bytes expected{};
    expected[2] = 0x42;
    expected[63] = 0x42;
    EXPECT_EQ(go, expected);
}

TEST(DownloadRecord, JudgesRepliesByAcknowledgeAndTheSumOverBytes0To62)
{
    auto reply = [](std::uint8_t command, std::uint8_t byte62) {
        DownloadRecord::Bytes b{};
        b[0] = 7;
        b[2] = command;
        b[62] = byte62;
        b[63] = sumOf(b, 63);
        return b;
    };
    EXPECT_TRUE(DownloadRecord::isGoodReply(reply(0x81, 0)));
    EXPECT_TRUE(DownloadRecord::isGoodReply(reply(0x81, 9)));
    // The sum is right here, so the command byte alone causes the refusal.
    EXPECT_FALSE(DownloadRecord::isGoodReply(reply(0x80, 0)));
    auto badSum = reply(0x81, 0);
    badSum[63] ^= 1;
    EXPECT_FALSE(DownloadRecord::isGoodReply(badSum));
    auto sumWithout62 = reply(0x81, 9);
    // Bytes 0 to 61 add up to 0x88, while the full sum with the 9 is 0x91.
    sumWithout62[63] = sumOf(sumWithout62, 62);
    EXPECT_FALSE(DownloadRecord::isGoodReply(sumWithout62));
}
