#pragma once
// The DIVUZEZA service protocol as the module updater speaks it: frame layout, command codes, reply
// time-outs, buffer limits and the offsets of the replies it reads.
//
// Frame, both directions: command, frame counter, u16 payload length (little-endian), payload, 0x55.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace moduleupdater {

inline constexpr std::uint16_t kServicePort = 38889;

inline constexpr std::size_t kFrameHeadBytes = 4;
inline constexpr std::size_t kFrameOverhead = 5; // head and end delimiter
inline constexpr std::uint8_t kEndDelimiter = 0x55;

// Command codes.
inline constexpr std::uint8_t kCmdGetHeadVer = 1;
inline constexpr std::uint8_t kCmdAcyclicRead = 23;
inline constexpr std::uint8_t kCmdAcyclicWrite = 24;
inline constexpr std::uint8_t kCmdAcyclicTransaction = 25;
inline constexpr std::uint8_t kCmdLogin = 29;
inline constexpr std::uint8_t kCmdModuleInfo = 32;

// Reply time-outs in units of 10 ms.
inline constexpr unsigned kTimeoutHeadVer = 500;
inline constexpr unsigned kTimeoutAcyclicRead = 50;
inline constexpr unsigned kTimeoutAcyclicWrite = 200;
inline constexpr unsigned kTimeoutTransaction = 500;
inline constexpr unsigned kTimeoutLogin = 100;
inline constexpr unsigned kTimeoutModuleInfo = 500;

// Buffers of the protocol layer.
inline constexpr std::size_t kReceiveAreaBytes = 2100;
inline constexpr std::size_t kMaxExpectedPayload = 2096;
inline constexpr std::size_t kMaxSendPayload = 1054;
inline constexpr std::size_t kMaxAcyclicRead = 1050;
inline constexpr std::size_t kMaxAcyclicData = 1040;
inline constexpr std::size_t kRingCapacity = 0x100000;

// Acyclic head: slot, index, u32 offset, attribute, option, u16 length.
inline constexpr std::size_t kAcyclicHeadBytes = 10;

// Login.
inline constexpr std::size_t kMaxPasswordChars = 16;
inline constexpr char kLoginUser[] = "admin:";
inline constexpr std::uint8_t kLoginAdmin = 2; // result byte from which the login counts as administrator

// Module information reply (command 32).
inline constexpr std::size_t kModuleInfoBytes = 157;
inline constexpr std::size_t kModInfType = 1;
inline constexpr std::size_t kModInfVendorId = 2;
inline constexpr std::size_t kModInfModuleId = 6;
inline constexpr std::size_t kModInfRevision = 10;
inline constexpr std::size_t kModInfSerial = 12;
inline constexpr std::size_t kModInfVendorName = 29;
inline constexpr std::size_t kModInfProductName = 93;
inline constexpr std::size_t kModInfNameBytes = 64;
inline constexpr std::uint8_t kInfoTypeEmpty = 0;
inline constexpr std::uint8_t kInfoTypeModule = 16;

// Descriptor table of a module and the secondary-processor descriptor.
inline constexpr std::uint8_t kDescriptorTableIndex = 1;
inline constexpr unsigned kMaxDescriptors = 32;
inline constexpr unsigned kMinDescriptors = 5;
inline constexpr std::uint8_t kDescriptorSecProc = 19;
inline constexpr std::uint8_t kAttrSecProcGroup = 5;
inline constexpr std::uint8_t kAttrSecProcSubgroup = 6;
inline constexpr std::uint8_t kAttrSecProcDataLength = 2;
inline constexpr std::uint8_t kAttrSecProcData = 9;
inline constexpr std::uint8_t kSecProcGroup = 3;
inline constexpr std::uint8_t kSecProcSubgroup = 5;
inline constexpr std::size_t kSecProcDataBytes = 64;
inline constexpr std::size_t kSecProcCountOffset = 2;
inline constexpr std::size_t kSecProcVersionsOffset = 3;

// Modules that publish no secondary-processor information: (vendor id, module id).
inline constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 6> kModulesWithoutSecProc {{
    {1, 1}, {1, 2}, {1, 0x300}, {1, 0x400}, {1, 0x401}, {1, 0x700},
}};

// Attempts and pauses.
inline constexpr int kRequestAttempts = 5;
inline constexpr int kSetModuleVerAttempts = 10;
inline constexpr unsigned kRetryPauseMs = 100;

} // namespace moduleupdater
