#pragma once
// What the main form shows of the head-station connection, and what the master status form does with
// the next status text. Plain functions, so the texts and colours are tested without a display.
#include <cstdint>
#include <optional>
#include <string>

namespace quandrix {

class HeadStationLink;

struct ConnectionStatus {
    std::string status;
    std::string address;
    std::string port;
    std::uint32_t colour = 0; // 0xRRGGBB of the round indicator
};

// From the TCP state of the head-station client: 1 or 2 connecting (yellow), 3 connected (lime), any
// other state or no client not connected (red, no address or port).
ConnectionStatus DescribeConnection(const HeadStationLink* link);

// The master status form's step: takes one status text from the head-station client. Nothing to do
// (no value) when a client exists and no text waited; otherwise the text to show, where an empty
// text hides the form (also without a client).
std::optional<std::string> NextMasterStatus(HeadStationLink* link);

} // namespace quandrix
