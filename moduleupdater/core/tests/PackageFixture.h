/*
 * Builds a package in memory from plain structs whose defaults describe one block with no data.
 * BuildPackage fills a 229-byte header, appends a 1108-byte head and the data for each block, then
 * writes the length and lastly the checksum. A test sets one field to a wrong value to get a
 * package that is broken there but still has a matching checksum.
 */
#pragma once
// Writes module packages for the tests: a header for one module and image blocks, with the checksum
// fixed unless a test breaks it on purpose.
#include "moduleupdater/core/ModulePackage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moduleupdater::testing {

struct BlockSpec {
    std::uint32_t headSize = 1108;
    std::uint32_t format = 1;
    std::uint32_t version = 0x02050700; // V2.5.7
    std::uint32_t flashType = 1;
    std::array<ControlEntry, 5> control {};
    std::vector<std::uint8_t> data;
    std::optional<std::uint32_t> dataLength; // written instead of data.size()
};

struct PackageLayout {
    // Changes the written field only; the header built is 229 bytes whatever stands here.
    std::uint32_t headerSize = 229;
    std::uint32_t format = 1;
    std::string magic = "ZD_UPD_PKG";
    std::uint8_t flags = 0;
    std::uint16_t vendorId = 0x1234;
    std::uint16_t moduleId = 0x0042;
    std::vector<std::uint16_t> revisions {0x0101, 0x0102};
    std::vector<BlockSpec> blocks {BlockSpec {}};
    std::optional<std::uint8_t> blockCount;
    std::optional<std::uint32_t> length; // written instead of the real length
};

// Lowest byte first: 0x1234 with size 2 becomes 34 12. The vector must already reach offset +
// size, as nothing is grown here.
inline void putLe(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void FixChecksum(std::vector<std::uint8_t>& package)
{
    // The length comes from the package itself, so a caller that edits bytes 4 to 7 and calls this
    // again gets a sum over the new range.
    const std::uint32_t length = package[4] | (package[5] << 8) | (package[6] << 16) | (static_cast<std::uint32_t>(package[7]) << 24);
    std::uint32_t sum = 0;
    // Starts behind the checksum's own four bytes. The second bound matters when a test declares a
    // length larger than the real package.
    for (std::size_t i = 4; i < length && i < package.size(); ++i)
        sum += package[i];
    putLe(package, 0, sum, 4);
}

inline std::vector<std::uint8_t> BuildPackage(const PackageLayout& layout)
{
    std::vector<std::uint8_t> bytes(229, 0);
    putLe(bytes, 8, layout.headerSize, 4);
    putLe(bytes, 12, layout.format, 4);
    for (std::size_t i = 0; i < layout.magic.size() && i < 14; ++i)
        bytes[16 + i] = static_cast<std::uint8_t>(layout.magic[i]);
    bytes[31] = layout.flags;
    putLe(bytes, 32, layout.vendorId, 2);
    putLe(bytes, 98, layout.moduleId, 2);
    // 32 entries of two bytes fill 164 to 227, right up to the block count at 228.
    for (std::size_t r = 0; r < layout.revisions.size() && r < 32; ++r)
        putLe(bytes, 164 + 2 * r, layout.revisions[r], 2);
    bytes[228] = layout.blockCount.value_or(static_cast<std::uint8_t>(layout.blocks.size()));
    for (const BlockSpec& block : layout.blocks) {
        std::vector<std::uint8_t> head(1108, 0);
        putLe(head, 0, block.headSize, 4);
        putLe(head, 4, block.format, 4);
        putLe(head, 8, block.version, 4);
        putLe(head, 76, block.flashType, 4);
        for (std::size_t e = 0; e < 5; ++e) {
            head[80 + 3 * e] = block.control[e].Index;
            head[81 + 3 * e] = block.control[e].Offset;
            head[82 + 3 * e] = block.control[e].Bit;
        }
        putLe(head, 1104, block.dataLength.value_or(static_cast<std::uint32_t>(block.data.size())), 4);
        bytes.insert(bytes.end(), head.begin(), head.end());
        bytes.insert(bytes.end(), block.data.begin(), block.data.end());
    }
    // Has to follow the last block, when the size is final, and precede the checksum, which covers
    // this field and reads its range from it.
    putLe(bytes, 4, layout.length.value_or(static_cast<std::uint32_t>(bytes.size())), 4);
    FixChecksum(bytes);
    return bytes;
}

// Image bytes that differ from page to page and from the simulated chips' old contents.
inline std::vector<std::uint8_t> ImageBytes(std::size_t size, unsigned seed = 7)
{
    std::vector<std::uint8_t> data(size);
    std::uint32_t state = seed;
    for (auto& byte : data) {
        // Unsigned arithmetic wraps, so a seed gives the same bytes on each run. The byte is taken
        // from bits 16 to 23 because the low bits of such a generator repeat quickly.
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return data;
}

} // namespace moduleupdater::testing
