#pragma once
// One 64-byte download record, built in full from zeros and closed with its check sum.
#include "hid/download/UsbDownloadFormat.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace usbdownload {

class DownloadRecord {
public:
    using Bytes = std::array<std::uint8_t, kRecordLength>;

    // A data block: up to 48 bytes at address within the transferred image.
    static DownloadRecord block(std::uint8_t command, std::uint16_t sequence, std::uint32_t address,
        std::span<const std::uint8_t> data);
    // The end record of a transfer: the number of blocks sent and the end address.
    static DownloadRecord end(std::uint8_t command, std::uint16_t blocksSent);
    // A command without data (program, go).
    static DownloadRecord command(std::uint8_t command);
    // The image address of the file package.
    static DownloadRecord setImageAddress(std::uint32_t address = kFilePackageImageAddress);

    // The records of one whole transfer: 48-byte blocks numbered from 0, then the end record.
    static std::vector<DownloadRecord> transfer(std::uint8_t command, std::span<const std::uint8_t> data);

    // A reply is good when it acknowledges and its check sum matches.
    static bool isGoodReply(std::span<const std::uint8_t, kRecordLength> reply);
    static std::uint8_t checkSum(std::span<const std::uint8_t, kRecordLength> record);

    const Bytes& bytes() const { return bytes_; }
    std::uint32_t address() const;
    std::uint8_t dataLength() const { return bytes_[kDataLengthOffset]; }

private:
    DownloadRecord(std::uint8_t command, std::uint16_t sequence, std::uint32_t address, std::span<const std::uint8_t> data);
    Bytes bytes_{};
};

} // namespace usbdownload
