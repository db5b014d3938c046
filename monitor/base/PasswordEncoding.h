#pragma once
// The two forms in which the monitor passes a head station's password: the "userpass" cookie form
// (shift by the serial number's last digit, then Base64) and the stored form of config.ini (a fixed
// shift, then Base64).
#include "monitor/base/PasswordConstants.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace monitor {

// Adds (parameter % 10) * multiplier (C remainder rules, so a negative parameter shifts down) modulo
// 256 to every byte of the text.
void ShiftTextBytes(std::string& text, std::int32_t parameter, std::uint8_t multiplier);

// The cookie form of the password for a head station with this serial number, as it fits into a
// buffer of `size` bytes with its terminating zero. 0 when the whole password was encoded; -1 when it
// did not fit (over 255 bytes, or more than the buffer holds), `out` then holding the groups that fit.
int EncodeCookiePassword(std::string_view password, std::string& out, std::size_t size, std::int32_t serial);

// Overwrites a text that held a secret before its memory is given back, and empties it.
void WipeSecret(std::string& text);

// The stored form; nullopt for a null password, and for an empty one when nullForEmpty is set.
std::optional<std::string> EncodeStoredPassword(const char* password, bool nullForEmpty);
// The password back from its stored form; nullopt for a text that no stored form can be.
std::optional<std::string> DecodeStoredPassword(std::string_view stored);

} // namespace monitor
