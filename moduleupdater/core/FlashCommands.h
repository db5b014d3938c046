#pragma once
// The serial-flash commands the updater sends through a module's flash object. Each SPI frame is
// the data of one acyclic request: a prefix flag byte, then the SPI bytes. Prefix 1: the module
// clocks a write enable (0x06) out as its own command before the rest.
#include <cstddef>
#include <cstdint>

namespace moduleupdater {

inline constexpr std::size_t kMaxSpiFrame = 64;
inline constexpr std::size_t kFlashRequestArea = 1050;
inline constexpr std::uint8_t kPrefixPlain = 0;
inline constexpr std::uint8_t kPrefixWriteEnable = 1;

// Valid values of the layers' state; the "not set" values make every command fail.
inline constexpr std::uint8_t kMinFlashObject = 5;
inline constexpr std::uint8_t kMaxFlashObject = 64;
inline constexpr std::uint8_t kSlotNotSet = 32;

// Serial flash of the M25P family.
inline constexpr std::uint8_t kM25PWriteEnable = 0x06;
inline constexpr std::uint8_t kM25PWriteStatus = 0x01;
inline constexpr std::uint8_t kM25PPageProgram = 0x02;
inline constexpr std::uint8_t kM25PReadStatus = 0x05;
inline constexpr std::uint8_t kM25PReadId = 0x9F;
inline constexpr std::uint8_t kM25PSectorErase = 0xD8;
inline constexpr std::size_t kM25PPageBytes = 256;
inline constexpr std::size_t kM25PFragmentBytes = 52;
inline constexpr std::uint32_t kM25PSectorBytes = 0x10000;
inline constexpr std::uint8_t kM25PMemoryType1 = 0x20;
inline constexpr std::uint8_t kM25PMemoryType2 = 0x40;
inline constexpr std::uint8_t kM25PCapacity2MiB = 0x15;
inline constexpr std::uint8_t kM25PCapacity4MiB = 0x16;
inline constexpr int kM25PDisWpReads = 10;
inline constexpr int kM25PEraseReads = 100;
inline constexpr unsigned kM25PStatusPauseMs = 50;

// DataFlash of the AT45 family, in 528-byte page mode.
inline constexpr std::uint8_t kAT45WriteBuffer1 = 0x84;
inline constexpr std::uint8_t kAT45WriteBuffer2 = 0x87;
inline constexpr std::uint8_t kAT45ProgramBuffer1 = 0x83;
inline constexpr std::uint8_t kAT45ProgramBuffer2 = 0x86;
inline constexpr std::uint8_t kAT45ReadId = 0x9F;
inline constexpr std::uint8_t kAT45ReadStatus = 0xD7;
inline constexpr std::size_t kAT45PageBytes = 528;
inline constexpr std::size_t kAT45FragmentBytes = 53;
inline constexpr unsigned kAT45PageShift = 10;
inline constexpr std::uint8_t kAT45Manufacturer = 0x1F;
inline constexpr std::uint8_t kAT45DeviceCode = 0x27;
inline constexpr std::uint32_t kAT45ChipBytes = 0x400000;
inline constexpr std::uint8_t kAT45StatusReady = 0x80;
inline constexpr std::uint8_t kAT45StatusProtect = 0x02;
inline constexpr std::uint8_t kAT45StatusPageSize512 = 0x01;
inline constexpr int kAT45ReadyReads = 4;

} // namespace moduleupdater
