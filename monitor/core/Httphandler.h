#pragma once
// The request of one data-server exchange.
#include "monitor/core/DeviceAddressRecord.h"

#include <optional>
#include <string>

namespace monitor {

// "GET /<path>?<query> HTTP/1.1", Host (without port), User-Agent, Accept, the "userpass" cookie once
// the head station's serial number is known, keep-alive, and the empty line. Nothing when the client
// name, the address, the path or the query is missing. A password too long for the cookie form
// (over kMaxCookiePassword bytes) leaves the cookie out.
std::optional<std::string> BuildHttpRequest(const DeviceAddressRecord& record, const char* path, const char* query);

// The request as it may be written to an operation log: the cookie's encoded password replaced by
// "<redacted>" (the user name stays).
std::string RedactedRequest(const std::string& request);

} // namespace monitor
