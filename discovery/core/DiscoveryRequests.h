#pragma once
// The request datagrams the PC sends. The password, the name and the MAC go into a ';'-separated
// text the device cuts apart without quoting, so a ';', a '"' or a control character in them would
// change the fields the device sees: such input is refused before anything is built. Addresses go out
// as normalised dotted quads, not as typed.
#include <string>
#include <string_view>

namespace discovery {

struct RequestText {
    int code = 0;         // kSendOk, or kSendInvalidInput with problem set
    std::string text;     // the datagram, when code is kSendOk
    std::string problem;  // a user-visible reason, already translated
};

std::string BuildSearchRequest();
RequestText BuildFlashLedRequest(std::string_view mac);
// Fixed settings: each address must be a dotted IPv4 address other than 255.255.255.255. Without
// dhcpField the request ends after the gateway, as the older discovery window sends it.
RequestText BuildIpChangeRequest(std::string_view password, std::string_view mac, std::string_view ipAddress,
    std::string_view netmask, std::string_view gateway, bool dhcpField = true);
RequestText BuildDhcpRequest(std::string_view password, std::string_view mac);
RequestText BuildNameChangeRequest(std::string_view password, std::string_view mac, std::string_view name);

// True when the text may travel as one field of a request: no ';', no '"', no control character.
bool IsSafeRequestField(std::string_view text);

} // namespace discovery
