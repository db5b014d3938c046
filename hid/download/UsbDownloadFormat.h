#pragma once
// The firmware download records a head station in update mode takes over USB HID: one 64-byte
// record per report, sent behind report id 0, so the reports are 65 bytes long.
#include <cstddef>
#include <cstdint>

namespace usbdownload {

// The head station's identifiers while it is in firmware-update mode.
inline constexpr std::uint16_t kUpdateModeVendorId = 0x2F4A;
inline constexpr std::uint16_t kUpdateModeProductId = 0x5D01;
inline constexpr std::uint16_t kInputBuffers = 32;

inline constexpr std::size_t kRecordLength = 64;
inline constexpr std::size_t kReportLength = kRecordLength + 1;
inline constexpr std::uint8_t kReportId = 0;
inline constexpr std::size_t kBlockLength = 48;

// Record fields, little-endian.
inline constexpr std::size_t kSequenceOffset = 0;    // u16
inline constexpr std::size_t kCommandOffset = 2;     // u8
inline constexpr std::size_t kAddressOffset = 3;     // u32
inline constexpr std::size_t kDataLengthOffset = 7;  // u8
inline constexpr std::size_t kBlockDataOffset = 8;   // 48 bytes, then 7 reserved bytes
inline constexpr std::size_t kCheckSumOffset = 63;   // 8-bit sum of bytes 0 to 62

inline constexpr std::uint8_t CMD_COPY_APP_TO_RAM = 0x40;
inline constexpr std::uint8_t CMD_APP_PROG = 0x41;
inline constexpr std::uint8_t CMD_APP_GO = 0x42;
inline constexpr std::uint8_t CMD_COPY_FILE_TO_FLASH = 0x43;
inline constexpr std::uint8_t CMD_SET_IMG_ADDR = 0x44;
inline constexpr std::uint8_t kAcknowledge = 0x81;

inline constexpr std::uint32_t kEndOfTransferAddress = 0xFFFFFFFF;
inline constexpr std::uint32_t kFilePackageImageAddress = 0x01C00000;

// How long a reply may take. Programming the application into flash is the slowest step, so the
// bound is generous; it exists so that a silent head station ends a download with an error.
inline constexpr int kReplyTimeoutMs = 30000;
inline constexpr int kSendTimeoutMs = 5000;

} // namespace usbdownload
