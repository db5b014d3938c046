/*
 * Turns raw PA bytes into integers, display texts and a block directory. Value decoding works on
 * the caller's span alone, while ParseDirectory first joins cached objects into one byte string
 * and then follows the entry numbers in it. PaValueText reports how many bytes it used and builds
 * combined texts from the float and status helpers.
 */
#include "driver/core/PaDecoding.h"

#include "driver/core/Dpv1DataCache.h"
#include "driver/xwkip/ByteOrder.h"

#include <bit>
#include <cstdio>

namespace quandrix {

namespace {

using xwkip::readU16be;
using xwkip::readU16le;
using xwkip::readU32be;
using xwkip::readU32le;
using xwkip::readU8;

constexpr unsigned DirectorySlot = 1;
constexpr unsigned LastDirectoryIndex = 12;
// Room for the three leading entries, one per block kind, of EntryBytes each.
constexpr std::size_t DirectoryMinBytes = 12;
constexpr std::size_t EntryBytes = 4;

// Row is the quality, column the substatus. Columns left out of a row are null like the explicit
// nullptr ones, and StatusByteText prints their number instead.
const char* const SubstatusTexts[4][16] = {
    {"Non-Specific", "Config error", "Not connected", "Device failure", "Sensor failure",
     "No comm. last usable value", "No comm. no usable value", "Out of service"},
    {"Non-Specific", "Last usable value", "Substitute set", "Initial value", "Sensor conversion not accurate",
     "Engineering unit violation", "Sub normal", "Configuration error", "Simulated value", "Sensor calibration"},
    {"Ok", "Update event", "Active advisory alarm", "Active critical alarm", "Unack. update event",
     "Unack. advisory alarm", "Unack. critical alarm", nullptr, "Initial fail safe", "Maintenance required"},
    {"Ok", "Init. acknowledged", "Init. request", "Not invited", nullptr, "Do not select", "Local override", nullptr,
     "Initial fail safe"},
};
const char* const QualityTexts[4] = {"Bad/", "Uncertain/", "Good(NC)/", "Good(C)/"};
const char* const LimitTexts[4] = {"/Ok", "/Low limited", "/High limited", "/Constant"};

// The caller must have checked for 4 bytes, since the read result is dereferenced unchecked.
// Prints six decimals: 3F C0 00 00 gives "1.500000". The largest float needs 47 characters, so the
// buffer is wide enough.
std::string FloatText(std::span<const std::uint8_t> bytes)
{
    const float value = std::bit_cast<float>(*readU32be(bytes, 0));
    char text[64];
    std::snprintf(text, sizeof text, "%0f", static_cast<double>(value));
    return text;
}

} // namespace

std::int64_t DecodeInteger(std::span<const std::uint8_t> bytes, std::uint32_t type)
{
    switch (type) {
    case patype::Integer8:
        // The cast to the signed type of the same width comes before widening, so the sign
        // survives: FF gives -1 here but 255 as Unsigned8. Likewise FF FE is -2 as Integer16 and
        // -257 as Integer16Le.
        return static_cast<std::int8_t>(readU8(bytes, 0).value_or(0));
    case patype::Integer16:
        return static_cast<std::int16_t>(readU16be(bytes, 0).value_or(0));
    case patype::Integer32:
        return static_cast<std::int32_t>(readU32be(bytes, 0).value_or(0));
    case patype::Unsigned8:
        return readU8(bytes, 0).value_or(0);
    case patype::Unsigned16:
        return readU16be(bytes, 0).value_or(0);
    case patype::Unsigned32:
        return readU32be(bytes, 0).value_or(0);
    case patype::Integer16Le:
        return static_cast<std::int16_t>(readU16le(bytes, 0).value_or(0));
    case patype::Integer32Le:
        return static_cast<std::int32_t>(readU32le(bytes, 0).value_or(0));
    case patype::Unsigned16Le:
        return readU16le(bytes, 0).value_or(0);
    case patype::Unsigned32Le:
        return readU32le(bytes, 0).value_or(0);
    default:
        return 0;
    }
}

std::string StatusByteText(std::uint8_t status)
{
    // Bits 7-6, 5-2 and 1-0. 0x4B splits into 1, 2 and 3: "Uncertain/Substitute set/Constant".
    // 0x9C splits into 2, 7 and 0, and as substatus 7 has no name there it becomes
    // "Good(NC)/7/Ok".
    const unsigned quality = status >> 6, substatus = (status >> 2) & 0x0F, limits = status & 0x03;
    std::string text = QualityTexts[quality];
    const char* name = SubstatusTexts[quality][substatus];
    text += name != nullptr ? name : std::to_string(substatus);
    return text + LimitTexts[limits];
}

int PaValueText(std::span<const std::uint8_t> bytes, std::uint32_t type, std::string& text)
{
    text.clear();
    const auto need = [&](std::size_t count) { return bytes.size() >= count; };
    switch (type) {
    case patype::Unsigned8:
    case patype::DiscreteStatusValue:
        if (!need(1))
            return -1;
        text = std::to_string(bytes[0]);
        return 1;
    case patype::Float:
    case patype::FloatStatusValue:
        if (!need(4))
            return -1;
        text = FloatText(bytes);
        return 4;
    // The span must start at the status byte itself, not at the value before it.
    case patype::FloatStatusStatus:
    case patype::DiscreteStatusStatus:
        if (!need(1))
            return -1;
        text = StatusByteText(bytes[0]);
        return 1;
    case patype::FloatStatus:
        if (!need(5))
            return -1;
        // 3F C0 00 00 80 gives "1.500000,Good(NC)/Ok/Ok".
        text = FloatText(bytes) + "," + StatusByteText(bytes[4]);
        return 5;
    case patype::DiscreteStatus:
        if (!need(2))
            return -1;
        text = std::to_string(bytes[0]) + "," + StatusByteText(bytes[1]);
        return 2;
    default:
        return 0;
    }
}

int ParseDirectory(const Dpv1DataCache& cache, unsigned station, PaDirectory& directory)
{
    // Drops the blocks of an earlier parse. A failure further down can still leave the blocks read
    // so far, so the result counts only when 0 is returned.
    directory = {};
    if (station >= Dpv1DataCache::Stations)
        return -1;
    std::vector<std::uint8_t> bytes;
    // Objects are joined before parsing, so an entry may straddle two of them. Reading stops at
    // the first gap because entry numbers are offsets into the joined bytes, and skipping an
    // object would shift them.
    for (unsigned index = 1; index <= LastDirectoryIndex; ++index) {
        const auto object = cache.CacheLookup(station, DirectorySlot, index);
        if (!object)
            break;
        bytes.insert(bytes.end(), object->begin(), object->end());
    }
    if (bytes.size() < DirectoryMinBytes)
        return -1;
    for (int kind = 0; kind < PaDirectory::Kinds; ++kind) {
        // First entry number and count, u16 each; only their low bytes count.
        const unsigned first = bytes[static_cast<std::size_t>(kind) * EntryBytes + 1];
        // Header 00 04 00 02 means first 4, count 2: entries 4 and 5, at offsets 12 and 16, right
        // behind the three headers. With count 0 the loop below does not run, so a first number of
        // 0 is then accepted.
        const unsigned count = bytes[static_cast<std::size_t>(kind) * EntryBytes + 3];
        if (count > PaDirectory::MaxBlocks)
            return -1;
        for (unsigned n = first; n < first + count; ++n) {
            // Entries are numbered from 1; one beyond the directory bytes is refused.
            if (n == 0 || (n - 1) * EntryBytes + EntryBytes > bytes.size())
                return -1;
            const std::size_t at = (n - 1) * EntryBytes;
            // The range check above guarantees four bytes from `at`, which the unchecked
            // dereference relies on.
            directory.blocks[kind].push_back({bytes[at], bytes[at + 1], *readU16be(bytes, at + 2)});
        }
    }
    return 0;
}

} // namespace quandrix
