#pragma once
// What the main form shows of a head station and its modules, without the form: whether the head
// station requires a login, and the grid row of one slot.
#include "moduleupdater/core/ModuleInfo.h"

#include <array>
#include <cstdint>
#include <string>

namespace moduleupdater {

// True for head stations that require a login: major version 3 or more, or minor version 269 or more
// whatever the major (the V1.30x firmware line has the login as well).
bool NeedsLogin(unsigned major, unsigned minor);

struct ModuleRow {
    std::array<std::string, 6> Cells;
    bool Found = false; // the slot holds a module the updater knows
};

// The grid row of the slot (0-based): its number, vendor, product, hardware version, serial number
// and the versions of the processors the module sent (at most as many as its data holds).
ModuleRow MakeModuleRow(int slot, const ModuleInfo& info);

// True when the module says its firmware can be updated (byte 0 of its processor data).
bool IsUpdatable(const ModuleInfo& info);

} // namespace moduleupdater
