#pragma once
// One head station taking part in a remote action, and the result list the caller keeps.
#include <cstdint>
#include <string>
#include <vector>

namespace monitor {

struct ActionResponseItem {
    std::uint32_t deviceIndex = 0;
    std::string deviceName;
    std::string serialNumber;
    std::string url;         // "%s (port %u)"
    std::uint32_t result = 0; // 0 until a result arrived (PollingProtocol.h)
};

using ActionResponseList = std::vector<ActionResponseItem>;

} // namespace monitor
