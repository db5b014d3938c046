/*
 * Turns a device description into the records a DP-V1 master reads to find its blocks. The
 * directory is built first as one run of bytes, then cut into objects, and only then can the
 * header be written, since it carries the number of objects. The block objects and the physical
 * block's parameters follow, placed by adding a relative index to the block's start. Numbers of
 * two bytes go out high byte first.
 */
#include "tools/headstation-sim/SimPaDevice.h"

#include <algorithm>
#include <vector>

namespace headstation {

namespace {

constexpr std::size_t kBlockObjectBytes = 20;
constexpr std::uint8_t kDirectorySlot = 1;
constexpr std::uint8_t kCompositeEntries = 3;
// Block object codes of the block object record.
constexpr std::uint8_t kPhysicalBlock = 1;
// Function is 2 and transducer 3, although the directory lists the transducer block before the
// function block.
constexpr std::uint8_t kFunctionBlock = 2;
constexpr std::uint8_t kTransducerBlock = 3;

void putBe16(std::vector<std::uint8_t>& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// Longer text is cut and shorter text is filled up, so the record has the same size either way:
// "PT-101" as a tag gets 26 blanks.
std::vector<std::uint8_t> visibleString(const std::string& text, std::size_t length)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(length, text.size())));
    bytes.resize(length, ' ');
    return bytes;
}

std::vector<std::uint8_t> blockObject(std::uint8_t kind, const SimPaBlock& block, const SimPaDevice& device)
{
    // Position gives each field its meaning, so the order of the pushes is fixed. These eight
    // bytes are followed by 2 + 2 + 2 + 1 + 2 + 2 + 1, which makes 20.
    std::vector<std::uint8_t> bytes {0, kind, block.parentClass, 0, 0, 0, 0, 0};
    putBe16(bytes, 1);                      // DD revision
    putBe16(bytes, device.profile);         // byte 10
    putBe16(bytes, device.profileRevision); // byte 12
    bytes.push_back(0);                     // execution time
    putBe16(bytes, block.parameters);
    putBe16(bytes, 0);                      // VIEW_1
    bytes.push_back(0);
    bytes.resize(kBlockObjectBytes, 0);
    return bytes;
}

// The record at the block's start index plus `relative`, in the next slot past index 254.
std::pair<std::uint8_t, std::uint8_t> where(const SimPaBlock& block, unsigned relative)
{
    unsigned slot = block.slot, index = block.index + relative;
    // Index 254 is the last one in a slot. A block starting at 250 has its relative index 8 at
    // 258, which becomes index 3 of the next slot.
    if (index > 254) {
        index -= 255;
        ++slot;
    }
    return {static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(index)};
}

} // namespace

SimSlave makePaSlave(const SimPaDevice& device)
{
    SimSlave slave;
    slave.identNumber = device.identNumber;
    auto& records = slave.records;

    std::vector<std::uint8_t> directory;
    // Composite list: entries 4, 5 and 6 are the three blocks, one of each kind.
    for (std::uint8_t kind = 0; kind < kCompositeEntries; ++kind) {
        // Entry numbers count from 1 across the whole directory. The composite list takes 1 to 3,
        // so the blocks begin at 4, with one block of each kind.
        putBe16(directory, static_cast<std::uint16_t>(kCompositeEntries + 1 + kind));
        putBe16(directory, 1);
    }
    // This order has to match the composite list: physical is entry 4, transducer 5 and function
    // 6.
    for (const SimPaBlock* block : {&device.physical, &device.transducer, &device.function}) {
        directory.push_back(block->slot);
        directory.push_back(block->index);
        putBe16(directory, block->parameters);
    }
    // A size of 0 would keep the loop below from advancing.
    const std::size_t piece = std::max<std::size_t>(1, device.directoryObjectBytes);
    std::uint8_t objects = 0;
    // The directory is 24 bytes, six entries of four. Pieces of 12 give two objects, while pieces
    // of 10 give three, of 10, 10 and 4 bytes, with entries split across objects.
    for (std::size_t at = 0; at < directory.size(); at += piece) {
        const auto end = directory.begin() + static_cast<std::ptrdiff_t>(std::min(directory.size(), at + piece));
        // The increment comes first because index 0 is kept for the header.
        records[{kDirectorySlot, static_cast<std::uint8_t>(++objects)}] = {
            std::vector<std::uint8_t>(directory.begin() + static_cast<std::ptrdiff_t>(at), end), false};
    }
    std::vector<std::uint8_t> header;
    for (const std::uint16_t field : {std::uint16_t {0}, std::uint16_t {1}, std::uint16_t {objects},
                                      std::uint16_t {6}, std::uint16_t {1}, std::uint16_t {kCompositeEntries}})
        putBe16(header, field);
    records[{kDirectorySlot, 0}] = {header, false};

    records[where(device.physical, 0)] = {blockObject(kPhysicalBlock, device.physical, device), false};
    records[where(device.transducer, 0)] = {blockObject(kTransducerBlock, device.transducer, device), false};
    records[where(device.function, 0)] = {blockObject(kFunctionBlock, device.function, device), false};
    std::vector<std::uint8_t> manufacturer;
    putBe16(manufacturer, device.manufacturerId);
    // The tag is the one record here whose flag is true.
    records[where(device.physical, 2)] = {visibleString(device.tag, 32), true};
    records[where(device.physical, 8)] = {visibleString(device.softwareRevision, 16), false};
    records[where(device.physical, 9)] = {visibleString(device.hardwareRevision, 16), false};
    records[where(device.physical, 10)] = {manufacturer, false};
    records[where(device.physical, 11)] = {visibleString(device.deviceId, 16), false};
    records[where(device.physical, 12)] = {visibleString(device.serialNumber, 16), false};
    return slave;
}

} // namespace headstation
