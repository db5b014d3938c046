#pragma once
// Reads the version record of a file or of a loaded module (GetFileVersionInfo / VerQueryValue).
// Results: ERROR_SUCCESS; ERROR_FILE_NOT_FOUND (no such file); ERROR_BAD_FORMAT (not an ELF file,
// or a damaged one); ERROR_RESOURCE_TYPE_NOT_FOUND (an ELF file without a version record);
// ERROR_INVALID_DATA (a damaged version record).
#include "platform/win32/VersionRecord.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace win32 {

class VersionReader {
public:
    static std::uint32_t readFile(const std::filesystem::path& file, VersionRecord& record);
    // The module (program or shared library) that holds `addressInModule`, e.g. the address of one
    // of its functions (GetModuleHandle / GetModuleFileName's module handle).
    static std::uint32_t readModule(const void* addressInModule, VersionRecord& record);
    // The absolute file of that module; empty when the address belongs to none.
    static std::filesystem::path moduleFile(const void* addressInModule);

    // The whole ELF image in memory.
    static std::uint32_t parseElf(std::span<const std::uint8_t> image, VersionRecord& record);
    // One note descriptor (VersionRecordFormat.h); `bigEndian` as the file it came from.
    static std::uint32_t parseDescriptor(std::span<const std::uint8_t> descriptor, bool bigEndian, VersionRecord& record);
};

} // namespace win32
