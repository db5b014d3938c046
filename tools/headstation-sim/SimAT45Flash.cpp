/*
 * Emulates the flash chip one transfer at a time: the first byte sent selects the command, and as
 * many bytes come back as were sent. To write a page, a caller loads a buffer, programs it into
 * the page, then reads the status until the ready bit returns. Only status reads make busy time
 * pass, so a caller that never polls stays locked out of further programs.
 */
#include "tools/headstation-sim/SimAT45Flash.h"

#include <algorithm>

namespace headstation {

namespace {
constexpr std::uint8_t kDensityBits = 0x34; // 32 Mbit
} // namespace

SimAT45Flash::SimAT45Flash(Options options)
    : options_(options)
    , memory_(options.pages * kPageBytes, options.initialFill)
{
    for (auto& buffer : buffers_)
        buffer.fill(0xFF);
}

std::uint8_t SimAT45Flash::StatusRegister() const
{
    std::uint8_t status = kDensityBits;
    if (busyReads_ == 0)
        status |= 0x80;
    if (options_.protect)
        status |= 0x02;
    if (options_.pageSize512)
        status |= 0x01;
    return status;
}

std::vector<std::uint8_t> SimAT45Flash::Transfer(std::span<const std::uint8_t> out)
{
    std::vector<std::uint8_t> in(out.size(), 0xFF);
    if (out.empty())
        return in;
    const std::uint8_t command = out[0];
    const std::uint32_t address = out.size() >= 4 ? (static_cast<std::uint32_t>(out[1]) << 16) | (out[2] << 8) | out[3] : 0;
    switch (command) {
    case 0xD7:
        // Each byte after the command is one status read, taken before the count falls. With
        // programBusyReads 1, the first byte shows busy and the second ready.
        for (std::size_t i = 1; i < out.size(); ++i) {
            in[i] = StatusRegister();
            if (busyReads_ > 0 && --busyReads_ == 0)
                busyBuffer_ = -1;
        }
        break;
    case 0x9F: {
        const std::uint8_t id[4] {options_.manufacturer, options_.deviceCode, 0x01, 0x00};
        for (std::size_t i = 1; i < out.size() && i <= 4; ++i)
            in[i] = id[i - 1];
        break;
    }
    case 0x84:
    case 0x87: {
        const int buffer = command == 0x84 ? 0 : 1;
        if (out.size() < 4 || (busyReads_ > 0 && busyBuffer_ == buffer)) {
            ++refused_;
            break;
        }
        // The column field reaches 1023 but a buffer ends at 527, so column 530 lands on 2.
        std::size_t column = (address & 0x3FF) % kPageBytes;
        for (std::size_t i = 4; i < out.size(); ++i) {
            buffers_[static_cast<std::size_t>(buffer)][column] = out[i];
            column = (column + 1) % kPageBytes;
        }
        break;
    }
    case 0x83:
    case 0x86: {
        const int buffer = command == 0x83 ? 0 : 1;
        const std::size_t page = (address >> 10) & 0x1FFF;
        // A program needs the whole chip idle, whereas a load above is refused only for the buffer
        // in use.
        if (out.size() < 4 || busyReads_ > 0 || options_.protect || page >= options_.pages) {
            ++refused_;
            break;
        }
        std::copy(buffers_[static_cast<std::size_t>(buffer)].begin(), buffers_[static_cast<std::size_t>(buffer)].end(),
            memory_.begin() + static_cast<std::ptrdiff_t>(page * kPageBytes));
        ++pagePrograms_;
        busyReads_ = options_.programBusyReads;
        busyBuffer_ = busyReads_ > 0 ? buffer : -1;
        break;
    }
    default:
        ++refused_;
        break;
    }
    return in;
}

} // namespace headstation
