#pragma once
// Writes head-station packages for tests and demonstrations. Real packages come from the head
// stations' maker; these carry made-up content in the same format.
#include <cstdint>
#include <vector>

namespace package {

struct PackageContent {
    std::vector<std::uint8_t> plainImage;          // L bytes, boot area included
    std::uint16_t version = 0x1009;                // byte 18 = high, byte 19 = low
    std::vector<std::vector<std::uint8_t>> files;  // the entries' data
};

class PackageWriter {
public:
    // A package of the given image length and file count, its bytes made from seed.
    static PackageContent sample(std::uint32_t imageLength, std::size_t fileCount, std::uint32_t seed);

    // The file package alone: header, then each entry with its header.
    static std::vector<std::uint8_t> filePackage(const PackageContent& content);
    // The whole ".pkg" file.
    static std::vector<std::uint8_t> package(const PackageContent& content);
    // Writes the data check value of the file package that starts at `filePackageAt` of `file` anew,
    // over the bytes after its header to the end of `file`: after a change to an entry, the entry's own
    // checks are the ones that fail.
    static void fixDataCheck(std::vector<std::uint8_t>& file, std::size_t filePackageAt);
};

} // namespace package
