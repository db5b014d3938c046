#pragma once
// The updater's record of one slot of a head station, and the decoding of the module-information
// reply that fills it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace moduleupdater {

struct ModuleInfo {
    std::uint16_t VendorId = 0;
    std::uint16_t ModuleId = 0;
    std::uint16_t Revision = 0; // high byte major, low byte minor
    std::uint32_t Serial = 0;
    char VendorName[64] = {};   // empty when the slot is empty or refused
    char ProductName[64] = {};
    std::uint8_t SecProcIndex = 0; // object index of the secondary-processor descriptor, 0 when none
    std::array<std::uint8_t, 64> SecProcData {};
    // How many bytes of SecProcData the module really sent; the processor count is bounded by it.
    std::uint8_t SecProcDataLength = 0;
};

struct SecProcVersion {
    std::uint8_t Major = 0;
    std::uint8_t Minor = 0;
    std::uint8_t Patch = 0;
};

// The number of secondary processors whose versions were received: the count in byte 2 of the data
// block, but never more than the versions that lie inside the bytes the module sent.
std::size_t SecProcCount(const ModuleInfo& info);
SecProcVersion SecProcVersionOf(const ModuleInfo& info, std::size_t processor);

enum class ModuleInfoType { Empty, Module, Refused };

struct ModuleInfoReply {
    ModuleInfoType Type = ModuleInfoType::Refused;
    std::uint8_t RawType = 0;
};

// Decodes a 157-byte module-information payload into info (vendor, module, revision, serial and the
// two names; nothing else is touched). A shorter payload is refused and leaves info alone.
ModuleInfoReply DecodeModuleInfo(std::span<const std::uint8_t> payload, ModuleInfo& info);

bool HasNoSecProcInfo(std::uint16_t vendorId, std::uint16_t moduleId);

} // namespace moduleupdater
