/*
 * Packs and unpacks through the driver's codec and adds the reason when a call fails. RlePack and
 * RleUnpack check their pointers and length first, then try the driver's call and return any
 * result of 0 or more at once. After a failure they walk the packed form, one byte for a literal
 * and three for a triple, to find where the room or the data ran out. No state is kept between
 * calls.
 */
#include "monitor/remoteupdate/Rle.h"

#include "driver/xwkip/Rle.h"

#include <span>
#include <vector>

namespace monitor {

std::uint8_t RleChooseEscape(const std::uint8_t* data, std::size_t length)
{
    return xwkip::RleChooseEscape(std::span(data, data ? length : 0));
}

int RleEstimate(const std::uint8_t* data, std::size_t length)
{
    return xwkip::RleEstimate(std::span(data, data ? length : 0));
}

int RlePack(const std::uint8_t* data, std::size_t length, std::uint8_t* out, std::size_t room)
{
    if (!data || length == 0)
        return -1;
    if (!out)
        return -2;
    const std::span<const std::uint8_t> input(data, length);
    const int packed = xwkip::RlePack(input, std::span(out, room));
    if (packed >= 0)
        return packed;
    if (room == 0)
        return -3;
    // Pack where it fits for sure (every byte a triple at worst) and find the first byte of the
    // packed form that lies beyond the room.
    std::vector<std::uint8_t> whole(3 * length + 1);
    const int wholeLength = xwkip::RlePack(input, whole);
    const std::uint8_t escape = whole[0];
    for (std::size_t at = 1; wholeLength > 0 && at < static_cast<std::size_t>(wholeLength);) {
        if (whole[at] != escape) {
            if (at >= room)
                return -7;
            ++at;
            continue;
        }
        // With the escape byte at 0, a literal at 1 and a triple at 2, room 2 gives -4, room 3
        // gives -5 and room 4 gives -6.
        if (at >= room)
            return -4;
        if (at + 1 >= room)
            return -5;
        if (at + 2 >= room)
            return -6;
        at += 3;
    }
    return -7;
}

int RleUnpack(const std::uint8_t* data, std::size_t length, std::uint8_t* out, std::size_t room)
{
    if (!data || length == 0)
        return -1;
    if (!out)
        return -2;
    const std::span<const std::uint8_t> input(data, length);
    const int unpacked = xwkip::RleUnpack(input, std::span(out, room));
    if (unpacked >= 0)
        return unpacked;
    // Walk the packed form to tell why.
    const std::uint8_t escape = data[0];
    std::size_t produced = 0;
    for (std::size_t at = 1; at < length;) {
        if (data[at] != escape) {
            if (++produced > room)
                return -4;
            ++at;
            continue;
        }
        if (at + 2 >= length)
            return -5;
        // The second byte of a triple is its count: with room 4 and 3 bytes produced, a count of 2
        // makes 5 and gives -3.
        produced += data[at + 1];
        if (produced > room)
            return -3;
        at += 3;
    }
    return -5;
}

} // namespace monitor
