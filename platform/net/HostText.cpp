/*
 * Accepts a host when it passes either of two separate scans, one for four decimal parts and one
 * for dot-separated labels. Both walk the text once, keep no state between calls and refuse at the
 * first part or character that breaks a rule.
 */
#include "platform/net/HostText.h"

#include <cctype>

namespace net {

namespace {

bool IsIpv4Literal(std::string_view host)
{
    int parts = 0;
    std::size_t at = 0;
    while (true) {
        std::size_t digits = 0;
        unsigned value = 0;
        while (at < host.size() && std::isdigit(static_cast<unsigned char>(host[at]))) {
            value = value * 10 + static_cast<unsigned>(host[at] - '0');
            // Three digits at most keep value at 999 or below, so it cannot overflow before the
            // range check.
            if (++digits > 3)
                return false;
            ++at;
        }
        if (digits == 0 || value > 255)
            return false;
        ++parts;
        if (at == host.size())
            return parts == 4;
        if (host[at] != '.' || parts == 4)
            return false;
        ++at;
    }
}

bool IsHostName(std::string_view host)
{
    if (host.empty() || host.size() > 253)
        return false;
    bool allDigitsOrDots = true;
    std::size_t labelStart = 0;
    // Runs one step past the last character so that the final label is checked too; "a." therefore
    // ends in an empty label and is refused.
    for (std::size_t at = 0; at <= host.size(); ++at) {
        if (at == host.size() || host[at] == '.') {
            std::string_view label = host.substr(labelStart, at - labelStart);
            if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
                return false;
            labelStart = at + 1;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(host[at]);
        if (!std::isalnum(c) && c != '-')
            return false;
        // A "-" clears the flag as well, so "1-2" passes as a name.
        if (!std::isdigit(c))
            allDigitsOrDots = false;
    }
    // Digits and dots only must be an IPv4 address ("1.2.3" or "999.1.1.1" are not hosts).
    return !allDigitsOrDots;
}

} // namespace

bool isHostNameOrIpv4(std::string_view host)
{
    return IsIpv4Literal(host) || IsHostName(host);
}

} // namespace net
