#pragma once
// One simulated plug-in module as the head station's service side reaches it: its identity for the
// module-information reply, its objects (descriptor table, secondary-processor descriptor, control
// bytes, the flash interface) and, behind the flash object, an emulated M25P or AT45 chip.
//
// The module's processor runs while DONE is set. Putting it into programming mode (the M25P module's
// ProgB byte written 0; the AT45 module's control byte written with only bit c) clears DONE; releasing
// it (ProgB 1; control bits c, d and e together) sets DONE again after a number of DONE reads.
#include "tools/headstation-sim/SimAT45Flash.h"
#include "tools/headstation-sim/SimM25PFlash.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <array>
#include <span>
#include <string>
#include <vector>

namespace headstation {

enum class SimFlashKind { None, M25P, AT45 };

enum class DoneFault { None, NeverClears, NeverSets };

// The descriptor data block a simulated module has unless a test sets another.
inline constexpr std::array<std::uint8_t, 6> kDefaultSecProcData{1, 0, 1, 1, 0, 0};

struct SimModuleConfig {
    std::uint8_t infoType = 16; // 16 module present; any other value is sent as it is
    std::uint16_t vendorId = 0x1234;
    std::uint16_t moduleId = 0x0042;
    std::uint16_t revision = 0x0102;
    std::uint32_t serial = 4711;
    std::string vendorName = "Simulated Vendor";
    std::string productName = "Simulated Module";

    // Descriptor table: descriptorCount readable entries; the secondary-processor descriptor (type 19)
    // at secProcEntry, none when it is negative or beyond the table.
    unsigned descriptorCount = 8;
    int secProcEntry = 6;
    std::uint8_t secProcGroup = 3;
    std::uint8_t secProcSubgroup = 5;
    // The descriptor's data block (data length + 2 bytes): byte 0 "updatable", byte 2 the number of
    // processors, from byte 3 three version bytes per processor.
    std::vector<std::uint8_t> secProcData = std::vector<std::uint8_t>(kDefaultSecProcData.begin(), kDefaultSecProcData.end());

    SimFlashKind flash = SimFlashKind::None;
    SimM25PFlash::Options m25p {};
    SimAT45Flash::Options at45 {};
    std::uint8_t flashObject = 10;
    std::uint8_t controlObject = 11; // M25P: ProgB byte at controlOffset; AT45: control byte at offset 0
    std::uint8_t controlOffset = 0;
    std::uint8_t doneObject = 12;
    std::uint8_t doneOffset = 1;
    std::uint8_t doneBit = 3;
    std::uint8_t bitC = 0, bitD = 1, bitE = 2; // AT45 control bits
    int doneDelayReads = 2;
    DoneFault doneFault = DoneFault::None;
    int acceptedVersionWrites = -1; // version writes (option 1) taken before the rest are refused; -1 all
};

class SimModule {
public:
    explicit SimModule(SimModuleConfig config);

    const SimModuleConfig& Config() const { return config_; }
    // The 157 bytes of the module-information reply.
    std::vector<std::uint8_t> ModuleInformation() const;
    // An acyclic read; nothing when the object or attribute does not exist or the range lies outside it.
    std::optional<std::vector<std::uint8_t>> Read(std::uint8_t index, std::uint32_t offset, std::uint8_t attribute, std::size_t length);
    // An acyclic write; false when refused.
    bool Write(std::uint8_t index, std::uint32_t offset, std::uint8_t attribute, std::uint8_t option, std::span<const std::uint8_t> data);
    // An acyclic transaction: as many bytes back as were sent; nothing when refused.
    std::optional<std::vector<std::uint8_t>> Transaction(std::uint8_t index, std::uint32_t offset, std::uint8_t attribute,
        std::span<const std::uint8_t> data);

    const SimM25PFlash* M25P() const { return m25p_.get(); }
    const SimAT45Flash* AT45() const { return at45_.get(); }
    // The flash contents from address 0 (AT45 pages laid out 528 bytes apart), empty without flash.
    std::vector<std::uint8_t> FlashContents() const;
    bool Done() const { return done_; }
    bool InProgrammingMode() const { return programming_; }
    const std::vector<std::uint8_t>& SecProcData() const { return secProcData_; }
    unsigned VersionWrites() const { return versionWrites_; }
    unsigned SpiFrames() const { return spiFrames_; }

private:
    std::vector<std::uint8_t> Spi(std::span<const std::uint8_t> frame);
    std::vector<std::uint8_t> DescriptorTable() const;
    void ControlWritten(std::uint8_t object, std::uint32_t offset, std::uint8_t value);

    SimModuleConfig config_;
    std::unique_ptr<SimM25PFlash> m25p_;
    std::unique_ptr<SimAT45Flash> at45_;
    std::vector<std::uint8_t> secProcData_;
    std::vector<std::uint8_t> controlBytes_ = std::vector<std::uint8_t>(8, 0);
    bool done_ = true;
    bool programming_ = false;
    int bootReads_ = -1; // DONE reads until the processor has started; -1 not starting
    unsigned versionWrites_ = 0;
    unsigned spiFrames_ = 0;
};

} // namespace headstation
