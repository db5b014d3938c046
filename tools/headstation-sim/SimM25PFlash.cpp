/*
 * Acts out the chip one chip-select cycle at a time, taking the first byte sent as the command.
 * Status and identification reads are answered even during a write cycle; other commands are then
 * counted as refused. A write, program or erase needs the latch set by an earlier cycle, and
 * StartCycle then clears it and loads the busy counters. Time passes only through status reads, so
 * a caller that never polls leaves the chip busy.
 */
#include "tools/headstation-sim/SimM25PFlash.h"

namespace headstation {

namespace {
constexpr std::uint32_t kSectorBytes = 0x10000;
constexpr std::uint32_t kPageBytes = 256;
} // namespace

SimM25PFlash::SimM25PFlash(Options options)
    : options_(options)
    , memory_(options.capacity, options.initialFill)
    , protectBits_(static_cast<std::uint8_t>(options.initialStatus & 0x9C))
{
}

std::uint8_t SimM25PFlash::StatusRegister() const
{
    std::uint8_t status = protectBits_;
    if (busyReads_ > 0)
        status |= 0x01;
    // The latch reads set until the write cycle it started has ended.
    if (latch_ || busyReads_ > 0 || lingerReads_ > 0)
        status |= 0x02;
    return status;
}

void SimM25PFlash::StartCycle(int busyReads)
{
    busyReads_ = busyReads;
    latch_ = false;
    lingerReads_ = options_.latchLingerReads;
}

std::vector<std::uint8_t> SimM25PFlash::Transfer(std::span<const std::uint8_t> out)
{
    std::vector<std::uint8_t> in(out.size(), 0xFF);
    if (out.empty())
        return in;
    const std::uint8_t command = out[0];
    auto address = [&]() -> std::uint32_t {
        if (out.size() < 4)
            return 0;
        // Addresses past the end wrap: with 2 MiB, 0x210000 becomes 0x010000.
        return ((static_cast<std::uint32_t>(out[1]) << 16) | (out[2] << 8) | out[3]) % options_.capacity;
    };
    if (command == 0x05) { // read status register, once per following byte
        // The value is taken before the counter drops, so eraseBusyReads = 3 gives three busy
        // answers. The linger counter starts to fall only after the busy one is at 0.
        for (std::size_t i = 1; i < out.size(); ++i) {
            in[i] = StatusRegister();
            if (busyReads_ > 0)
                --busyReads_;
            else if (lingerReads_ > 0)
                --lingerReads_;
        }
        return in;
    }
    if (command == 0x9F) {
        const std::uint8_t capacityCode = options_.capacity >= 0x400000 ? 0x16 : 0x15;
        const std::uint8_t id[3] {options_.manufacturer, options_.memoryType, capacityCode};
        for (std::size_t i = 1; i < out.size() && i <= 3; ++i)
            in[i] = id[i - 1];
        return in;
    }
    if (busyReads_ > 0) {
        ++refused_;
        return in;
    }
    switch (command) {
    case 0x06:
        latch_ = true;
        break;
    case 0x04:
        latch_ = false;
        break;
    case 0x01: // write status register
        if (!latch_ || out.size() < 2) {
            ++refused_;
            break;
        }
        protectBits_ = static_cast<std::uint8_t>(out[1] & 0x9C);
        StartCycle(options_.writeStatusBusyReads);
        break;
    case 0x02: { // page program
        // Command, three address bytes and at least one data byte make five.
        if (!latch_ || out.size() < 5 || Protected()) {
            ++refused_;
            latch_ = false;
            break;
        }
        const std::uint32_t start = address();
        const std::uint32_t page = start - start % kPageBytes;
        std::uint32_t column = start % kPageBytes;
        for (std::size_t i = 4; i < out.size(); ++i) {
            // The AND can only clear bits, so the page needs an erase first to take new data. Four
            // bytes from 0x1FE land at 0x1FE, 0x1FF, 0x100 and 0x101.
            memory_[page + column] &= out[i];
            column = (column + 1) % kPageBytes;
        }
        ++pagePrograms_;
        StartCycle(options_.programBusyReads);
        break;
    }
    case 0xD8: { // sector erase
        if (!latch_ || out.size() < 4 || Protected()) {
            ++refused_;
            latch_ = false;
            break;
        }
        // Any address inside the sector selects it: 0x012345 erases 0x010000 to 0x01FFFF.
        const std::uint32_t sector = address() - address() % kSectorBytes;
        for (std::uint32_t i = 0; i < kSectorBytes; ++i)
            memory_[sector + i] = 0xFF;
        ++sectorErases_;
        StartCycle(options_.eraseBusyReads);
        break;
    }
    default:
        ++refused_;
        break;
    }
    return in;
}

} // namespace headstation
