/*
 * Packs a request into one frame and checks a reply against what the caller expects, as functions
 * on plain bytes that share no state.
 */
#include "moduleupdater/core/DivuzezaFrame.h"

#include "moduleupdater/core/DivuzezaProtocol.h"
#include "platform/win32/ByteReader.h"

namespace moduleupdater {

std::vector<std::uint8_t> BuildFrame(std::uint8_t command, std::uint8_t counter, std::span<const std::uint8_t> payload)
{
    std::vector<std::uint8_t> frame;
    frame.reserve(payload.size() + kFrameOverhead);
    frame.push_back(command);
    frame.push_back(counter);
    // The field has 16 bits, so a payload must stay below 65536 bytes for its length to be sent in
    // full.
    win32::appendU16le(frame, static_cast<std::uint16_t>(payload.size()));
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(kEndDelimiter);
    return frame;
}

ReplyCheck CheckReply(std::span<const std::uint8_t> received, std::size_t expectedPayload, std::uint8_t expectedCommand)
{
    if (win32::readU8(received, 0) != expectedCommand)
        return ReplyCheck::InvalidCommand;
    if (received.size() != expectedPayload + kFrameOverhead)
        return ReplyCheck::Length;
    // The length is known to be exact here, so this is the last byte: with a payload of 2, index 6
    // of 7.
    if (win32::readU8(received, kFrameHeadBytes + expectedPayload) != kEndDelimiter)
        return ReplyCheck::EndDelimiter;
    return ReplyCheck::Ok;
}

const char* ReplyCheckText(ReplyCheck check)
{
    switch (check) {
    case ReplyCheck::Ok:
        return "OK";
    case ReplyCheck::InvalidCommand:
        return "Error=INVALID_CMD";
    case ReplyCheck::Length:
        return "Error=LENGTH";
    case ReplyCheck::EndDelimiter:
        return "Error=END_DELIMITER";
    }
    return "";
}

void DecodeHeadVersion(std::uint8_t byte0, std::uint8_t byte1, std::uint8_t& major, std::uint16_t& minor)
{
    // Bytes 0x12 and 0x34 give major 1 and minor 0x234, which is 564.
    major = static_cast<std::uint8_t>(byte0 >> 4);
    minor = static_cast<std::uint16_t>(((byte0 & 0x0F) << 8) | byte1);
}

} // namespace moduleupdater
