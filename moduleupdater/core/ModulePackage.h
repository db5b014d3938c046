#pragma once
// Reading a module package file and checking it against the module to be updated.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace moduleupdater {

struct ControlEntry {
    std::uint8_t Index = 0;  // object index inside the module
    std::uint8_t Offset = 0; // byte offset inside the object
    std::uint8_t Bit = 0;    // bit number
};

// One image block of a package, its data a view into the package bytes.
struct ImageBlock {
    std::uint32_t Version = 0; // major bits 31-24, minor 23-16, patch 15-8
    std::uint32_t FlashType = 0;
    std::array<ControlEntry, 5> Control {};
    std::span<const std::uint8_t> Data;
};

// The package the user chose: at most 10 MiB of bytes and the path.
struct PackageBuffer {
    std::vector<std::uint8_t> Bytes; // the bytes read
    std::string Path;
};

// The initial file name of the package dialog: "ZD%04X%04X*.pkg" of vendor and module id.
std::string PackageFileNamePattern(std::uint16_t vendorId, std::uint16_t moduleId);

// Reads the whole file into the buffer: 0 read; -100 the file could not be opened; -200 the file is
// 10 MiB or larger. The byte count is 0 after a failure.
int ReadPackageFile(const std::string& path, PackageBuffer& package);

// Checks the bytes read against the module, in a fixed order; the first failing check decides.
// 0 valid (blockOffset set), -1 refused (errorText set). Every field read and every block walked
// lies inside the bytes that were read and inside the package's own length.
int CheckPackage(std::span<const std::uint8_t> package, std::uint16_t vendorId, std::uint16_t moduleId,
    std::uint16_t revision, std::string& errorText, std::size_t& blockOffset, unsigned wantedBlock, bool& needsLogin);

// The image block at offset of a checked package; false when it does not lie inside the bytes.
bool ReadImageBlock(std::span<const std::uint8_t> package, std::size_t offset, ImageBlock& block);

} // namespace moduleupdater
