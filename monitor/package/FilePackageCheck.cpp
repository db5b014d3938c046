/*
 * Validates a file package from the outside in: size, header, sum over the data, then the entries
 * one after another. The first failure decides the result, and the order matters because each
 * check makes the reads of the later ones possible.
 */
#include "monitor/package/FilePackageCheck.h"

#include "monitor/package/PackageCodec.h"
#include "platform/win32/ByteReader.h"

namespace package {

PackageError checkFilePackage(std::span<const std::uint8_t> filePackage, FilePackageRules rules)
{
    const bool strict = rules == FilePackageRules::Strict;
    const std::size_t length = filePackage.size();
    if (length < kHeaderLength || (strict && length == kHeaderLength))
        return kInvalidPackageSize;
    if (!win32::matches(filePackage, kHeaderMagicOffset, kHeaderMagic))
        return kInvalidPackageHeader;
    if (strict
        && (filePackage[kHeaderLengthOffset] != kHeaderLength || filePackage[kHeaderFormatOffset] != kHeaderFormat
            || filePackage[kVersionHighOffset] == 0 || filePackage[kVersionLowOffset] == 0))
        return kInvalidPackageHeader;
    // The length check above lets these results be dereferenced: the last header field ends at 60
    // + 4 = 64.
    const std::uint32_t fileCount = *win32::readU32le(filePackage, kFileCountOffset);
    // Held in 64 bits so that adding the header length to a value near 2^32 cannot wrap and pass
    // the comparison.
    const std::uint64_t dataLength = *win32::readU32le(filePackage, kDataLengthOffset);
    if (strict ? fileCount == 0 || dataLength + kHeaderLength != length : dataLength + kHeaderLength > length)
        return kInvalidPackageHeader;
    if (byteSum32(filePackage.subspan(kHeaderLength, dataLength)) != *win32::readU32le(filePackage, kDataCheckOffset))
        return kInvalidPackageChecksum;

    std::uint64_t offset = kHeaderLength;
    for (std::uint32_t i = 0; i < fileCount; ++i) {
        if (offset >= length)
            return kInvalidFileCount;
        const auto size = win32::readU32le(filePackage, offset + kEntrySizeOffset);
        // An empty size means the entry header itself is cut off at the size field.
        if (!size || offset + kEntryHeaderLength + *size > length)
            return kInvalidFileSize;
        if (!win32::matches(filePackage, offset + kEntryMagicOffset, kEntryMagic))
            return kInvalidFileHeader;
        const auto data = filePackage.subspan(offset + kEntryHeaderLength, *size);
        if (byteSum32(data) != *win32::readU32le(filePackage, offset + kEntryCheckOffset))
            return kInvalidFileChecksum;
        // Entries have no padding: 10 data bytes move the offset from 64 to 98.
        offset += kEntryHeaderLength + *size;
    }
    return kNoError;
}

} // namespace package
