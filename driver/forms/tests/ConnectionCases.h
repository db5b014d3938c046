#pragma once
// What the main form shows for each TCP state of the head-station link: the status text, the address
// and port, and the colour of its light.
#include "driver/forms/FormTexts.h"

#include <cstdint>

namespace quandrix::test {

struct ConnectionCase {
    int state;
    const char* status;
    const char* address;
    const char* port;
    std::uint32_t colour;
};

// Against a link to 192.168.1.17:5002.
inline constexpr ConnectionCase kConnectionCases[] = {
    {0, "Not connected", "(not connected)", "(not connected)", forms::colour::Red},
    {1, "Connecting...", "192.168.1.17", "5002", forms::colour::Yellow},
    {2, "Connecting...", "192.168.1.17", "5002", forms::colour::Yellow},
    {3, "Connected", "192.168.1.17", "5002", forms::colour::Lime},
    {4, "Not connected", "(not connected)", "(not connected)", forms::colour::Red},
    {-1, "Not connected", "(not connected)", "(not connected)", forms::colour::Red},
};

} // namespace quandrix::test
