#pragma once
// Layout of the head-station firmware package (".pkg"): the scrambled application image followed by
// the file package for the head station's flash. Little-endian throughout.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace package {

// File start: u32 image length L, u16 check value, L scrambled image bytes, then the file package.
inline constexpr std::size_t kImageLengthOffset = 0;
inline constexpr std::size_t kImageCheckOffset = 4;
inline constexpr std::size_t kImageOffset = 6;

// The image's first 0x8000 bytes belong to the boot area and never go to a head station.
inline constexpr std::uint32_t kBootAreaLength = 0x8000;
// The prepared application starts with a u32 byte sum of the rest of the application, so an
// image must carry at least those four bytes beyond the boot area.
inline constexpr std::uint32_t kApplicationSumLength = 4;
inline constexpr std::uint32_t kMinImageLength = kBootAreaLength + kApplicationSumLength;
inline constexpr std::uint32_t kMaxImageLength = 0x80000;

// The one-byte constant of the image scrambling; the head stations' packages are made with it.
inline constexpr std::uint8_t kScrambleConstant = 0x5A;

// File package: a 64-byte header, then the entries back to back.
inline constexpr std::uint32_t kMaxFilePackageLength = 0x400000;
inline constexpr std::size_t kHeaderLength = 64;
inline constexpr std::uint8_t kHeaderFormat = 2;
inline constexpr std::size_t kHeaderLengthOffset = 0;
inline constexpr std::size_t kHeaderFormatOffset = 1;
inline constexpr std::size_t kHeaderMagicOffset = 2;
inline constexpr std::string_view kHeaderMagic{"ZD_FilePackage\0", 15};
inline constexpr std::size_t kVersionHighOffset = 18;
inline constexpr std::size_t kVersionLowOffset = 19;
inline constexpr std::size_t kFileCountOffset = 52;
inline constexpr std::size_t kDataLengthOffset = 56;
inline constexpr std::size_t kDataCheckOffset = 60;

// One entry: a 24-byte entry header, then S data bytes.
inline constexpr std::size_t kEntryHeaderLength = 24;
inline constexpr std::size_t kEntryMagicOffset = 0;
inline constexpr std::string_view kEntryMagic{"ZD_File\0", 8};
inline constexpr std::size_t kEntrySizeOffset = 16;
inline constexpr std::size_t kEntryCheckOffset = 20;

// Result codes of the package reader, in the order the checks run.
enum PackageError : int {
    kNoError = 0,
    kUnableToOpen = 1,
    kUnableToRead = 2,
    kInvalidApplicationSize = 3,
    kInvalidApplicationChecksum = 4,
    kInvalidPackageSize = 5,
    kInvalidPackageHeader = 6,
    kInvalidPackageChecksum = 7,
    kInvalidFileCount = 8,
    kInvalidFileSize = 9,
    kInvalidFileHeader = 10,
    kInvalidFileChecksum = 11,
};

} // namespace package
