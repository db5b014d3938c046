#pragma once
// The fixed amounts of the password shifts. The head station's firmware undoes the cookie shift and the
// settings reader undoes the stored one, so each value must be the same wherever a form is made or
// undone (the simulated head station included). These shifts hide a password from a casual look only:
// they are no protection against anyone who reads the file or the traffic.
#include <cstdint>

namespace monitor {

// Cookie form: amount = (serial number % 10) * kCookieMultiplier.
inline constexpr std::uint8_t kCookieMultiplier = 7;
// Stored form in config.ini: amount = (kStoredShiftParameter % 10) * kStoredShiftMultiplier.
inline constexpr std::int32_t kStoredShiftParameter = 7;
inline constexpr std::uint8_t kStoredShiftMultiplier = 13;

// The request writer's buffer for the cookie form, terminating zero included: a password of up to 93
// bytes fits whole.
inline constexpr std::size_t kCookieBufferSize = 128;
// The longest password the cookie form takes.
inline constexpr std::size_t kMaxCookiePassword = 255;

} // namespace monitor
