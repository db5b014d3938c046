#pragma once
// The tagged binary tree file shared by the driver, the configuration tool and the monitor. A file is
// one node record; a record is: the type byte, the name ('%', i16 length with the NUL, the bytes and
// the NUL), the value length ('#', i32), the user word ('"', u16), the value ('@', i32 length, the bytes;
// only when the value length is not 0), the child count ('#', i32), then the child records in order.
// Every number is little-endian.
#include <cstddef>
#include <cstdint>

namespace storage {

inline constexpr std::uint8_t kTagInt16 = 0x22;   // '"'
inline constexpr std::uint8_t kTagInt32 = 0x23;   // '#'
inline constexpr std::uint8_t kTagString = 0x25;  // '%'
inline constexpr std::uint8_t kTagBlob = 0x40;    // '@'

inline constexpr std::uint8_t kTypeStorageNode = 16;
inline constexpr std::uint8_t kTypeTranslateNode = 21;

// What StorageReadTag gives when no byte could be read (a stored 255 reads the same).
inline constexpr std::uint8_t kTagReadFailed = 255;

// A string field's length is a signed 16-bit count that includes the NUL.
inline constexpr std::size_t kMaxStringField = 32767;
inline constexpr std::size_t kMaxStringLength = kMaxStringField - 1;

// Nesting deeper than this is taken for a damaged file (and refused when writing), so a crafted file
// cannot exhaust the stack.
inline constexpr int kMaxTreeDepth = 100;
// Larger files are refused before they are read into memory.
inline constexpr std::size_t kMaxFileSize = 64u * 1024u * 1024u;

} // namespace storage
