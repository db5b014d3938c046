/*
 * Builds a whole package in memory from plain content, the reverse of what the reader takes apart.
 * sample() makes content from a seed, and package() puts the image length and check value in front
 * of the scrambled image and appends what filePackage() returns. In filePackage() the data length
 * and data check value come last, because they cover the entries written before them.
 */
#include "monitor/package/PackageWriter.h"

#include "monitor/package/PackageCodec.h"
#include "monitor/package/PackageFormat.h"

#include <algorithm>

namespace package {

namespace {

// Low byte first: 0x9000 is stored as 00 90 00 00. The four bytes must exist already, as nothing
// here grows the vector.
void putU32le(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putText(std::vector<std::uint8_t>& out, std::size_t offset, std::string_view text)
{
    std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
}

// A small linear congruential generator: the same seed gives the same package everywhere.
std::vector<std::uint8_t> bytesFrom(std::uint32_t& state, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of a generator modulo 2^32 repeat after short
        // cycles.
        b = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

} // namespace

PackageContent PackageWriter::sample(std::uint32_t imageLength, std::size_t fileCount, std::uint32_t seed)
{
    PackageContent content;
    std::uint32_t state = seed;
    // The image draws first and the files go on from the same state, so another image length also
    // changes the files' sizes and bytes.
    content.plainImage = bytesFrom(state, imageLength);
    for (std::size_t i = 0; i < fileCount; ++i)
        content.files.push_back(bytesFrom(state, 100 + 37 * i + (state >> 20) % 200));
    return content;
}

std::vector<std::uint8_t> PackageWriter::filePackage(const PackageContent& content)
{
    std::vector<std::uint8_t> out(kHeaderLength, 0);
    out[kHeaderLengthOffset] = kHeaderLength;
    out[kHeaderFormatOffset] = kHeaderFormat;
    putText(out, kHeaderMagicOffset, kHeaderMagic);
    out[kVersionHighOffset] = static_cast<std::uint8_t>(content.version >> 8);
    out[kVersionLowOffset] = static_cast<std::uint8_t>(content.version);
    putU32le(out, kFileCountOffset, static_cast<std::uint32_t>(content.files.size()));
    for (const auto& file : content.files) {
        // An index rather than a pointer, since the resize may move the buffer.
        const std::size_t entry = out.size();
        out.resize(entry + kEntryHeaderLength + file.size(), 0);
        putText(out, entry + kEntryMagicOffset, kEntryMagic);
        putU32le(out, entry + kEntrySizeOffset, static_cast<std::uint32_t>(file.size()));
        putU32le(out, entry + kEntryCheckOffset, byteSum32(file));
        std::copy(file.begin(), file.end(), out.begin() + static_cast<std::ptrdiff_t>(entry + kEntryHeaderLength));
    }
    putU32le(out, kDataLengthOffset, static_cast<std::uint32_t>(out.size() - kHeaderLength));
    // Covers the entry headers and their data but not the package header, so header fields can
    // change without making this value stale.
    putU32le(out, kDataCheckOffset, byteSum32(std::span(out).subspan(kHeaderLength)));
    return out;
}

void PackageWriter::fixDataCheck(std::vector<std::uint8_t>& file, std::size_t filePackageAt)
{
    // The file must hold at least the whole header from filePackageAt on, or subspan has no valid
    // range.
    putU32le(file, filePackageAt + kDataCheckOffset, byteSum32(std::span(file).subspan(filePackageAt + kHeaderLength)));
}

std::vector<std::uint8_t> PackageWriter::package(const PackageContent& content)
{
    std::vector<std::uint8_t> out(kImageOffset, 0);
    putU32le(out, kImageLengthOffset, static_cast<std::uint32_t>(content.plainImage.size()));
    // Taken over the plain bytes, because the reader compares it after unscrambling.
    const std::uint16_t check = imageCheckValue(content.plainImage);
    out[kImageCheckOffset] = static_cast<std::uint8_t>(check);
    out[kImageCheckOffset + 1] = static_cast<std::uint8_t>(check >> 8);
    // Scrambling works in place, so it gets a copy and the caller's content stays plain.
    std::vector<std::uint8_t> image = content.plainImage;
    scrambleImage(image);
    out.insert(out.end(), image.begin(), image.end());
    const auto files = filePackage(content);
    out.insert(out.end(), files.begin(), files.end());
    return out;
}

} // namespace package
