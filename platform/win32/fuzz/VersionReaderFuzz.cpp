// Feeds any bytes to the version reader as an ELF file.
#include "platform/win32/VersionReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    win32::VersionRecord record;
    win32::VersionReader::parseElf({data, size}, record);
    return 0;
}
