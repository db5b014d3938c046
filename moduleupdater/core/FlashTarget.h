#pragma once
// What the serial-flash command layers address: the head station's interface, and the module's slot
// and flash object behind it.
#include "moduleupdater/core/FlashCommands.h"

#include <cstdint>

namespace moduleupdater {

class ZDmain_IF;

class FlashTarget {
public:
    // -1 without interface.
    int Init(ZDmain_IF* interface);
    // -1 for a flash object index outside 5..64, -2 for a slot outside 0..31.
    int SetModSet(std::uint8_t flashObjectIndex, std::uint8_t slot);
    ZDmain_IF* Interface() const { return interface_; }

protected:
    // 0 when a command can be sent; -10 without interface, -11 without flash object, -12 without slot.
    int TargetProblem() const;

    ZDmain_IF* interface_ = nullptr;
    std::uint8_t objectIndex_ = 0;
    std::uint8_t slot_ = kSlotNotSet;
};

} // namespace moduleupdater
