#pragma once
// One head station as the user configured it. The entry forms and the settings loader fill it; the
// device handler copies what it needs, so the texts only have to live for the call.
#include <cstdint>

namespace monitor {

struct ZanDrolixConfigStruct {
    const char* address = nullptr;  // IP address or DNS name; may be null
    std::uint16_t port = 0;         // TCP port of the data server
    const char* userName = nullptr; // for the "userpass" cookie; may be null
    const char* password = nullptr; // may be null
    bool ignoreSystemWarnings = false;
};

} // namespace monitor
