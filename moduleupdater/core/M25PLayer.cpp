/*
 * Drives an M25P serial flash through acyclic requests to the module's flash object and logs the
 * outcome of its steps. The public steps build on Command, which checks the target, lays out the
 * SPI frame and sends it. Unprotecting and erasing go on inside the chip after the request, so
 * DisWp and SectorErase poll ReadStatus until it gives 0. ProgPage does not poll; it relies on the
 * acknowledgements of its writes. Interface and module must be set before any of this works.
 */
#include "moduleupdater/core/M25PLayer.h"

#include "moduleupdater/core/ZDmain_IF.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace moduleupdater {

M25PLayer::M25PLayer(LogSink& log, win32::Clock& clock)
    : log_(log)
    , clock_(clock)
{
}

// Puts back the "not set" values, so TargetProblem refuses further commands with -10 until Init
// and SetModSet are called again.
int M25PLayer::DeInit()
{
    interface_ = nullptr;
    objectIndex_ = 0;
    slot_ = kSlotNotSet;
    return 0;
}

// The reply must have room for the bytes clocked in: three for the ID, one for the status. Unlike
// the argument errors, a failed transfer is logged here, as -100 for a read and -200 for a write;
// callers then add their own line.
int M25PLayer::Command(std::uint8_t command, std::uint32_t address, std::uint8_t* reply, const std::uint8_t* data,
    std::size_t length, unsigned acknowledgements)
{
    if (const int problem = TargetProblem(); problem != 0)
        return problem;
    std::array<std::uint8_t, kFlashRequestArea> request {};
    std::array<std::uint8_t, kFlashRequestArea> answer {};
    const std::uint8_t a2 = static_cast<std::uint8_t>(address >> 16);
    const std::uint8_t a1 = static_cast<std::uint8_t>(address >> 8);
    const std::uint8_t a0 = static_cast<std::uint8_t>(address);
    std::size_t size = 0;
    bool reading = false;
    switch (command) {
    case kM25PWriteStatus:
        if (data == nullptr || length == 0)
            return -4;
        // The chip drops its write enable after each write, program or erase, so each of these
        // frames brings its own.
        request[size++] = kPrefixWriteEnable;
        request[size++] = kM25PWriteEnable;
        request[size++] = kM25PWriteStatus;
        request[size++] = data[0];
        break;
    case kM25PPageProgram:
        if (data == nullptr || length == 0)
            return -4;
        // Six bytes precede the data, which leaves room for 58; a full 52-byte fragment fills 58
        // of the 64.
        if (6 + length > kMaxSpiFrame)
            return -5;
        for (std::uint8_t byte : {kPrefixWriteEnable, kM25PWriteEnable, kM25PPageProgram, a2, a1, a0})
            request[size++] = byte;
        std::memcpy(request.data() + size, data, length);
        size += length;
        break;
    case kM25PSectorErase:
        for (std::uint8_t byte : {kPrefixWriteEnable, kM25PWriteEnable, kM25PSectorErase, a2, a1, a0})
            request[size++] = byte;
        break;
    case kM25PReadStatus:
        if (reply == nullptr)
            return -3;
        for (std::uint8_t byte : {kPrefixPlain, kM25PReadStatus, std::uint8_t {0}})
            request[size++] = byte;
        reading = true;
        break;
    case kM25PReadId:
        if (reply == nullptr)
            return -3;
        for (std::uint8_t byte : {kPrefixPlain, kM25PReadId, std::uint8_t {0}, std::uint8_t {0}, std::uint8_t {0}})
            request[size++] = byte;
        reading = true;
        break;
    default:
        return -1;
    }
    if (reading) {
        const int result = interface_->AcyclicTransaction(slot_, objectIndex_, 0, 0, size, answer.data(), request.data());
        if (result < 0) {
            Logf(log_, "Data transaction failed. (result = %d)", result);
            return -100;
        }
        // The bytes clocked in after the prefix and the command byte.
        std::memcpy(reply, answer.data() + 2, size - 2);
        return 0;
    }
    const int result = interface_->AcyclicWrite(slot_, objectIndex_, 0, 0, 0, size, request.data(), acknowledgements);
    if (result < 0) {
        Logf(log_, "Write transaction failed. (result = %d)", result);
        return -200;
    }
    return 0;
}

int M25PLayer::DisWp()
{
    const std::uint8_t value = 0;
    const int result = Command(kM25PWriteStatus, 0, nullptr, &value, 1, 1);
    if (result < 0) {
        Logf(log_, "Disabling write protect transaction failed. (result = %d)", result);
        return -200;
    }
    // A failed status read is negative, not 0, so it is retried like a busy answer. Ten reads with
    // 50 ms pauses give up after about half a second plus transfer time.
    for (int read = 0; read < kM25PDisWpReads; ++read) {
        if (ReadStatus() == 0) {
            Logf(log_, "Disabling write protect OK");
            return 0;
        }
        clock_.sleepFor(std::chrono::milliseconds(kM25PStatusPauseMs));
    }
    Logf(log_, "Disabling write protect failed: timeout.");
    return -300;
}

