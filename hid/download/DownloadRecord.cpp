/*
 * Builds outgoing records and checks incoming replies. The named factories choose the field values
 * and all end in the private constructor, which fills the zeroed bytes and adds the sum. transfer
 * cuts an image into blocks and closes them with an end record. Replies are judged with the same
 * sum that closes outgoing records.
 */
#include "hid/download/DownloadRecord.h"

#include <algorithm>

namespace usbdownload {

DownloadRecord::DownloadRecord(std::uint8_t command, std::uint16_t sequence, std::uint32_t address,
    std::span<const std::uint8_t> data)
{
    // Data beyond 48 bytes is dropped here, so the copy ends at byte 55 at the latest and the
    // reserved bytes stay zero.
    const std::size_t length = std::min(data.size(), kBlockLength);
    bytes_[kSequenceOffset] = static_cast<std::uint8_t>(sequence);
    bytes_[kSequenceOffset + 1] = static_cast<std::uint8_t>(sequence >> 8);
    bytes_[kCommandOffset] = command;
    for (int i = 0; i < 4; ++i)
        bytes_[kAddressOffset + i] = static_cast<std::uint8_t>(address >> (8 * i));
    bytes_[kDataLengthOffset] = static_cast<std::uint8_t>(length);
    std::copy_n(data.begin(), length, bytes_.begin() + kBlockDataOffset);
    // This has to come last, because the sum covers all the bytes set above.
    bytes_[kCheckSumOffset] = checkSum(bytes_);
}

DownloadRecord DownloadRecord::block(std::uint8_t command, std::uint16_t sequence, std::uint32_t address,
    std::span<const std::uint8_t> data)
{
    return DownloadRecord(command, sequence, address, data);
}

DownloadRecord DownloadRecord::end(std::uint8_t command, std::uint16_t blocksSent)
{
    // Blocks are numbered from 0, so the count sent here equals the next free sequence number.
    return DownloadRecord(command, blocksSent, kEndOfTransferAddress, {});
}

DownloadRecord DownloadRecord::command(std::uint8_t command)
{
    return DownloadRecord(command, 0, 0, {});
}

DownloadRecord DownloadRecord::setImageAddress(std::uint32_t address)
{
    // The address travels as four data bytes, low byte first; the record's own address field stays
    // 0.
    const std::uint8_t data[4] = {static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8),
        static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 24)};
    return DownloadRecord(CMD_SET_IMG_ADDR, 0, 0, data);
}

std::vector<DownloadRecord> DownloadRecord::transfer(std::uint8_t command, std::span<const std::uint8_t> data)
{
    std::vector<DownloadRecord> records;
    std::uint16_t sequence = 0;
    // 100 bytes give blocks at 0, 48 and 96 with 48, 48 and 4 bytes, then an end record with count
    // 3. Empty data gives the end record alone.
    for (std::size_t offset = 0; offset < data.size(); offset += kBlockLength, ++sequence)
        records.push_back(block(command, sequence, static_cast<std::uint32_t>(offset),
            data.subspan(offset, std::min(kBlockLength, data.size() - offset))));
    records.push_back(end(command, sequence));
    return records;
}

std::uint8_t DownloadRecord::checkSum(std::span<const std::uint8_t, kRecordLength> record)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < kCheckSumOffset; ++i)
        sum = static_cast<std::uint8_t>(sum + record[i]);
    return sum;
}

bool DownloadRecord::isGoodReply(std::span<const std::uint8_t, kRecordLength> reply)
{
    return reply[kCommandOffset] == kAcknowledge && reply[kCheckSumOffset] == checkSum(reply);
}

std::uint32_t DownloadRecord::address() const
{
    // The top byte is widened before the shift, since as an int it could reach the sign bit.
    return bytes_[kAddressOffset] | bytes_[kAddressOffset + 1] << 8 | bytes_[kAddressOffset + 2] << 16
        | static_cast<std::uint32_t>(bytes_[kAddressOffset + 3]) << 24;
}

} // namespace usbdownload
