#pragma once
// An emulated serial flash of the M25P family, byte for byte: 64 KiB sectors, 256-byte pages that
// wrap inside the page, programming that can only clear bits, a write-enable latch every write
// command needs and clears, block-protect bits in the status register, and busy times counted in
// status-register reads. Commands that arrive while the chip is busy are ignored, as a chip does.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace headstation {

class SimM25PFlash {
public:
    struct Options {
        std::uint32_t capacity = 0x200000; // 2 MiB (capacity code 0x15) or 4 MiB (0x16)
        std::uint8_t manufacturer = 0x20;
        std::uint8_t memoryType = 0x20;
        std::uint8_t initialStatus = 0x1C; // all block-protect bits set
        int writeStatusBusyReads = 1;      // status reads that still show the write cycle
        int eraseBusyReads = 3;
        int programBusyReads = 0;
        int latchLingerReads = 0;          // reads that show the write-enable latch alone after a write cycle
        std::uint8_t initialFill = 0xA5;   // the old firmware's bytes
    };

    explicit SimM25PFlash(Options options);

    // One chip-select cycle: the bytes clocked out to the chip, the bytes clocked in (as many).
    std::vector<std::uint8_t> Transfer(std::span<const std::uint8_t> out);

    const std::vector<std::uint8_t>& Memory() const { return memory_; }
    std::uint8_t StatusRegister() const;
    bool Busy() const { return busyReads_ > 0; }
    // Write commands refused for a missing latch, protection or a busy chip.
    unsigned Refused() const { return refused_; }
    unsigned PagePrograms() const { return pagePrograms_; }
    unsigned SectorErases() const { return sectorErases_; }

private:
    bool Protected() const { return (protectBits_ & 0x1C) != 0; }
    void StartCycle(int busyReads);

    Options options_;
    std::vector<std::uint8_t> memory_;
    std::uint8_t protectBits_ = 0; // bits 2-4 and 7 of the status register
    bool latch_ = false;
    int busyReads_ = 0;
    int lingerReads_ = 0;
    unsigned refused_ = 0;
    unsigned pagePrograms_ = 0;
    unsigned sectorErases_ = 0;
};

} // namespace headstation
