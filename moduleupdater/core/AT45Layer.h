#pragma once
// The command layer of AT45 DataFlash chips on a module, reached through the head station. The chip
// has two SRAM buffers: a page is loaded into one while the previous page is programmed from the
// other, so the buffer toggle lives as long as the layer, across updates.
#include "moduleupdater/core/FlashCommands.h"
#include "moduleupdater/core/FlashTarget.h"

#include <cstddef>
#include <cstdint>

namespace moduleupdater {

class AT45Layer : public FlashTarget {
public:
    int Command(std::uint8_t command, std::uint32_t address, std::uint8_t* reply, const std::uint8_t* data,
        std::size_t length, unsigned acknowledgements);
    // 0x400000, or a failure.
    int ReadId();
    int GetStatReg(std::uint8_t* status);
    // address: a multiple of 528.
    int ProgPage(std::uint32_t address, const std::uint8_t* data, std::size_t length);

    int Buffer() const { return secondBuffer_ ? 2 : 1; } // the buffer the next page goes through

private:
    bool secondBuffer_ = false;
};

} // namespace moduleupdater
