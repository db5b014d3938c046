/*
 * These tests pin the byte format of the run-length coder and the return values of its choose,
 * pack, estimate and unpack functions. A packed block starts with the escape byte; after it come
 * literal bytes and triples of escape, count and value. Packing picks the escape from the data
 * itself, so the expected bytes in the pack tests depend on the rules fixed by the escape test.
 * The pack table also feeds its output back through the unpacker, while the failure tests hold
 * both directions to the room they are given.
 */
#include "driver/xwkip/Rle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes repeat(std::size_t count, std::uint8_t value)
{
    return Bytes(count, value);
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Every value 1..255 once, in ascending order.
Bytes allValuesOnce()
{
    Bytes all;
    for (unsigned v = 1; v <= 255; ++v)
        all.push_back(static_cast<std::uint8_t>(v));
    return all;
}

struct EscapeCase {
    const char* name;
    Bytes data;
    std::uint8_t escape;
};

// The rules meet in this order: the lowest count wins, 27 wins a tie, then the lowest value wins.
// With ten times 27 and nothing else, 1 to 255 without 27 all count zero, so the answer is 1.
TEST(RleChooseEscape, PicksTheRarestValuePreferring27)
{
    // Value 5 occurs once and the others, 27 included, twice, so the preference for 27 must give
    // way to a rarer value.
    Bytes everyValueButFiveTwice;
    for (unsigned v = 1; v <= 255; ++v)
        everyValueButFiveTwice.insert(everyValueButFiveTwice.end(), v == 5 ? 1 : 2, static_cast<std::uint8_t>(v));
    // In the saturation case 27 occurs 300 times and the others 256 times. Exact counts would
    // choose 1; capped at 255 they all tie, and 27 wins.
    const EscapeCase cases[] = {
        {"no data", {}, 27},
        {"27 absent", repeat(10, 0x41), 27},
        {"only 27", repeat(10, 27), 1},
        {"every value once: 27 wins the tie", allValuesOnce(), 27},
        {"lowest of the rarest", everyValueButFiveTwice, 5},
        {"zero is never chosen", concat({allValuesOnce(), allValuesOnce()}), 27},
        {"counts saturate at 255", concat({repeat(300, 27), [] { Bytes b; for (unsigned v = 1; v <= 255; ++v) if (v != 27) b.insert(b.end(), 256, static_cast<std::uint8_t>(v)); return b; }()}), 27},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xwkip::RleChooseEscape(c.data), c.escape) << c.name;
}

struct PackCase {
    const char* name;
    Bytes data;
    Bytes packed;
};

TEST(RlePack, WritesLongRunsAndEveryEscapeRunAsTriples)
{
    Bytes escapeOnce = allValuesOnce(); // escape 27, and 27 occurs once
    // Values 1 to 26 are literals at indexes 0 to 25. The 27 at index 26 becomes {27, 1, 27},
    // since a bare 27 would be read as the start of a triple.
    Bytes escapeOncePacked = concat({{27}, Bytes(escapeOnce.begin(), escapeOnce.begin() + 26), {27, 1, 27},
        Bytes(escapeOnce.begin() + 27, escapeOnce.end())});
    // A triple costs three bytes, so a run of 3 gains nothing and stays literal. A count fits one
    // byte, so longer runs are split: 1000 = 3 * 255 + 235.
    const PackCase cases[] = {
        {"100 equal bytes", repeat(100, 0x41), {27, 27, 100, 0x41}},
        {"a run of 300 is two triples", repeat(300, 0x41), {27, 27, 255, 0x41, 27, 45, 0x41}},
        {"a run of 1000 is four triples", repeat(1000, 0x41), {27, 27, 255, 0x41, 27, 255, 0x41, 27, 255, 0x41, 27, 235, 0x41}},
        {"a run of 3 stays literal", {7, 7, 7}, {27, 7, 7, 7}},
        {"a run of 4 is a triple", {7, 7, 7, 7}, {27, 27, 4, 7}},
        {"a lone escape is a triple", escapeOnce, escapeOncePacked},
    };
    for (const auto& c : cases) {
        std::array<std::uint8_t, 5120> out {};
        const int length = xwkip::RlePack(c.data, out);
        // Must stop the test on -1, because the length is used as an iterator offset below.
        ASSERT_GT(length, 0) << c.name;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + length), c.packed) << c.name;

        std::array<std::uint8_t, 5120> back {};
        const int unpacked = xwkip::RleUnpack(Bytes(out.begin(), out.begin() + length), back);
        // A failed unpack returns -1; max turns that into an empty result that simply compares
        // unequal.
        EXPECT_EQ(Bytes(back.begin(), back.begin() + std::max(unpacked, 0)), c.data) << c.name;
    }
}

TEST(RlePack, FailsWhenTheRoomRunsOut)
{
    std::array<std::uint8_t, 3> small {};
    EXPECT_EQ(xwkip::RlePack(repeat(100, 1), small), -1); // escape + triple needs 4
    EXPECT_EQ(xwkip::RlePack(Bytes {1, 2, 3}, small), -1);
    // Empty input fails whatever the room, as the estimate does below.
    EXPECT_EQ(xwkip::RlePack(Bytes {}, small), -1);
}

TEST(RleEstimate, CountsTheEscapeAndEachRunAsWritten)
{
    // The result is the packed size as a percentage of the input: one escape and three literals
    // are 4 bytes, and 4 * 100 / 3 is 133.
    EXPECT_EQ(xwkip::RleEstimate(Bytes {1, 2, 3}), 133);
    EXPECT_EQ(xwkip::RleEstimate(repeat(100, 0x41)), 4);
    EXPECT_EQ(xwkip::RleEstimate(repeat(300, 0x41)), 2); // 7 * 100 / 300
    EXPECT_EQ(xwkip::RleEstimate(Bytes {}), -1);
}

struct UnpackFailure {
    const char* name;
    Bytes packed;
    std::size_t room;
};

TEST(RleUnpack, RefusesTruncatedTriplesAndOverfullOutput)
{
    // The first 27 only names the escape. In {27, 1, 27} the 1 is a literal and the second 27
    // opens a triple that has no count or value.
    const UnpackFailure cases[] = {
        {"no data", {}, 100},
        {"escape at the end", {27, 1, 27}, 100},
        {"escape and count at the end", {27, 1, 27, 5}, 100},
        {"run beyond the room", {27, 27, 200, 1}, 100},
        {"literals beyond the room", {27, 1, 2, 3}, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> out(c.room);
        EXPECT_EQ(xwkip::RleUnpack(c.packed, out), -1) << c.name;
    }
}

TEST(RleUnpack, ACountOfZeroWritesNothing)
{
    std::array<std::uint8_t, 8> out {};
    // Literal 1, then a triple that writes 9 zero times, then literal 2: two bytes come out.
    EXPECT_EQ(xwkip::RleUnpack(Bytes {27, 1, 27, 0, 9, 2}, out), 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
}

} // namespace
