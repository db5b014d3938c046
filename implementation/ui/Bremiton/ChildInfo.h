#pragma once
// One child device of the DTM's topology as the edit-station-address view shows it.
#include <cstdint>
#include <string>

namespace bremiton {

struct ChildInfo {
    std::u16string key;       // @a: names the device towards the DTM
    uint32_t oldAddress = 0;  // committed address
    uint32_t newAddress = 0;  // address chosen in the view
    std::u16string tag;
    std::u16string name;
    std::u16string version;
    std::u16string vendor;

    bool IsModified() const { return newAddress != oldAddress; }
};

} // namespace bremiton
