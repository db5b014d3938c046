/*
 * Converts images between stored and plain form and computes the byte sums that guard them. Both
 * scrambling directions work in place and chain on the previous plain byte, so an image must be
 * processed whole and from its start.
 */
#include "monitor/package/PackageCodec.h"

#include "monitor/base/Checksum.h"
#include "monitor/package/PackageFormat.h"

namespace package {

void unscrambleImage(std::span<std::uint8_t> image)
{
    std::uint8_t previous = 0;
    for (std::size_t i = 0; i < image.size(); ++i) {
        // The first key is 0x5A, so a stored 0x5A gives plain 0 and the next key is 0x5B.
        const auto key = static_cast<std::uint8_t>(i + previous + kScrambleConstant);
        image[i] = static_cast<std::uint8_t>(image[i] ^ key);
        previous = image[i];
    }
}

void scrambleImage(std::span<std::uint8_t> image)
{
    std::uint8_t previous = 0;
    for (std::size_t i = 0; i < image.size(); ++i) {
        // Saved before the overwrite, since the next key needs the plain byte.
        const std::uint8_t plain = image[i];
        image[i] = static_cast<std::uint8_t>(plain ^ static_cast<std::uint8_t>(i + previous + kScrambleConstant));
        previous = plain;
    }
}

std::uint32_t byteSum32(std::span<const std::uint8_t> bytes)
{
    return static_cast<std::uint32_t>(monitor::ByteSum(bytes.data(), bytes.size()));
}

std::uint16_t imageCheckValue(std::span<const std::uint8_t> plainImage)
{
    return static_cast<std::uint16_t>(byteSum32(plainImage) & 0xFFFF);
}

std::vector<std::uint8_t> prepareApplication(std::span<const std::uint8_t> plainImage)
{
    if (plainImage.size() < kMinImageLength)
        return {};
    std::vector<std::uint8_t> application(plainImage.begin() + kBootAreaLength, plainImage.end());
    const std::uint32_t sum = byteSum32(std::span(application).subspan(kApplicationSumLength));
    // Lowest byte first: a sum of 0x0102 is written as 02 01 00 00.
    for (std::size_t i = 0; i < kApplicationSumLength; ++i)
        application[i] = static_cast<std::uint8_t>(sum >> (8 * i));
    return application;
}

} // namespace package
