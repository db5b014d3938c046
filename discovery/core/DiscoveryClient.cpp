/*
 * Sends discovery requests through one socket per usable adapter and feeds the queued replies to a
 * DeviceList. The constructor settles which sockets exist; each request is then built, checked and
 * sent on all of them. Changes are entered in the ledger before they go out. The list given to
 * Drain must use the same ledger, or its change replies come back as kReplyNotAsked.
 */
#include "discovery/core/DiscoveryClient.h"

namespace discovery {

DiscoveryClient::DiscoveryClient(LocalIpInfo& info, Options options)
    : options_(options), ledger_(options.ledger ? *options.ledger : ChangeRequestLedger::Process())
{
    auto tryOpen = [&](const char* address) -> bool {
        auto socket = std::make_unique<UdpBroadcastClass>(options_.port, address, options_.target);
        // A socket that fails its test is destroyed on return and never joins the list.
        if (!socket->SendTest())
            return false;
        sockets_.push_back(std::move(socket));
        return true;
    };
    // Without a known adapter a single socket is tried with no local address, and there is no
    // entry to mark active.
    if (info.Count() == 0) {
        tryOpen(nullptr);
        return;
    }
    for (int i = 0; i < info.Count(); ++i) {
        std::string address;
        info.AddressText(i, &address);
        // Failed adapters are skipped, so a position in sockets_ need not equal the adapter's
        // index in info.
        if (tryOpen(address.c_str()))
            info.MarkActive(i);
    }
}

DiscoveryClient::~DiscoveryClient() = default;

int DiscoveryClient::SendToAll(const std::string& text)
{
    int sent = 0;
    for (auto& socket : sockets_) {
        if (socket->SendBroadcast(text.data(), static_cast<int>(text.size())))
            ++sent;
    }
    // One success is enough: if one of three sockets sends, the result is kSendOk, and with no
    // sockets it is kSendFailed.
    return sent > 0 ? kSendOk : kSendFailed;
}

int DiscoveryClient::SendSearch()
{
    return SendToAll(BuildSearchRequest());
}

int DiscoveryClient::sendRequest(const RequestText& request, std::string* problem)
{
    // The caller's problem text is written only on this path, so after a successful build it keeps
    // its former content.
    if (request.code != kSendOk) {
        if (problem)
            *problem = request.problem;
        return request.code;
    }
    return SendToAll(request.text);
}

int DiscoveryClient::SendFlashLed(const std::string& mac, std::string* problem)
{
    return sendRequest(BuildFlashLedRequest(mac), problem);
}

int DiscoveryClient::ChangeIpSettings(const std::string& password, const std::string& mac,
    const std::string& ipAddress, const std::string& netmask, const std::string& gateway, std::string* problem,
    bool dhcpField)
{
    const RequestText request = BuildIpChangeRequest(password, mac, ipAddress, netmask, gateway, dhcpField);
    // Recorded before sending: a fast device may answer before the send call returns.
    if (request.code == kSendOk)
        ledger_.Record(ChangeKind::IpSettings, mac);
    return sendRequest(request, problem);
}

int DiscoveryClient::ChangeToDhcp(const std::string& password, const std::string& mac, std::string* problem)
{
    const RequestText request = BuildDhcpRequest(password, mac);
    // Filed under the same kind as an address change, because HandleIpChangeReply asks the ledger
    // for IpSettings.
    if (request.code == kSendOk)
        ledger_.Record(ChangeKind::IpSettings, mac);
    return sendRequest(request, problem);
}

int DiscoveryClient::ChangeDeviceName(const std::string& password, const std::string& mac, const std::string& name,
    std::string* problem)
{
    const RequestText request = BuildNameChangeRequest(password, mac, name);
    // A rejected request is not recorded, so it neither opens a reply window nor raises the count
    // that the repeat check relies on.
    if (request.code == kSendOk)
        ledger_.Record(ChangeKind::Name, mac);
    return sendRequest(request, problem);
}

int DiscoveryClient::Drain(DeviceList& list, std::vector<ReplyOutcome>* outcomes)
{
    int taken = 0;
    for (auto& socket : sockets_) {
        std::vector<UdpMessage> messages;
        socket->TakeMessages(&messages);
        for (const UdpMessage& message : messages) {
            // Every datagram counts as taken, including those the list drops; the outcome's code
            // tells them apart.
            ReplyOutcome outcome = list.HandleReply(message.Text());
            if (outcomes)
                outcomes->push_back(std::move(outcome));
            ++taken;
        }
    }
    return taken;
}

} // namespace discovery
