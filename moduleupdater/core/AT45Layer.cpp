/*
 * Turns AT45 commands into single acyclic requests to the module's flash object and programs pages
 * through the chip's two buffers. The other methods go through Command, which checks the target,
 * lays out the frame and either exchanges it for a reply or just writes it. ProgPage loads one
 * buffer in fragments, polls the status until the chip is ready, starts the programming and
 * switches buffers, so that programming may still be running when it returns.
 */
#include "moduleupdater/core/AT45Layer.h"

#include "moduleupdater/core/ZDmain_IF.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace moduleupdater {

// The reply must have room for the bytes clocked in: two for the ID, one for the status. Failures
// are negative: a TargetProblem code, -1 for an unknown command, -3 to -5 for bad arguments, -100
// when the interface fails.
int AT45Layer::Command(std::uint8_t command, std::uint32_t address, std::uint8_t* reply, const std::uint8_t* data,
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
    case kAT45WriteBuffer1:
    case kAT45WriteBuffer2:
        if (data == nullptr || length == 0)
            return -4;
        // The five leading bytes count too, so at most 59 data bytes fit; a full 53-byte fragment
        // makes 58.
        if (5 + length > kMaxSpiFrame)
            return -5;
        for (std::uint8_t byte : {kPrefixPlain, command, a2, a1, a0})
            request[size++] = byte;
        std::memcpy(request.data() + size, data, length);
        size += length;
        break;
    case kAT45ProgramBuffer1:
    case kAT45ProgramBuffer2:
        for (std::uint8_t byte : {kPrefixPlain, command, a2, a1, a0})
            request[size++] = byte;
        break;
    case kAT45ReadId:
        if (reply == nullptr)
            return -3;
        for (std::uint8_t byte : {kPrefixPlain, kAT45ReadId, std::uint8_t {0}, std::uint8_t {0}})
            request[size++] = byte;
        reading = true;
        break;
    case kAT45ReadStatus:
        if (reply == nullptr)
            return -3;
        for (std::uint8_t byte : {kPrefixPlain, kAT45ReadStatus, std::uint8_t {0}})
            request[size++] = byte;
        reading = true;
        break;
    default:
        return -1;
    }
    if (reading) {
        if (interface_->AcyclicTransaction(slot_, objectIndex_, 0, 0, size, answer.data(), request.data()) < 0)
            return -100;
        // The first two answer bytes line up with the prefix and the command, so the reply starts
        // at the third.
        std::memcpy(reply, answer.data() + 2, size - 2);
        return 0;
    }
    if (interface_->AcyclicWrite(slot_, objectIndex_, 0, 0, 0, size, request.data(), acknowledgements) < 0)
        return -100;
    return 0;
}

int AT45Layer::ReadId()
{
    std::array<std::uint8_t, 2> id {};
    if (Command(kAT45ReadId, 0, id.data(), nullptr, 0, 0) < 0)
        return -100;
    if (id[0] != kAT45Manufacturer)
        return -200;
    if (id[1] != kAT45DeviceCode)
        return -201;
    return static_cast<int>(kAT45ChipBytes);
}

int AT45Layer::GetStatReg(std::uint8_t* status)
{
    std::uint8_t value = 0;
    if (Command(kAT45ReadStatus, 0, &value, nullptr, 0, 0) < 0)
        return -100;
    if (status != nullptr)
        *status = value;
    return 0;
}

int AT45Layer::ProgPage(std::uint32_t address, const std::uint8_t* data, std::size_t length)
{
    if (address % kAT45PageBytes != 0)
        return -1;
    if (length > kAT45PageBytes)
        return -2;
    // The page number goes above a 10-bit byte offset: address 1056 is page 2 and is sent as
    // 0x800.
    const std::uint32_t pageAddress = (address / kAT45PageBytes) << kAT45PageShift;
    const std::uint8_t write = secondBuffer_ ? kAT45WriteBuffer2 : kAT45WriteBuffer1;
    const std::uint8_t program = secondBuffer_ ? kAT45ProgramBuffer2 : kAT45ProgramBuffer1;
    // Rounded up: 528 bytes give ten fragments, nine of 53 and one of 51.
    const std::size_t fragments = (length + kAT45FragmentBytes - 1) / kAT45FragmentBytes;
    for (std::size_t k = 0; k < fragments; ++k) {
        const std::size_t at = k * kAT45FragmentBytes;
        const std::size_t size = std::min(kAT45FragmentBytes, length - at);
        const unsigned acknowledgements = k + 1 == fragments ? static_cast<unsigned>(fragments) : 0;
        if (Command(write, static_cast<std::uint32_t>(at), nullptr, data + at, size, acknowledgements) < 0)
            return -200;
    }
    // This waits for the programming of the previous page, which ran from the other buffer while
    // this page was loaded.
    for (int read = 0; read < kAT45ReadyReads; ++read) {
        std::uint8_t status = 0;
        // A failed status read uses up one of the four tries, just as a busy answer does.
        if (GetStatReg(&status) == 0 && (status & kAT45StatusReady) != 0) {
            if (Command(program, pageAddress, nullptr, nullptr, 0, 1) < 0)
                return -400;
            // Switched only once the program command went out, so after a failure the next call
            // loads the same buffer again.
            secondBuffer_ = !secondBuffer_;
            return 0;
        }
    }
    return -300;
}

} // namespace moduleupdater
