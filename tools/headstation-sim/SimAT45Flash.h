#pragma once
// An emulated DataFlash of the AT45 family in 528-byte page mode, byte for byte: two SRAM buffers,
// buffer-to-page programming with built-in erase, the ready bit of the status register, and busy
// times counted in status-register reads. While a page is programmed from one buffer the other one
// may be loaded; writing into the busy buffer or starting another program is ignored, as a chip does.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace headstation {

class SimAT45Flash {
public:
    static constexpr std::size_t kPageBytes = 528;

    struct Options {
        std::size_t pages = 8192; // 32 Mbit
        std::uint8_t manufacturer = 0x1F;
        std::uint8_t deviceCode = 0x27;
        bool pageSize512 = false; // status bit 0
        bool protect = false;     // status bit 1
        int programBusyReads = 1;
        std::uint8_t initialFill = 0x5A;
    };

    explicit SimAT45Flash(Options options);

    std::vector<std::uint8_t> Transfer(std::span<const std::uint8_t> out);

    // The main memory, page after page.
    const std::vector<std::uint8_t>& Memory() const { return memory_; }
    std::uint8_t StatusRegister() const;
    bool Busy() const { return busyReads_ > 0; }
    unsigned Refused() const { return refused_; }
    unsigned PagePrograms() const { return pagePrograms_; }

private:
    Options options_;
    std::vector<std::uint8_t> memory_;
    std::array<std::array<std::uint8_t, kPageBytes>, 2> buffers_ {};
    int busyReads_ = 0;
    int busyBuffer_ = -1;
    unsigned refused_ = 0;
    unsigned pagePrograms_ = 0;
};

} // namespace headstation
