/*
 * Works out from a HID report descriptor how long the longest input, output and feature reports
 * are and whether reports carry ids. The items are walked once in order: global items change the
 * current state, and main items add their bits to the report named by the current id. The totals
 * are turned into byte lengths at the end. A truncated item, a pop without a push or too deep
 * nesting gives nullopt instead of a partial layout.
 */
#include "hid/fenstrup/ReportDescriptor.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace fenstrup {

namespace {

// Item prefixes: bits 0-1 size code, 2-3 type, 4-7 tag.
constexpr std::uint8_t kLongItem = 0xFE;
constexpr int kTypeMain = 0, kTypeGlobal = 1;
constexpr int kTagInput = 0x8, kTagOutput = 0x9, kTagFeature = 0xB;
constexpr int kTagReportSize = 0x7, kTagReportId = 0x8, kTagReportCount = 0x9, kTagPush = 0xA, kTagPop = 0xB;
constexpr std::size_t kMaxPushDepth = 32;

// Push saves this state whole and pop restores it. Id 0 collects the fields declared before any
// report id.
struct Globals {
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint32_t reportId = 0;
};

} // namespace

std::optional<ReportLayout> parseReportDescriptor(std::span<const std::uint8_t> descriptor)
{
    // Bits per report id, for input, output and feature reports.
    std::array<std::map<std::uint32_t, std::uint64_t>, 3> bits;
    Globals globals;
    std::vector<Globals> stack;
    bool numbered = false;
    std::size_t at = 0;
    while (at < descriptor.size()) {
        const std::uint8_t prefix = descriptor[at++];
        if (prefix == kLongItem) {
            // at never exceeds the size, so this subtraction cannot wrap, and no sum has to be
            // checked for overflow.
            if (descriptor.size() - at < 2)
                return std::nullopt;
            // The data size comes first, then a tag byte that is not needed here.
            const std::size_t size = descriptor[at];
            at += 2;
            if (descriptor.size() - at < size)
                return std::nullopt;
            at += size;
            continue;
        }
        // Size codes 0, 1 and 2 are byte counts as they stand, but code 3 means 4 bytes.
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (descriptor.size() - at < size)
            return std::nullopt;
        std::uint32_t value = 0;
        // Data is little-endian: the bytes 0x10 0x01 give 0x0110, which is 272.
        for (std::size_t i = 0; i < size; ++i)
            value |= static_cast<std::uint32_t>(descriptor[at + i]) << (8 * i);
        at += size;
        // Prefix 0x75, for example, splits into size 1, type 1 and tag 7: a report size with one
        // data byte.
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        if (type == kTypeMain) {
            const int kind = tag == kTagInput ? 0 : tag == kTagOutput ? 1 : tag == kTagFeature ? 2 : -1;
            // One report may be built by several main items, hence the sum: 1 field of 8 bits and
            // then 6 of 8 bits make 56.
            if (kind >= 0)
                bits[static_cast<std::size_t>(kind)][globals.reportId]
                    += static_cast<std::uint64_t>(globals.reportSize) * globals.reportCount;
        } else if (type == kTypeGlobal) {
            switch (tag) {
            case kTagReportSize: globals.reportSize = value; break;
            case kTagReportCount: globals.reportCount = value; break;
            case kTagReportId:
                globals.reportId = value;
                // Kept outside Globals so that a pop cannot undo it.
                numbered = true;
                break;
            case kTagPush:
                if (stack.size() >= kMaxPushDepth)
                    return std::nullopt;
                stack.push_back(globals);
                break;
            case kTagPop:
                if (stack.empty())
                    return std::nullopt;
                globals = stack.back();
                stack.pop_back();
                break;
            default: break;
            }
        }
    }
    // Rounds up to whole bytes and adds the id byte: 56 bits give 7 + 1 = 8, and 57 bits give 9.
    // The byte is counted even without report ids, which is why HidapiConnection::read puts a 0
    // there. No bits at all stays 0, and larger results are capped at 65535.
    auto longest = [](const std::map<std::uint32_t, std::uint64_t>& perId) -> std::uint16_t {
        std::uint64_t most = 0;
        for (const auto& [id, count] : perId)
            most = std::max(most, (count + 7) / 8);
        return most == 0 ? 0 : static_cast<std::uint16_t>(std::min<std::uint64_t>(most + 1, 0xFFFF));
    };
    ReportLayout layout;
    layout.lengths = {longest(bits[0]), longest(bits[1]), longest(bits[2])};
    layout.numberedReports = numbered;
    return layout;
}

} // namespace fenstrup
