#pragma once
// The structure checks of a file package (its header, the data check value and every entry), in
// one pass over the bytes read and never past them. Both package readers use them: the monitor's
// with every rule, the USB updater with the looser rules its head stations' packages are held to.
#include "monitor/package/PackageFormat.h"

#include <cstdint>
#include <span>

namespace package {

enum class FilePackageRules {
    // Header length 64, format 2, both version bytes set, at least one file, and a data length that
    // covers exactly the bytes after the header (so more than the header alone).
    Strict,
    // The magic only: header length, format and version bytes are not looked at, a header without
    // files is a whole package, and bytes after the data length are carried along unchecked.
    Loose,
};

// kNoError, or the first failed check: kInvalidPackageSize (no whole header), kInvalidPackageHeader
// (also a data length past the bytes read), kInvalidPackageChecksum, kInvalidFileCount (an entry
// counted past the bytes read), kInvalidFileSize (an entry's data past them), kInvalidFileHeader,
// kInvalidFileChecksum.
PackageError checkFilePackage(std::span<const std::uint8_t> filePackage, FilePackageRules rules);

} // namespace package
