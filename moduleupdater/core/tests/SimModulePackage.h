#pragma once
// A package for a simulated M25P module: its identity and the control table of its objects, with the
// given image in block 0.
#include "PackageFixture.h"
#include "tools/headstation-sim/SimModule.h"

namespace moduleupdater::testing {

inline std::vector<std::uint8_t> M25PPackageFor(const headstation::SimModuleConfig& module, const std::vector<std::uint8_t>& image,
    std::uint8_t flags = 0)
{
    PackageLayout layout;
    layout.flags = flags;
    layout.vendorId = module.vendorId;
    layout.moduleId = module.moduleId;
    layout.revisions = {module.revision};
    BlockSpec& block = layout.blocks[0];
    block.flashType = 1;
    block.data = image;
    block.control[0] = {module.flashObject, 0, 0};
    block.control[1] = {module.controlObject, module.controlOffset, 0};
    block.control[2] = {module.doneObject, module.doneOffset, module.doneBit};
    return BuildPackage(layout);
}

} // namespace moduleupdater::testing
