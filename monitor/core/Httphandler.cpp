#include "monitor/core/Httphandler.h"

#include "monitor/base/PasswordEncoding.h"
#include "monitor/core/DataServerProtocol.h"

#include <algorithm>
#include <cstring>

namespace monitor {

namespace {
// The request's fixed texts, with room to spare: its lines, and the cookie line without its name,
// user and password.
constexpr std::size_t RequestFixedBytes = 96;
constexpr std::size_t CookieFixedBytes = 16;
} // namespace

std::optional<std::string> BuildHttpRequest(const DeviceAddressRecord& record, const char* path, const char* query)
{
    if (record.clientName.empty() || record.address.empty() || !path || !*path || !query || !*query)
        return std::nullopt;
    // Reserved whole, so the text holding the encoded password is never moved (and left unwiped), and
    // no larger than needed: a request is built for every exchange.
    const std::uint32_t serial = record.serialNumber.load();
    const std::size_t cookieSize =
        std::max<std::size_t>(CookieBufferSize, (record.password.size() + 2) / 3 * 4 + 1);
    std::string request;
    request.reserve(RequestFixedBytes + std::strlen(path) + std::strlen(query) + record.address.size() +
                    record.clientName.size() + std::strlen(HttpAccept) +
                    (serial != 0 ? CookieFixedBytes + std::strlen(CookieName) + record.userName.size() + cookieSize : 0));
    request += "GET /";
    request += path;
    request += '?';
    request += query;
    request += " HTTP/1.1\r\n";
    // Appended piece by piece: a request is built for every exchange, so no temporary texts.
    request += "Host: ";
    request += record.address;
    request += "\r\nUser-Agent: ";
    request += record.clientName;
    request += "\r\nAccept: ";
    request += HttpAccept;
    request += "\r\n";
    if (serial != 0) {
        // The buffer is sized from the password, so a long password is never cut short silently. One
        // too long for the cookie form at all is not sent: the status reads need no login, so polling
        // goes on without the cookie, and the device's system warnings say why (LightRules.h).
        std::string encoded;
        if (EncodeCookiePassword(record.password, encoded, cookieSize, static_cast<std::int32_t>(serial)) == 0) {
            request += "Cookie: ";
            request += CookieName;
            request += '=';
            request += record.userName;
            request += ':';
            request += encoded;
            request += "\r\n";
        }
        WipeSecret(encoded);
    }
    request += "Connection: keep-alive\r\n\r\n";
    return request;
}

std::string RedactedRequest(const std::string& request)
{
    const std::string marker = std::string("\r\nCookie: ") + CookieName + "=";
    const std::size_t at = request.find(marker);
    if (at == std::string::npos)
        return request;
    // The user name stays readable for diagnosis; only the encoded password is hidden.
    const std::size_t lineEnd = request.find("\r\n", at + marker.size());
    const std::size_t colon = request.find(':', at + marker.size());
    const std::size_t secretStart = colon != std::string::npos && colon < lineEnd ? colon + 1 : at + marker.size();
    return request.substr(0, secretStart) + "<redacted>" +
           (lineEnd == std::string::npos ? std::string() : request.substr(lineEnd));
}

} // namespace monitor
