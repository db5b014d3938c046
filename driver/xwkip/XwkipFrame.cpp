/*
 * Turns a command, flags and payload into the bytes of one frame, and checks such bytes back into
 * a record. Both directions compute the checksum over the bytes as sent, so encoding packs first
 * and sums last, while decoding verifies the sum before it unpacks. No state is kept between
 * calls.
 */
#include "driver/xwkip/XwkipFrame.h"

#include "driver/xwkip/Rle.h"
#include "platform/win32/ByteReader.h"

#include <algorithm>

namespace xwkip {

std::uint16_t XwkipChecksum(std::span<const std::uint8_t> bytes)
{
    std::uint16_t sum = 0;
    for (std::size_t position = 0; position < bytes.size(); ++position)
        sum = static_cast<std::uint16_t>(sum + bytes[position] + position);
    return sum;
}

int EncodeFrame(std::uint16_t command, std::uint16_t flags, std::span<const std::uint8_t> payload,
    std::vector<std::uint8_t>& frame)
{
    if (payload.size() > kMaxPayload)
        return -2;
    flags = static_cast<std::uint16_t>(flags & ~kFlagPacked);
    // Sized for the largest frame first so that the payload can be packed in place; the later
    // resize only shrinks it.
    frame.assign(kMaxFrameLength, 0);
    std::span<std::uint8_t> area(frame.data() + kHeaderSize, kMaxPayload);

    std::size_t sent = payload.size();
    bool packed = false;
    // The empty check matters: RleEstimate returns -1 for no data, which would pass as below the
    // limit.
    if (!payload.empty() && RleEstimate(payload) < kPackEstimateLimit) {
        const int packedLength = RlePack(payload, area);
        if (packedLength > 0) {
            sent = static_cast<std::size_t>(packedLength);
            packed = true;
            flags = static_cast<std::uint16_t>(flags | kFlagPacked);
        }
    }
    if (!packed)
        std::copy(payload.begin(), payload.end(), area.begin());

    const std::size_t length = sent + kFrameOverhead;
    frame.resize(length);
    win32::writeU16le(frame, 0, static_cast<std::uint16_t>(length));
    win32::writeU16le(frame, 2, command);
    win32::writeU16le(frame, 4, flags);
    // The sum covers the flags, so they must be final by now. For command 1, flags 0 and no
    // payload the bytes add 1 and the positions 0 + 1 + 2 + 3 add 6, giving 7.
    const std::uint16_t checksum = XwkipChecksum(std::span<const std::uint8_t>(frame).subspan(2, sent + 4));
    win32::writeU16le(frame, kHeaderSize + sent, checksum);
    return static_cast<int>(sent);
}

std::string_view describe(FrameStatus status)
{
    switch (status) {
    case FrameStatus::Ok: return "ok";
    case FrameStatus::BadLength: return "frame length out of range or not matching its length field";
    case FrameStatus::BadChecksum: return "checksum mismatch";
    case FrameStatus::BadPacking: return "packed payload cannot be unpacked";
    }
    return "unknown";
}

FrameStatus DecodeFrame(std::span<const std::uint8_t> frame, ReceivedFrame& out)
{
    out.length = win32::readU16le(frame, 0).value_or(0);
    out.command = win32::readU16le(frame, 2).value_or(0);
    out.flags = win32::readU16le(frame, 4).value_or(0);
    // Stays 0 unless decoding succeeds, so data() is empty on failure even though a failed
    // unpacking may have written into payload.
    out.payloadLength = 0;
    if (frame.size() < kMinFrameLength || frame.size() > kMaxFrameLength || out.length != frame.size())
        return FrameStatus::BadLength;

    const std::size_t sent = frame.size() - kFrameOverhead;
    const auto stored = win32::readU16le(frame, kHeaderSize + sent);
    if (!stored || *stored != XwkipChecksum(frame.subspan(2, sent + 4)))
        return FrameStatus::BadChecksum;

    const auto onWire = frame.subspan(kHeaderSize, sent);
    if ((out.flags & kFlagPacked) != 0) {
        // A frame flagged as packed but without payload fails here, since even the escape byte is
        // absent.
        const int unpacked = RleUnpack(onWire, out.payload);
        if (unpacked < 0)
            return FrameStatus::BadPacking;
        out.payloadLength = static_cast<std::uint32_t>(unpacked);
    } else {
        std::copy(onWire.begin(), onWire.end(), out.payload.begin());
        out.payloadLength = static_cast<std::uint32_t>(sent);
    }
    return FrameStatus::Ok;
}

} // namespace xwkip
