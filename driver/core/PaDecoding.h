#pragma once
// Conversions of PROFIBUS PA values read over DP-V1: integers of the PROFIBUS data types (big-endian
// on the bus, plus little-endian variants), PA values with their status byte, and the block directory
// of a PA device as the slave scan cached it.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quandrix {

class Dpv1DataCache;

namespace patype {
inline constexpr std::uint32_t Integer8 = 2;
inline constexpr std::uint32_t Integer16 = 3;
inline constexpr std::uint32_t Integer32 = 4;
inline constexpr std::uint32_t Unsigned8 = 5;
inline constexpr std::uint32_t Unsigned16 = 6;
inline constexpr std::uint32_t Unsigned32 = 7;
inline constexpr std::uint32_t Float = 8;
inline constexpr std::uint32_t VisibleString = 9;
inline constexpr std::uint32_t Integer16Le = 1003;
inline constexpr std::uint32_t Integer32Le = 1004;
inline constexpr std::uint32_t Unsigned16Le = 1006;
inline constexpr std::uint32_t Unsigned32Le = 1007;
inline constexpr std::uint32_t BlockObject = 0x10320000; // DS-32
inline constexpr std::uint32_t FloatStatus = 0x10330000; // DS-33: float value and status
inline constexpr std::uint32_t FloatStatusValue = 0x10330100;
inline constexpr std::uint32_t FloatStatusStatus = 0x10330200;
inline constexpr std::uint32_t DiscreteStatus = 0x10340000; // DS-34: Unsigned8 value and status
inline constexpr std::uint32_t DiscreteStatusValue = 0x10340100;
inline constexpr std::uint32_t DiscreteStatusStatus = 0x10340200;
} // namespace patype

// The integer of the given type; 0 for an unknown type or too few bytes.
std::int64_t DecodeInteger(std::span<const std::uint8_t> bytes, std::uint32_t type);

// The text of a PA value: the number of bytes taken (1 for Unsigned8 and a status byte, 4 for Float,
// 5 for DS-33, 2 for DS-34), 0 for a type without text, -1 when there are fewer bytes than the type
// needs. The text is emptied first.
int PaValueText(std::span<const std::uint8_t> bytes, std::uint32_t type, std::string& text);

// "<quality>/<substatus>/<limits>" of a PA status byte, e.g. 0x80 "Good(NC)/Ok/Ok".
std::string StatusByteText(std::uint8_t status);

// The block directory of a PA device.
struct PaDirectory {
    static constexpr int Kinds = 3; // physical, transducer, function blocks
    static constexpr unsigned MaxBlocks = 99;

    struct Block {
        std::uint8_t slot = 0;
        std::uint8_t startIndex = 0;
        std::uint16_t parameters = 0;
    };
    std::vector<Block> blocks[Kinds];
};

// Parses the directory of `station` from the cache (slot 1, indexes 1.. joined up to the first index
// missing): 0, or -1 when the station is above 126, fewer than 12 bytes are cached, a count is 100
// or more, or an entry lies outside the directory.
int ParseDirectory(const Dpv1DataCache& cache, unsigned station, PaDirectory& directory);

} // namespace quandrix
