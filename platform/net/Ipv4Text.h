#pragma once
// IPv4 addresses as dotted text. Addresses are kept in host byte order (192.168.1.20 is 0xC0A80114).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// Exactly four decimal parts of 1 to 3 digits, each 0..255, blanks around the whole text allowed.
// Leading zeros count as decimal ("192.168.001.010" is 192.168.1.10), never as octal; short forms
// ("10.1") and hexadecimal parts are refused.
std::optional<std::uint32_t> parseDottedQuad(std::string_view text);

// "a.b.c.d" without leading zeros.
std::string formatDottedQuad(std::uint32_t address);

} // namespace net
