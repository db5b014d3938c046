#pragma once
// A PROFIBUS PA device as a simulated DP slave: its records laid out the way a PA device presents
// them over DP-V1. Slot 1 index 0 holds the directory header (12 bytes, big-endian: directory id,
// revision, number of directory objects, number of entries, first composite-list entry, number of
// composite-list entries); slot 1 indexes 1.. hold the directory, cut into objects of
// `directoryObjectBytes`. The directory begins with three composite-list entries (physical,
// transducer and function blocks: first entry number and count, u16 each) followed by one entry per
// block (slot, start index, number of parameters as u16). Each block begins with its block object
// (20 bytes: reserved, block object, parent class, class, DD reference u32, DD revision u16, profile
// u16, profile revision u16, execution time, number of parameters u16, address of VIEW_1 u16, number
// of views); the physical block then holds, relative to its start, the tag (2, 32 bytes), the software
// and hardware revisions (8 and 9, 16 bytes), the manufacturer id (10, u16), the device id (11, 16
// bytes) and the serial number (12, 16 bytes). Visible strings are padded with blanks.
#include "tools/headstation-sim/ProfibusMaster.h"

#include <cstdint>
#include <string>

namespace headstation {

struct SimPaBlock {
    std::uint8_t slot = 0;
    std::uint8_t index = 0;
    std::uint8_t parentClass = 0;
    std::uint16_t parameters = 20;
};

struct SimPaDevice {
    std::uint16_t identNumber = 0x9700;
    std::string tag = "PT-101";
    std::uint16_t manufacturerId = 26;
    std::string deviceId = "PA pressure";
    std::string softwareRevision = "2.01";
    std::string hardwareRevision = "1.0";
    std::string serialNumber = "SN-4711";
    std::uint16_t profile = 0x4002;
    std::uint16_t profileRevision = 0x0302;
    SimPaBlock physical {0, 16, 0, 30};
    SimPaBlock transducer {1, 16, 1, 40}; // parent class 1: pressure
    SimPaBlock function {1, 80, 1, 30};   // parent class 1: analog input
    std::size_t directoryObjectBytes = 12;
};

// The slave that presents the device (ident number and diagnosis as a DP slave).
SimSlave makePaSlave(const SimPaDevice& device);

} // namespace headstation
