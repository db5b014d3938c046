// Feeds arbitrary bytes to the package reader as a ".pkg" file, and to the file package checks
// under both rules as a file package: they must end with a result code and never read outside what
// they were given.
#include "monitor/package/FilePackageCheck.h"
#include "monitor/package/ZanDrolixPackage.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    int code = 0;
    std::string text;
    package::ZanDrolixPackage reader(in, "fuzz.pkg", &code, &text);
    if (code == 0 && reader.GetApplicationLength() > 0) {
        volatile std::uint8_t first = reader.GetApplication()[0];
        (void)first;
    }
    const std::span<const std::uint8_t> bytes(data, size);
    package::checkFilePackage(bytes, package::FilePackageRules::Strict);
    package::checkFilePackage(bytes, package::FilePackageRules::Loose);
    return 0;
}
