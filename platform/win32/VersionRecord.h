#pragma once
// The version record of a program or library (in place of a VERSIONINFO resource): file and product
// version numbers, the language and code page of the string table, and the usual strings
// ("CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
// "OriginalFilename", "ProductName", "ProductVersion", "Comments").
// It is compiled into the binary as an ELF note by the CMake function zx_version_record (see
// VersionRecordFormat.h for the layout) and read back by VersionReader.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win32 {

struct VersionRecord {
    std::array<std::uint16_t, 4> fileVersion{};    // major, minor, build, revision
    std::array<std::uint16_t, 4> productVersion{};
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
    std::vector<std::pair<std::string, std::string>> strings; // in the order they were given

    // The string of that name (compared without regard to case), or null when absent.
    const std::string* string(std::string_view name) const;
};

} // namespace win32
