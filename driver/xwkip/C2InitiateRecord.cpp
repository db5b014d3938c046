/*
 * Checks and serialises the connection request; encoding does not validate, so the caller has to
 * ask valid() first.
 */
#include "driver/xwkip/C2InitiateRecord.h"

#include "platform/win32/ByteReader.h"

#include <algorithm>

namespace xwkip {

namespace {

bool addressValid(std::uint8_t type, std::uint8_t length)
{
    return length > 1 && (type == 0 || length >= 8);
}

} // namespace

bool C2InitiateRecord::valid() const
{
    return sendTimeout != 0 && addressValid(sourceType, sourceLength) && addressValid(destinationType, destinationLength);
}

std::array<std::uint8_t, C2InitiateRecord::kSize> C2InitiateRecord::encode() const
{
    // The zero fill supplies byte 0 and the gap from 14 to 21, which no line below writes.
    std::array<std::uint8_t, kSize> bytes {};
    win32::writeU32le(bytes, 1, userReference);
    bytes[5] = stationAddress;
    win32::writeU32le(bytes, 6, sendTimeout);
    win32::writeU32le(bytes, 10, secondField);
    bytes[22] = sourceType;
    bytes[23] = sourceLength;
    // All 248 bytes are copied whatever sourceLength says, ending exactly where the destination
    // type begins (24 + 248 = 272).
    std::copy(source.begin(), source.end(), bytes.begin() + 24);
    bytes[272] = destinationType;
    bytes[273] = destinationLength;
    std::copy(destination.begin(), destination.end(), bytes.begin() + 274);
    return bytes;
}

} // namespace xwkip
