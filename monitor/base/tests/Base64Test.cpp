/*
 * Checks Base64 encoding and decoding against known pairs, the encoder's handling of a limited
 * output buffer, and the texts the decoder has to refuse.
 */
#include "monitor/base/Base64.h"

#include <gtest/gtest.h>

namespace {

// The span points into the text's own characters, so the text has to outlive it; the literals used
// here do.
std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Base64, Rfc4648VectorsBothWays)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(monitor::Base64EncodeAll(bytesOf(plain)), encoded);
        const auto decoded = monitor::Base64Decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
}

TEST(Base64, EncodeWritesWholeGroupsWithinTheRoom)
{
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    struct Case {
        std::size_t count;
        std::size_t roomIn;
        int result;
        std::size_t roomOut;
        const char* text;
    };
    // The result is the number of input bytes used and roomOut the characters written. Four bytes
    // need 8 characters, so with room for 7 only the first three are encoded, as "AQID"; with room
    // for 3 not even one group fits, which gives -1 and 0.
    const Case cases[] = {
        {3, 4, 3, 4, "AQID"}, {3, 3, -1, 0, ""},  {4, 4, 3, 4, "AQID"},
        {4, 7, 3, 4, "AQID"}, {4, 8, 4, 8, "AQIDBA=="}, {2, 4, 2, 4, "AQI="},
    };
    for (const auto& c : cases) {
        char out[16] = {};
        std::size_t room = c.roomIn;
        EXPECT_EQ(monitor::Base64Encode(bytes, c.count, out, room), c.result) << c.count << "/" << c.roomIn;
        EXPECT_EQ(room, c.roomOut);
        EXPECT_STREQ(out, c.text);  // no terminating zero of its own: the rest stays cleared
    }
}

TEST(Base64, DigitValuesAndForeignTexts)
{
    EXPECT_EQ(monitor::Base64CharToValue('+'), 62);
    EXPECT_EQ(monitor::Base64CharToValue('-'), 62);
    EXPECT_EQ(monitor::Base64CharToValue('_'), 63);
    EXPECT_EQ(monitor::Base64CharToValue('='), 255);
    // An index beyond 63 wraps around: 65 gives the digit of 1.
    EXPECT_EQ(monitor::Base64Digit(64 + 1), 'B');
    // In turn: an incomplete group, a character outside the alphabet, padding as second character,
    // a group after the padding, and a digit after "=".
    for (const char* foreign : {"Zm9", "Zm9v!A==", "Z=9v", "Zg==Zg==", "Zm=v"})
        EXPECT_FALSE(monitor::Base64Decode(foreign)) << foreign;
}

} // namespace
