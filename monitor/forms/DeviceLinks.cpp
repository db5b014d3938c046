/*
 * Builds the web address and the updater arguments, returning nullopt when the address fails the
 * host check.
 */
#include "monitor/forms/DeviceLinks.h"

#include "monitor/base/TextUtilities.h"
#include "monitor/forms/FormTexts.h"
#include "platform/net/HostText.h"

namespace monitor::forms {

std::optional<std::string> WebPageUrl(const std::string& address, std::uint16_t port)
{
    if (!net::isHostNameOrIpv4(address))
        return std::nullopt;
    return FormatText(WebPageFormat, address.c_str(), static_cast<unsigned>(port));
}

std::optional<std::vector<std::string>> ModuleUpdaterArguments(const std::string& address)
{
    // An empty vector means no particular host, while nullopt means a refused address, so callers
    // must tell the two apart.
    if (address.empty())
        return std::vector<std::string>{};
    if (!net::isHostNameOrIpv4(address))
        return std::nullopt;
    return std::vector<std::string>{ModuleUpdaterHostWord, address};
}

} // namespace monitor::forms
