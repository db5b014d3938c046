#pragma once
// What the monitor hands to other programs about a head station: its web page and the module
// updater's command line. The address comes from the user or from discovery replies, so it is
// checked as a host name or IPv4 address before it goes into a URL or onto a command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace monitor::forms {

// "http://<address>:<port>/"; nothing for an address that is no host name or IPv4 address.
std::optional<std::string> WebPageUrl(const std::string& address, std::uint16_t port);

// The module updater's arguments after the program: "SpecificHost" and the address as two
// arguments, none for an empty address; nothing for an address that is no host name or IPv4 address.
std::optional<std::vector<std::string>> ModuleUpdaterArguments(const std::string& address);

} // namespace monitor::forms
