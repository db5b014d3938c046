// Feeds arbitrary bytes to the package checks as a package file's content, then reads the image block
// the checks found.
#include "moduleupdater/core/ModulePackage.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> package(data, size);
    std::string error;
    std::size_t offset = 0;
    bool needsLogin = false;
    // The module the fixture packages are made for, so the walk over the blocks is reached.
    if (moduleupdater::CheckPackage(package, 0x1234, 0x0042, 0x0102, error, offset, 0, needsLogin) == 0) {
        moduleupdater::ImageBlock block;
        if (moduleupdater::ReadImageBlock(package, offset, block)) {
            unsigned sum = 0;
            for (std::uint8_t byte : block.Data)
                sum += byte;
            (void)sum;
        }
    }
    return 0;
}
