#pragma once
// The discovery window's traffic without the window: one socket per local adapter (kept only when
// its test datagram goes out), the requests sent on all of them, and the replies taken from their
// queues into a DeviceList. The window adds its checks (selection, device versions) and shows the
// results; the IP and name changes are recorded in the ledger, so their replies are taken.
#include "discovery/core/ChangeRequestLedger.h"
#include "discovery/core/DeviceList.h"
#include "discovery/core/DiscoveryRequests.h"
#include "discovery/core/LocalIpInfo.h"
#include "discovery/core/UdpBroadcastClass.h"

#include <memory>
#include <string>
#include <vector>

namespace discovery {

class DiscoveryClient {
public:
    struct Options {
        std::uint16_t port = kDiscoveryPort;
        // Where the requests go, host order; tests on loopback aim them at a simulated device.
        std::uint32_t target = kLimitedBroadcast;
        ChangeRequestLedger* ledger = nullptr; // the process ledger when null
    };

    // Opens the sockets for the adapters of info (one on any address when there is none) and marks
    // the adapters whose socket works as active.
    DiscoveryClient(LocalIpInfo& info, Options options);
    explicit DiscoveryClient(LocalIpInfo& info) : DiscoveryClient(info, Options()) { }
    ~DiscoveryClient();

    std::size_t SocketCount() const { return sockets_.size(); }

    // kSendOk when at least one socket sent the whole datagram, else kSendFailed.
    int SendToAll(const std::string& text);
    int SendSearch();
    // kSendInvalidInput (with *problem set) when a field cannot travel safely or an address does
    // not convert; nothing is sent then.
    int SendFlashLed(const std::string& mac, std::string* problem = nullptr);
    // dhcpField false: the older request that ends after the gateway.
    int ChangeIpSettings(const std::string& password, const std::string& mac, const std::string& ipAddress,
        const std::string& netmask, const std::string& gateway, std::string* problem = nullptr, bool dhcpField = true);
    int ChangeToDhcp(const std::string& password, const std::string& mac, std::string* problem = nullptr);
    int ChangeDeviceName(const std::string& password, const std::string& mac, const std::string& name,
        std::string* problem = nullptr);

    // Hands every queued datagram, socket by socket and oldest first, to list; the outcome of each
    // is appended to outcomes when given. The number of datagrams taken.
    int Drain(DeviceList& list, std::vector<ReplyOutcome>* outcomes = nullptr);

private:
    int sendRequest(const RequestText& request, std::string* problem);

    Options options_;
    ChangeRequestLedger& ledger_;
    std::vector<std::unique_ptr<UdpBroadcastClass>> sockets_;
};

} // namespace discovery