// Returns the chip's size in bytes, which is positive, or a negative failure. The first ID byte is
// not compared; the second must be one of two memory types, and the third selects the size.
int M25PLayer::ReadId()
{
    std::array<std::uint8_t, 3> id {};
    const int result = Command(kM25PReadId, 0, id.data(), nullptr, 0, 0);
    if (result < 0) {
        Logf(log_, "Checking memory ID transaction failed (result = %d)", result);
        return -100;
    }
    if (id[1] != kM25PMemoryType1 && id[1] != kM25PMemoryType2) {
        Logf(log_, "Checking memory MEMID failed: %02X", id[1]);
        return -201;
    }
    if (id[2] == kM25PCapacity2MiB) {
        Logf(log_, "Checking memory size OK: 2MB");
        return 0x200000;
    }
    if (id[2] == kM25PCapacity4MiB) {
        Logf(log_, "Checking memory size OK: 4MB");
        return 0x400000;
    }
    Logf(log_, "Checking memory size failed: %02X", id[2]);
    return -202;
}

int M25PLayer::ReadStatus()
{
    std::uint8_t status = 0;
    const int result = Command(kM25PReadStatus, 0, &status, nullptr, 0, 0);
    if (result < 0) {
        Logf(log_, "Read status transaction failed (result = %d)", result);
        return -100;
    }
    // A status is 0 to 255, so callers can tell it from the negative failure.
    return status;
}

int M25PLayer::SectorErase(unsigned sector)
{
    // Takes a sector number, not an address: sector 3 is sent as 0x30000.
    int result = Command(kM25PSectorErase, sector * kM25PSectorBytes, nullptr, nullptr, 0, 1);
    if (result < 0) {
        Logf(log_, "Erasing sector %u transaction failed (result = %d)", sector, result);
        return -200;
    }
    const auto start = clock_.now();
    auto elapsed = [&] {
        return static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now() - start).count());
    };
    // A hundred reads with 50 ms pauses allow the erase about five seconds plus transfer time.
    int readsLeft = kM25PEraseReads;
    while (readsLeft > 0) {
        --readsLeft;
        result = ReadStatus();
        // Unlike in DisWp, one failed read ends the wait, and the erase may still be running in
        // the chip.
        if (result < 0) {
            Logf(log_, "Read status transaction failed (status = %d)", result);
            return -300;
        }
        // The whole status byte must be 0, so a protection bit left set also leads to the timeout;
        // DisWp clears these bits beforehand.
        if (result == 0) {
            Logf(log_, "Erasing sector %u OK (duration = %u, retries left = %u)", sector, elapsed(), static_cast<unsigned>(readsLeft));
            return 0;
        }
        clock_.sleepFor(std::chrono::milliseconds(kM25PStatusPauseMs));
    }
    Logf(log_, "Erasing sector %u failed: timeout, it took %u ms", sector, elapsed());
    return -400;
}

// The address should be the start of a page, because the chip wraps within its 256-byte page when
// a program command runs past the end. A length of 0 sends nothing and returns 0.
int M25PLayer::ProgPage(std::uint32_t address, const std::uint8_t* data, std::size_t length)
{
    if (length > kM25PPageBytes) {
        Logf(log_, "Programming page failed: len too big: %u", static_cast<unsigned>(length));
        return -2;
    }
    // Rounded up: 256 bytes give five fragments, four of 52 and one of 48.
    const std::size_t fragments = (length + kM25PFragmentBytes - 1) / kM25PFragmentBytes;
    for (std::size_t k = 0; k < fragments; ++k) {
        const std::size_t at = k * kM25PFragmentBytes;
        const std::size_t size = std::min(kM25PFragmentBytes, length - at);
        // Only the last fragment waits, for the acknowledgements of all of them.
        const unsigned acknowledgements = k + 1 == fragments ? static_cast<unsigned>(fragments) : 0;
        // Each fragment is a program command of its own at its own flash address, so a failure
        // midway leaves the earlier fragments already sent.
        const int result = Command(kM25PPageProgram, address + static_cast<std::uint32_t>(at), nullptr, data + at, size, acknowledgements);
        if (result < 0) {
            Logf(log_, "Programming page transaction failed (result = %d, fragment = %u)", result, static_cast<unsigned>(k + 1));
            return -200;
        }
    }
    Logf(log_, "Programming page OK (address = %08X, length = %u)", address, static_cast<unsigned>(length));
    return 0;
}

} // namespace moduleupdater
