#pragma once
// A TCP port as the user types it in the device entry forms: decimal digits only, blanks around them
// allowed. "80ab", "0x50", "-1" and "" are no number.
#include <cstdint>
#include <string_view>

namespace monitor::forms {

// The number the text holds; 0 when it is no number (or more than 32 bits). Range checks are the
// caller's (a port is 1..65535).
std::uint32_t PortValue(std::string_view text);

} // namespace monitor::forms
