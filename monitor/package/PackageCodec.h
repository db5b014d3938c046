#pragma once
// The byte transformations of the package format that every reader and the test-package writer
// share: image scrambling and the preparation of the application a head station receives.
#include <cstdint>
#include <span>
#include <vector>

namespace package {

// Plain byte i = stored byte i XOR (i + previous plain byte + constant), all in 8 bits.
void unscrambleImage(std::span<std::uint8_t> image);
void scrambleImage(std::span<std::uint8_t> image);

// The low 16 bits of the byte sum of the plain image: the check value stored after L.
std::uint16_t imageCheckValue(std::span<const std::uint8_t> plainImage);

// The application proper: the plain image without its boot area, its first four bytes replaced by
// the u32 byte sum of the bytes after them. Empty when the image is shorter than kMinImageLength.
std::vector<std::uint8_t> prepareApplication(std::span<const std::uint8_t> plainImage);

// The u32 sum of the unsigned byte values; the package's data and entry check values.
std::uint32_t byteSum32(std::span<const std::uint8_t> bytes);

} // namespace package
