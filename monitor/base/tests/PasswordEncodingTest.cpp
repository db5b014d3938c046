/*
 * Checks the two text forms of a password. The stored form has to decode back to the same bytes,
 * while the cookie form adds a shift taken from a serial number's last digit before Base64. The
 * cookie test undoes that shift by hand, so the byte arithmetic is checked and not just the text.
 */
#include "monitor/base/Base64.h"
#include "monitor/base/PasswordEncoding.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordEncoding, StoredFormRoundTripForEveryLength)
{
    for (std::size_t length = 1; length <= 255; ++length) {
        std::string password(length, '\0');
        // 37 and 255 share no factor, so at length 255 the values 1 to 255 each come up once. A
        // zero byte would end the C string passed below too early.
        for (std::size_t i = 0; i < length; ++i)
            password[i] = static_cast<char>(1 + (i * 37 + length) % 255);  // every byte value but 0 occurs
        const auto stored = monitor::EncodeStoredPassword(password.c_str(), true);
        ASSERT_TRUE(stored);
        // Padded Base64 turns each started group of three bytes into four characters: 4 bytes give
        // 8, 255 give 340.
        EXPECT_EQ(stored->size(), (length + 2) / 3 * 4);
        EXPECT_EQ(stored->find(password), std::string::npos);
        EXPECT_EQ(monitor::DecodeStoredPassword(*stored), password) << length;
    }
}

TEST(PasswordEncoding, StoredFormOfEmptyAndNullAndForeignTexts)
{
    EXPECT_FALSE(monitor::EncodeStoredPassword(nullptr, false));
    // The flag decides about the empty password: true refuses it, false stores it as an empty
    // text. Null is refused even with false.
    EXPECT_FALSE(monitor::EncodeStoredPassword("", true));
    EXPECT_EQ(monitor::EncodeStoredPassword("", false), "");
    EXPECT_EQ(monitor::DecodeStoredPassword(""), "");
    EXPECT_FALSE(monitor::DecodeStoredPassword("abc"));
    EXPECT_FALSE(monitor::DecodeStoredPassword("ab!d"));
}

TEST(PasswordEncoding, CookieFormDependsOnTheSerialNumbersLastDigit)
{
    std::string a, b, plain;
    EXPECT_EQ(monitor::EncodeCookiePassword("secret", a, monitor::kCookieBufferSize, 1234563), 0);
    EXPECT_EQ(monitor::EncodeCookiePassword("secret", b, monitor::kCookieBufferSize, 93), 0);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, monitor::Base64EncodeAll({reinterpret_cast<const std::uint8_t*>("secret"), 6}));

    EXPECT_EQ(monitor::EncodeCookiePassword("secret", plain, monitor::kCookieBufferSize, 1234560), 0);
    EXPECT_EQ(plain, "c2VjcmV0");

    // The firmware undoes the shift: Base64 back, then (serial % 10) * multiplier subtracted.
    const auto shifted = monitor::Base64Decode(a);
    ASSERT_TRUE(shifted);
    std::string back;
    for (auto byte : *shifted)
        back += static_cast<char>(byte - 3 * monitor::kCookieMultiplier);
    EXPECT_EQ(back, "secret");
}

TEST(PasswordEncoding, CookieFormReportsAPasswordThatDoesNotFit)
{
    std::string out;
    EXPECT_EQ(monitor::EncodeCookiePassword(std::string(93, 'p'), out, monitor::kCookieBufferSize, 10), 0);
    EXPECT_EQ(out.size(), 124u);
    // 93 bytes make 31 groups, 124 characters; 94 need 128, which leaves no room for the
    // terminating zero.
    EXPECT_EQ(monitor::EncodeCookiePassword(std::string(94, 'p'), out, monitor::kCookieBufferSize, 10), -1);
    EXPECT_EQ(out.size(), 124u);  // the groups that fit, as the head station would get them
    // 344 characters would fit into 1024, so this refusal comes from the password's length and not
    // from the buffer.
    EXPECT_EQ(monitor::EncodeCookiePassword(std::string(256, 'p'), out, 1024, 10), -1);
}

} // namespace
