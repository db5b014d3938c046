/*
 * Keeps and checks the target that the flash command layers send to; both Init and SetModSet must
 * have succeeded before TargetProblem returns 0.
 */
#include "moduleupdater/core/FlashTarget.h"

namespace moduleupdater {

int FlashTarget::Init(ZDmain_IF* interface)
{
    if (interface == nullptr)
        return -1;
    interface_ = interface;
    return 0;
}

int FlashTarget::SetModSet(std::uint8_t flashObjectIndex, std::uint8_t slot)
{
    if (flashObjectIndex < kMinFlashObject || flashObjectIndex > kMaxFlashObject)
        return -1;
    if (slot >= kSlotNotSet)
        return -2;
    // Stored only after both checks, so a refused call keeps the earlier target.
    objectIndex_ = flashObjectIndex;
    slot_ = slot;
    return 0;
}

int FlashTarget::TargetProblem() const
{
    if (interface_ == nullptr)
        return -10;
    if (objectIndex_ == 0)
        return -11;
    if (slot_ >= kSlotNotSet)
        return -12;
    return 0;
}

} // namespace moduleupdater
