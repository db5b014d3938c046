/*
 * Packs and unpacks runs of equal bytes in frame payloads. The packer and the size estimate share
 * the same run finder, triple rule and escape choice, so the estimate counts exactly the bytes the
 * packer writes. The chosen escape travels as the first packed byte, which is all the unpacker
 * needs to tell triples from literals. Nothing is kept between calls.
 */
#include "driver/xwkip/Rle.h"

#include "driver/xwkip/XwkipFormat.h"

#include <array>
#include <cstddef>

namespace xwkip {

namespace {

// Length of the run of equal bytes that starts at position, at most kMaxRun.
std::size_t runLength(std::span<const std::uint8_t> data, std::size_t position)
{
    std::size_t length = 1;
    // The cap keeps the length within the single count byte: 300 equal bytes give a run of 255 and
    // then one of 45.
    while (position + length < data.size() && length < kMaxRun && data[position + length] == data[position])
        ++length;
    return length;
}

// A triple costs three bytes, so it saves nothing before a run of 4. The escape value needs one
// even for a single byte, because RleUnpack would read a literal escape as the start of a triple.
bool writesTriple(std::size_t run, std::uint8_t value, std::uint8_t escape)
{
    return run > 3 || value == escape;
}

} // namespace

std::uint8_t RleChooseEscape(std::span<const std::uint8_t> data)
{
    std::array<unsigned, 256> counts {};
    for (std::uint8_t byte : data)
        if (counts[byte] < 255)
            ++counts[byte];
    std::uint8_t escape = kPreferredEscape;
    unsigned least = counts[kPreferredEscape];
    for (unsigned value = 1; value <= 255; ++value) {
        if (counts[value] < least) {
            least = counts[value];
            escape = static_cast<std::uint8_t>(value);
        }
    }
    return escape;
}

// Ten bytes of value 5 cost 1 for the escape and 3 for the triple, so 4 * 100 / 10 gives 40; a
// single such byte gives 200.
int RleEstimate(std::span<const std::uint8_t> data)
{
    if (data.empty())
        return -1;
    const std::uint8_t escape = RleChooseEscape(data);
    std::size_t total = 1;
    for (std::size_t position = 0; position < data.size();) {
        const std::size_t run = runLength(data, position);
        total += writesTriple(run, data[position], escape) ? 3 : run;
        position += run;
    }
    return static_cast<int>(total * 100 / data.size());
}

int RlePack(std::span<const std::uint8_t> data, std::span<std::uint8_t> out)
{
    if (data.empty() || out.empty())
        return -1;
    const std::uint8_t escape = RleChooseEscape(data);
    std::size_t written = 0;
    out[written++] = escape;
    for (std::size_t position = 0; position < data.size();) {
        const std::uint8_t value = data[position];
        const std::size_t run = runLength(data, position);
        if (writesTriple(run, value, escape)) {
            if (out.size() - written < 3)
                return -1;
            out[written++] = escape;
            out[written++] = static_cast<std::uint8_t>(run);
            out[written++] = value;
        } else {
            if (out.size() - written < run)
                return -1;
            for (std::size_t i = 0; i < run; ++i)
                out[written++] = value;
        }
        position += run;
    }
    return static_cast<int>(written);
}

int RleUnpack(std::span<const std::uint8_t> data, std::span<std::uint8_t> out)
{
    if (data.empty())
        return -1;
    const std::uint8_t escape = data[0];
    std::size_t written = 0;
    for (std::size_t position = 1; position < data.size();) {
        if (data[position] != escape) {
            if (written >= out.size())
                return -1;
            out[written++] = data[position++];
            continue;
        }
        // A triple cut short by the end of the payload is a broken frame, not a shorter run.
        if (data.size() - position < 3)
            return -1;
        // A count of 0 is accepted and writes nothing.
        const std::size_t count = data[position + 1];
        const std::uint8_t value = data[position + 2];
        // written never exceeds out.size(), so the subtraction cannot wrap.
        if (out.size() - written < count)
            return -1;
        for (std::size_t i = 0; i < count; ++i)
            out[written++] = value;
        position += 3;
    }
    return static_cast<int>(written);
}

} // namespace xwkip
