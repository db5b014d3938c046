#pragma once
// Base64 of RFC 4648 (standard alphabet, "=" padding, no line breaks), as the head station's login and
// the stored passwords use it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace monitor {

// The alphabet character of the low 6 bits.
char Base64Digit(unsigned value);
// 0..63 for an alphabet character ("-" and "_" are read as 62 and 63 too), 255 for any other.
std::uint8_t Base64CharToValue(char c);

// Encodes whole groups of 4 characters while input remains and a group still fits into `room`. `room`
// comes in as the characters available and goes out as the characters written; no NUL is written.
// The number of input bytes encoded, or -1 (nothing written) when the room is below 4.
int Base64Encode(const std::uint8_t* bytes, std::size_t count, char* out, std::size_t& room);

// The whole input encoded.
std::string Base64EncodeAll(std::span<const std::uint8_t> bytes);
// Groups of 4 characters, each giving 3 bytes less one for each "=" that ends the text. Nullopt for a
// length that is no multiple of 4, a character outside the alphabet or a "=" before the end.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

} // namespace monitor
