/*
 * Forwards the monitor's calls to one shared client, owned for the object's lifetime, and converts
 * pointers and result codes between the two interfaces. Connect goes ahead only from status 0;
 * after it, SendFrame sends requests, and WaitForResponse followed by ReadResponse fetches the
 * answers. BuildLoginPayload is static and touches no connection: it only prepares the text that a
 * caller then sends as a payload.
 */
#include "monitor/remoteupdate/XwkIpClient.h"

#include "driver/xwkip/XwkIpClient.h"
#include "monitor/base/Base64.h"

#include <cstring>
#include <span>

namespace monitor {

XwkIpClient::XwkIpClient(std::size_t responseRingSize, std::size_t indicationRingSize)
    : client_(std::make_unique<xwkip::XwkIpClient>(responseRingSize, indicationRingSize))
{
}

XwkIpClient::~XwkIpClient() = default;

int XwkIpClient::Connect(const char* host, std::uint16_t port, std::uint32_t keepAliveTimeMs,
                         std::uint32_t keepAliveIntervalMs, int receiveBufferSize, int sendBufferSize)
{
    if (client_->GetState() != 0)
        return 1;
    if (!host || !*host)
        return -2;
    const int result =
        client_->Connect(host, port, keepAliveTimeMs, keepAliveIntervalMs, receiveBufferSize, sendBufferSize);
    // The shared client numbers its failures without the sockets start-up the monitor counts first.
    switch (result) {
    // The shared -2 has to move, because -2 already means a missing host text here. Results from 0
    // up, the count of socket options not set, pass through unchanged.
    case -2: return -4; // host not found
    case -3: return -5; // no socket
    case -4: return -6; // refused, failed or timed out
    default: return result;
    }
}

int XwkIpClient::Disconnect(const char* reason, bool isError, std::uint32_t code)
{
    return client_->Close(reason ? reason : "", isError, code);
}

int XwkIpClient::GetStatus() const { return client_->GetState(); }

int XwkIpClient::SendFrame(std::uint16_t command, std::uint16_t flags, const std::uint8_t* payload,
                           std::uint16_t length)
{
    if (!payload && length != 0)
        return -1;
    return client_->SendFrame(command, flags, std::span<const std::uint8_t>(payload, payload ? length : 0));
}

int XwkIpClient::ReadResponse(ReceivedFrame* frame)
{
    if (!frame)
        return 0;
    return client_->ReadFrame(*frame);
}

bool XwkIpClient::WaitForResponse(std::chrono::milliseconds timeout) { return client_->WaitForFrame(timeout); }

std::string XwkIpClient::StatusText() const { return client_->GetErrorText(); }

bool XwkIpClient::StatusIsError() const { return client_->GetErrorFlag(); }

std::uint32_t XwkIpClient::DroppedIndications() const { return client_->GetDroppedSecondaryFrames(); }

void XwkIpClient::SetConnectTimeout(std::chrono::milliseconds timeout) { client_->SetConnectTimeout(timeout); }

int XwkIpClient::BuildLoginPayload(const char* user, const char* password, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return -1;
    std::memset(buffer, 0, size);
    // Every character takes one unit of the room; the last byte stays for the terminating zero.
    const std::size_t room = size - 1;
    const std::size_t userLength = user ? std::strlen(user) : 0;
    if (userLength > room)
        return -2;
    std::memcpy(buffer, user, userLength);
    std::size_t used = userLength;
    // For a user name of five letters, size 6 gives room 5, so the name fits but the colon does
    // not. Size 7 takes both, and an empty password then ends with the zero left by the memset.
    if (used >= room)
        return -3;
    buffer[used++] = ':';
    const std::size_t passwordLength = password ? std::strlen(password) : 0;
    if (passwordLength == 0)
        return 0;
    std::size_t encodedRoom = room - used;
    const int encoded =
        Base64Encode(reinterpret_cast<const std::uint8_t*>(password), passwordLength, buffer + used, encodedRoom);
    // The encoder's result is compared with the password's own length, not the encoded length, so
    // a partly encoded password counts as a failure. The user name and colon stay in the buffer.
    if (encoded < 0 || static_cast<std::size_t>(encoded) != passwordLength) {
        // Nothing of a half-written password stays behind.
        std::memset(buffer + used, 0, size - used);
        return -4;
    }
    return 0;
}

} // namespace monitor
