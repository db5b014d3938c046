#include "monitor/core/Httphandler.h"

#include "monitor/base/PasswordEncoding.h"
#include "monitor/core/DataServerProtocol.h"

#include <algorithm>

namespace monitor {

std::optional<std::string> BuildHttpRequest(const DeviceAddressRecord& record, const char* path, const char* query)
{
    if (record.clientName.empty() || record.address.empty() || !path || !*path || !query || !*query)
        return std::nullopt;
    std::string request;
    request.reserve(record.clientName.size() + record.address.size() + record.userName.size() +
                    record.password.size() + 1024);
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
    const std::uint32_t serial = record.serialNumber.load();
    if (serial != 0) {
        // The buffer is sized from the password, so a long password is never cut short silently. One
        // too long for the cookie form at all is not sent: the status reads need no login, so polling
        // goes on without the cookie, and the device's system warnings say why (LightRules.h).
        std::string encoded;
        const std::size_t size = std::max<std::size_t>(CookieBufferSize, (record.password.size() + 2) / 3 * 4 + 1);
        if (EncodeCookiePassword(record.password, encoded, size, static_cast<std::int32_t>(serial)) == 0) {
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
