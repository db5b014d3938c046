#pragma once
// Layout of the version record note. An ELF note in the section ".note.zandrolix.version":
//   namesz, descsz, type (32-bit each, in the file's byte order), name "ZANDROLIX\0" padded to 12,
//   then the descriptor, padded to 4:
//     16-bit file version [4], product version [4], language, code page (file's byte order),
//     then the strings as name\0value\0 pairs, the last value ending the descriptor.
// cmake/Zandrolix.cmake writes the same layout; keep both in step.
#include <cstdint>
#include <string_view>

namespace win32::versionnote {

inline constexpr std::string_view kSection = ".note.zandrolix.version";
inline constexpr std::string_view kName = "ZANDROLIX"; // written with its terminating NUL
inline constexpr std::uint32_t kType = 1;
inline constexpr std::uint32_t kFixedBytes = 20;
// A descriptor larger than this is not ours.
inline constexpr std::uint32_t kMaxDescriptorBytes = 64 * 1024;

} // namespace win32::versionnote
