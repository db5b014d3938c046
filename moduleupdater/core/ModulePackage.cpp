/*
 * Loads a package file into memory, checks it against one module and hands out a view of one of
 * its image blocks. The three steps build on each other: ReadPackageFile fills the buffer,
 * CheckPackage validates it and finds the offset of the wanted block, and ReadImageBlock decodes
 * the block at that offset. Sizes taken from the file are compared with the bytes at hand before
 * they are used. The image data is not copied, so the package bytes must outlive the ImageBlock.
 */
#include "moduleupdater/core/ModulePackage.h"

#include "moduleupdater/core/LogSink.h"
#include "moduleupdater/core/PackageFormat.h"
#include "monitor/base/Checksum.h"
#include "platform/win32/ByteReader.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace moduleupdater {

std::string PackageFileNamePattern(std::uint16_t vendorId, std::uint16_t moduleId)
{
    return Formatted(kPackageNamePattern, vendorId, moduleId);
}

// The old bytes are dropped first, so a failure leaves an empty buffer, though Path already names
// the new file.
int ReadPackageFile(const std::string& path, PackageBuffer& package)
{
    package.Bytes.clear();
    package.Path = path;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return -100;
    std::vector<std::uint8_t> bytes(kPackageBufferBytes);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto count = static_cast<std::size_t>(file.gcount());
    // Reaching the end of a file shorter than the buffer sets eofbit and failbit but not badbit,
    // so only a real read error ends here.
    if (file.bad())
        return -100;
    // A full buffer cannot tell a file of exactly 10 MiB from a longer one, so both are refused.
    if (count >= kPackageBufferBytes)
        return -200;
    bytes.resize(count);
    package.Bytes = std::move(bytes);
    return 0;
}

// The outputs count only after a return of 0: needsLogin and blockOffset may already be written
// when a later check refuses, and errorText is not cleared on success.
int CheckPackage(std::span<const std::uint8_t> package, std::uint16_t vendorId, std::uint16_t moduleId,
    std::uint16_t revision, std::string& errorText, std::size_t& blockOffset, unsigned wantedBlock, bool& needsLogin)
{
    auto refuse = [&](const char* text) {
        errorText = text;
        return -1;
    };
    // 1. The length the checksum covers: within 10 MiB and within the bytes read.
    const auto length = win32::readU32le(package, kPkgLength);
    if (!length || *length > kPackageBufferBytes || *length > package.size())
        return refuse(kErrFileLength);
    // Bytes behind the stated length are ignored from here on; first() needs the length check
    // above.
    const auto covered = package.first(*length);
    // 2. The checksum: the byte sum from offset 4 (the length field) to the end of the covered bytes.
    const auto summed = covered.subspan(std::min(kPkgLength, covered.size()));
    const auto sum = static_cast<std::uint32_t>(monitor::ByteSum(summed.data(), summed.size()));
    if (win32::readU32le(covered, kPkgChecksum) != sum)
        return refuse(kErrFileChecksum);
    // 3.-5. Header size, format version and magic text; the header must lie inside the covered bytes.
    if (covered.size() < kPkgHeaderBytes || win32::readU32le(covered, kPkgHeaderSize) != kPkgHeaderBytes)
        return refuse(kErrFileFormat);
    if (win32::readU32le(covered, kPkgFormatVersion) != kPkgFormat)
        return refuse(kErrFileFormat);
    if (win32::readFixedText(covered, kPkgMagic, kPkgMagicBytes) != kPkgMagicText)
        return refuse(kErrFileFormat);
    // 6. The login flag.
    needsLogin = (*win32::readU8(covered, kPkgFlags) & kPkgFlagNeedsLogin) != 0;
    // 7.-9. The module the package is for.
    if (win32::readU16le(covered, kPkgVendorId) != vendorId)
        return refuse(kErrVendorId);
    if (win32::readU16le(covered, kPkgModuleId) != moduleId)
        return refuse(kErrModuleId);
    // One match anywhere in the revision table is enough.
    bool revisionFound = false;
    for (std::size_t r = 0; r < kPkgRevisionCount; ++r)
        revisionFound = revisionFound || win32::readU16le(covered, kPkgRevisions + 2 * r) == revision;
    if (!revisionFound)
        return refuse(kErrRevision);
    // 10. Walk the blocks; every block head and its data must lie inside the covered bytes.
    const unsigned blocks = *win32::readU8(covered, kPkgBlockCount);
    std::size_t offset = kPkgHeaderBytes;
    bool found = false;
    for (unsigned b = 0; b < blocks; ++b) {
        // The subtraction cannot wrap: offset starts at the header size checked above and grows
        // only by amounts proven to fit.
        if (covered.size() - offset < kBlkHeadBytes)
            return refuse(kErrFileFormat);
        const auto block = covered.subspan(offset);
        if (win32::readU32le(block, kBlkHeadSize) != kBlkHeadBytes
            || win32::readU32le(block, kBlkFormat) != kBlkFormatVersion)
            return refuse(kErrFileFormat);
        const std::uint32_t dataLength = *win32::readU32le(block, kBlkDataLength);
        // Subtracting the head from the remaining size, rather than adding it to dataLength, keeps
        // a huge length from overflowing the comparison.
        if (dataLength > block.size() - kBlkHeadBytes)
            return refuse(kErrFileFormat);
        // The walk goes on after the wanted block, so a malformed block further back still refuses
        // the package.
        if (b == wantedBlock) {
            blockOffset = offset;
            found = true;
        }
        offset += kBlkHeadBytes + dataLength;
    }
    // 11. The wanted block exists.
    if (!found)
        return refuse(kErrFileFormat);
    return 0;
}

// Checks the bounds again but neither head size nor format, which CheckPackage has judged; on
// false, block is unchanged.
bool ReadImageBlock(std::span<const std::uint8_t> package, std::size_t offset, ImageBlock& block)
{
    if (offset > package.size() || package.size() - offset < kBlkHeadBytes)
        return false;
    const auto head = package.subspan(offset);
    const std::uint32_t dataLength = *win32::readU32le(head, kBlkDataLength);
    if (dataLength > head.size() - kBlkHeadBytes)
        return false;
    block.Version = *win32::readU32le(head, kBlkVersion);
    block.FlashType = *win32::readU32le(head, kBlkFlashType);
    for (std::size_t e = 0; e < kBlkControlEntries; ++e) {
        // Each entry takes three bytes, so entry 4 starts 12 bytes into the table.
        const std::size_t at = kBlkControlTable + 3 * e;
        block.Control[e] = {head[at], head[at + 1], head[at + 2]};
    }
    block.Data = head.subspan(kBlkHeadBytes, dataLength);
    return true;
}

} // namespace moduleupdater
