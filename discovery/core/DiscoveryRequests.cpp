/*
 * Turns typed settings into the text of a request datagram. Builders that return a RequestText
 * start from code 0, run checkTarget first and leave at the first refusal, so text stays empty
 * whenever problem is set. Commands with a password share commandHead for their leading fields and
 * then append their own. Field positions carry the meaning, so an unused field is sent empty, not
 * left out.
 */
#include "discovery/core/DiscoveryRequests.h"

#include "discovery/core/DiscoveryProtocol.h"
#include "monitor/base/TextTranslation.h"
#include "platform/net/Ipv4Text.h"

#include <cstdio>

namespace discovery {

namespace {

RequestText refused(const char* problem)
{
    RequestText result;
    result.code = kSendInvalidInput;
    result.problem = monitor::TranslateUiText(problem);
    return result;
}

// The credentials and the target of a command; a refusal when either cannot travel safely. An empty
// MAC would address every device on the network, which no command of a single device may do.
bool checkTarget(std::string_view password, std::string_view mac, RequestText* refusal)
{
    // The MAC is checked before the password, so when both are bad the user reads about the MAC.
    // An empty password passes, which lets the LED request call this without one.
    if (mac.empty() || !IsSafeRequestField(mac)) {
        *refusal = refused("The MAC address of the device is not valid.");
        return false;
    }
    if (!IsSafeRequestField(password)) {
        *refusal = refused("The password must not contain ';', '\"' or control characters.");
        return false;
    }
    return true;
}

std::string commandHead(const char* word, std::string_view password, std::string_view mac)
{
    std::string text = word;
    text += kFieldSeparator;
    text += kCredentialPrefix;
    text += password;
    text += kFieldSeparator;
    text += mac;
    return text;
}

} // namespace

bool IsSafeRequestField(std::string_view text)
{
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20. The
        // cast keeps them allowed, so non-ASCII text passes.
        const auto byte = static_cast<unsigned char>(c);
        if (c == ';' || c == '"' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

std::string BuildSearchRequest()
{
    char text[64];
    std::snprintf(text, sizeof text, kSearchRequestFormat, kSearchConstant);
    return text;
}

RequestText BuildFlashLedRequest(std::string_view mac)
{
    RequestText result;
    if (!checkTarget({}, mac, &result))
        return result;
    const std::string target(mac);
    // The buffer is larger than the finished text, with 16 spare bytes for the number. The resize
    // below cuts it to the printed length, so no padding zeros are sent; a failed print gives an
    // empty text.
    result.text.assign(target.size() + sizeof kFlashLedRequestFormat + 16, '\0');
    const int length = std::snprintf(result.text.data(), result.text.size(), kFlashLedRequestFormat, target.c_str(),
        kFlashLedConstant);
    result.text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return result;
}

RequestText BuildIpChangeRequest(std::string_view password, std::string_view mac, std::string_view ipAddress,
    std::string_view netmask, std::string_view gateway, bool dhcpField)
{
    RequestText result;
    if (!checkTarget(password, mac, &result))
        return result;
    std::string addresses;
    for (const std::string_view typed : { ipAddress, netmask, gateway }) {
        const auto parsed = net::parseDottedQuad(typed);
        if (!parsed || *parsed == kLimitedBroadcast)
            return refused("Please enter valid IP addresses. Settings not changed!");
        addresses += kFieldSeparator;
        addresses += net::formatDottedQuad(*parsed);
    }
    result.text = commandHead(kIpChangeWord, password, mac) + addresses + (dhcpField ? ";0" : "");
    return result;
}

RequestText BuildDhcpRequest(std::string_view password, std::string_view mac)
{
    RequestText result;
    if (!checkTarget(password, mac, &result))
        return result;
    // Address, netmask and gateway stay empty, which puts the 1 in the same position where
    // BuildIpChangeRequest writes its 0.
    result.text = commandHead(kIpChangeWord, password, mac) + ";;;;1";
    return result;
}

RequestText BuildNameChangeRequest(std::string_view password, std::string_view mac, std::string_view name)
{
    RequestText result;
    if (!checkTarget(password, mac, &result))
        return result;
    // An empty name passes and is sent as an empty last field.
    if (!IsSafeRequestField(name))
        return refused("The device name must not contain ';', '\"' or control characters.");
    result.text = commandHead(kNameChangeWord, password, mac) + kFieldSeparator + std::string(name);
    return result;
}

} // namespace discovery
