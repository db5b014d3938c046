#pragma once
// Checks of a host as a user or a configuration file gives it, before it goes into a URL or onto a
// command line.
#include <string_view>

namespace net {

// A host name (labels of letters, digits and "-", not beginning or ending with "-", joined by ".") or
// an IPv4 address in dotted decimal; nothing else (no blanks, "/", "@", ":" or scheme).
bool isHostNameOrIpv4(std::string_view host);

} // namespace net
