/*
 * Lays out where each value of a module package sits and what the checks expect to find there, so
 * a reader can work on a plain byte buffer without overlaying structs. Header offsets count from
 * the start of the file, block offsets from the start of a block head. The error texts and the
 * file selection patterns serve the same job of choosing and rejecting packages.
 */
#pragma once
// The module package file (".pkg"): a 229-byte header followed by image blocks, all numbers
// little-endian. The updater only reads packages.
#include <cstddef>
#include <cstdint>

namespace moduleupdater {

inline constexpr std::size_t kPackageBufferBytes = 0xA00000; // 10 MiB

// Header.
inline constexpr std::size_t kPkgChecksum = 0;
inline constexpr std::size_t kPkgLength = 4;
inline constexpr std::size_t kPkgHeaderSize = 8;
inline constexpr std::size_t kPkgFormatVersion = 12;
// The fields are packed without alignment padding: the 15 magic bytes fill 16 to 30, so the flags
// byte follows at 31.
inline constexpr std::size_t kPkgMagic = 16;
inline constexpr std::size_t kPkgMagicBytes = 15;
inline constexpr std::size_t kPkgFlags = 31;
inline constexpr std::size_t kPkgVendorId = 32;
inline constexpr std::size_t kPkgModuleId = 98;
// The 32 revisions take two bytes each: 164 + 32 * 2 = 228, exactly where the block count byte
// stands.
inline constexpr std::size_t kPkgRevisions = 164;
inline constexpr std::size_t kPkgRevisionCount = 32;
inline constexpr std::size_t kPkgBlockCount = 228;
inline constexpr std::size_t kPkgHeaderBytes = 229;
inline constexpr std::uint32_t kPkgFormat = 1;
inline constexpr char kPkgMagicText[] = "ZD_UPD_PKG";
inline constexpr std::uint8_t kPkgFlagNeedsLogin = 0x01;

// Image block head.
inline constexpr std::size_t kBlkHeadSize = 0;
inline constexpr std::size_t kBlkFormat = 4;
inline constexpr std::size_t kBlkVersion = 8;
inline constexpr std::size_t kBlkFlashType = 76;
inline constexpr std::size_t kBlkControlTable = 80;
inline constexpr std::size_t kBlkControlEntries = 5;
inline constexpr std::size_t kBlkDataLength = 1104;
inline constexpr std::size_t kBlkHeadBytes = 1108;
inline constexpr std::uint32_t kBlkFormatVersion = 1;

inline constexpr std::uint32_t kFlashTypeM25P = 1;
inline constexpr std::uint32_t kFlashTypeAT45 = 3;

// Texts of the checks.
inline constexpr char kErrFileLength[] = "File Length error";
inline constexpr char kErrFileChecksum[] = "File Checksum error";
inline constexpr char kErrFileFormat[] = "File Format error";
inline constexpr char kErrVendorId[] = "File is not for this module (Vendor ID)";
inline constexpr char kErrModuleId[] = "File is not for this module (Module ID)";
inline constexpr char kErrRevision[] = "File is not for this module (Revision)";

// File selection.
inline constexpr char kPackageFilter[] = "Package files (*.pkg)|*.pkg|All files (*.*)|*.*";
inline constexpr char kPackageDefaultExt[] = "pkg";
// A printf format whose result is a wildcard: 0x12 and 0xAB give ZD001200AB*.pkg.
inline constexpr char kPackageNamePattern[] = "ZD%04X%04X*.pkg";

} // namespace moduleupdater
