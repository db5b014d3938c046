/*
 * Makes and undoes the shifted Base64 forms of a password. Each byte is moved by an amount derived
 * from a number's last digit, then encoded; the cookie form takes the serial number and a size
 * limit, the stored form fixed constants, so that it can be read back without further input.
 */
#include "monitor/base/PasswordEncoding.h"

#include "monitor/base/Base64.h"

#include <algorithm>
#include <string.h> // explicit_bzero
#include <vector>

namespace monitor {

namespace {
std::uint8_t shiftAmount(std::int32_t parameter, std::uint8_t multiplier)
{
    // The last digit times the multiplier: a serial ending in 4 gives 4 * 7 = 28, the stored form
    // 7 * 13 = 91.
    return static_cast<std::uint8_t>((parameter % 10) * multiplier);
}
} // namespace

void WipeSecret(std::string& text)
{
    // The zeroing must precede clear, after which the size is 0 and nothing would be overwritten.
    explicit_bzero(text.data(), text.size()); // a zeroing the compiler may not leave out
    text.clear();
}

void ShiftTextBytes(std::string& text, std::int32_t parameter, std::uint8_t multiplier)
{
    const std::uint8_t amount = shiftAmount(parameter, multiplier);
    for (char& c : text)
        c = static_cast<char>(static_cast<std::uint8_t>(c) + amount);
}

// Returns 0 when the whole password was encoded, else -1, in which case out may still hold the
// form of its leading part. A size of 128 leaves 127 characters, so 31 groups or 93 bytes.
int EncodeCookiePassword(std::string_view password, std::string& out, std::size_t size, std::int32_t serial)
{
    out.clear();
    std::string work(password.substr(0, kMaxCookiePassword));
    ShiftTextBytes(work, serial, kCookieMultiplier);
    // Encoded straight into the caller's text: no second copy of the secret is left behind.
    std::size_t room = size > 0 ? size - 1 : 0;
    out.resize(room);
    const int encoded = Base64Encode(reinterpret_cast<const std::uint8_t*>(work.data()), work.size(), out.data(), room);
    out.resize(encoded < 0 ? 0 : room);
    WipeSecret(work);
    const bool whole = password.size() <= kMaxCookiePassword && encoded >= 0 &&
                       static_cast<std::size_t>(encoded) == password.size();
    return whole || password.empty() ? 0 : -1;
}

std::optional<std::string> EncodeStoredPassword(const char* password, bool nullForEmpty)
{
    // With nullForEmpty false an empty password is stored as an empty text, which decodes to an
    // empty password again.
    if (!password || (nullForEmpty && *password == '\0'))
        return std::nullopt;
    std::string work(password);
    ShiftTextBytes(work, kStoredShiftParameter, kStoredShiftMultiplier);
    std::string stored = Base64EncodeAll({reinterpret_cast<const std::uint8_t*>(work.data()), work.size()});
    WipeSecret(work);
    return stored;
}

std::optional<std::string> DecodeStoredPassword(std::string_view stored)
{
    auto bytes = Base64Decode(stored);
    if (!bytes)
        return std::nullopt;
    const std::uint8_t amount = shiftAmount(kStoredShiftParameter, kStoredShiftMultiplier);
    std::string password(bytes->size(), '\0');
    // Subtracting modulo 256 undoes the shift even where it wrapped: 200 was stored as 35, and 35
    // - 91 gives 200 again.
    for (std::size_t i = 0; i < bytes->size(); ++i)
        password[i] = static_cast<char>(static_cast<std::uint8_t>((*bytes)[i] - amount));
    std::fill(bytes->begin(), bytes->end(), 0);
    // A decoded zero byte would end the password in every C text it is handed to.
    if (password.find('\0') != std::string::npos)
        return std::nullopt;
    return password;
}

} // namespace monitor
