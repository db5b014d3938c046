// Discovery over real broadcast: the PC's side and three simulated devices in two private network
// namespaces joined by a veth pair. Each test re-runs itself inside "unshare -n"; where namespaces
// cannot be made the tests are skipped.
#include "discovery/core/tests/SimulatedNetwork.h"

#include "discovery/core/AddressProber.h"
#include "discovery/core/DiscoveryClient.h"
#include "discovery/core/LocalIpInfo.h"
#include "platform/net/ArpProbe.h"
#include "platform/net/Ipv4Text.h"
#include "platform/net/LocalInterfaces.h"

#include <chrono>
#include <functional>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace discovery;

namespace {

// Drains until the condition holds or 15 s pass (a loaded machine may be slow to answer).
bool DrainUntil(DiscoveryClient& client, DeviceList& list, std::vector<ReplyOutcome>& outcomes,
    const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        client.Drain(list, &outcomes);
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Searches until all three devices answered. The veth link may still be coming up when the first
// broadcast leaves, so a search that has not found all three within a second is sent again, for
// at most fifteen seconds: on a loaded machine the link and the replies can take that long.
bool SearchUntilThreeFound(DiscoveryClient& client, DeviceList& list, std::vector<ReplyOutcome>& outcomes)
{
    for (int attempt = 0; attempt < 15; ++attempt) {
        if (client.SendSearch() != kSendOk)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < deadline) {
            client.Drain(list, &outcomes);
            if (list.Rows().size() == 3)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return false;
}

const DiscoveredDevice* Row(const DeviceList& list, const std::string& mac)
{
    for (const DiscoveredDevice& row : list.Rows()) {
        if (row.Mac == mac)
            return &row;
    }
    return nullptr;
}

// Takes CAP_NET_RAW from the calling thread only (capabilities belong to threads).
bool DropRawSocketRight()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_NET_RAW / 32].effective &= ~(1u << (CAP_NET_RAW % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

TEST(DiscoveryInPrivateNetwork, SearchFindsThreeDevicesAndChangesAreAnsweredAndApplied)
{
    ZX_RUN_IN_PRIVATE_NETWORK();
    discoverytest::SimulatedNetwork network;
    std::string error;
    ASSERT_TRUE(network.Start(3, &error)) << error;

    LocalIpInfo info;
    ASSERT_EQ(info.Count(), 1); // loopback is not an adapter
    ChangeRequestLedger ledger;
    ReplyMemory memory;
    DiscoveryClient::Options options;
    options.ledger = &ledger;
    DiscoveryClient client(info, options);
    ASSERT_EQ(client.SocketCount(), 1u);
    EXPECT_TRUE(info.Adapter(0)->Active);
    DeviceList list(ledger, memory);
    std::vector<ReplyOutcome> outcomes;

    ASSERT_TRUE(SearchUntilThreeFound(client, list, outcomes));
    EXPECT_EQ(list.StatusText(), "3 devices found.");
    EXPECT_EQ(list.Rows()[0].Serial, "2997");
    EXPECT_EQ(list.Rows()[2].DeviceName, "Station 1");
    EXPECT_EQ(list.Rows()[1].IpAddress, "10.77.0.12");
    EXPECT_EQ(list.Rows()[1].DhcpState, kDhcpOff);

    // A reply nobody asked for changes nothing.
    network.peer.Run([&] {
        network.responder->sendRaw("IPCHANGE-REPLY;00:1A:2B:00:00:03;10.77.0.66;255.255.255.0;10.77.0.254;Changed");
    });
    ASSERT_TRUE(DrainUntil(client, list, outcomes, [&] { return !outcomes.empty() && outcomes.back().code == kReplyNotAsked; }));
    EXPECT_EQ(Row(list, "00:1A:2B:00:00:03")->IpAddress, "10.77.0.13");

    // The addresses go out normalised and the device applies them.
    outcomes.clear();
    ASSERT_EQ(client.ChangeIpSettings("secret2", "00:1A:2B:00:00:02", "10.77.0.022", "255.255.0.0", "10.77.0.1"), kSendOk);
    ASSERT_TRUE(DrainUntil(client, list, outcomes, [&] { return Row(list, "00:1A:2B:00:00:02")->IpAddress == "10.77.0.22"; }));
    const DiscoveredDevice* changed = Row(list, "00:1A:2B:00:00:02");
    EXPECT_EQ(changed->PreviousIpAddress, "10.77.0.12");
    EXPECT_EQ(changed->Netmask, "255.255.0.0");
    ASSERT_FALSE(outcomes.empty());
    EXPECT_EQ(outcomes.back().code, kChangeHandled);
    EXPECT_EQ(outcomes.back().notification, "Notification: IP settings changed.\nZanDrolix Head Station Type 1, Serial: 2998.\nFrom 10.77.0.12 to 10.77.0.22.");

    outcomes.clear();
    ASSERT_EQ(client.ChangeDeviceName("secret1", "00:1A:2B:00:00:01", "Press hall 3"), kSendOk);
    ASSERT_TRUE(DrainUntil(client, list, outcomes, [&] { return Row(list, "00:1A:2B:00:00:01")->DeviceName == "Press hall 3"; }));

    // A wrong password gets the device's error notice and changes nothing.
    outcomes.clear();
    ASSERT_EQ(client.ChangeDeviceName("wrong", "00:1A:2B:00:00:03", "Other"), kSendOk);
    ASSERT_TRUE(DrainUntil(client, list, outcomes, [&] { return !outcomes.empty() && outcomes.back().kind == ReplyKind::NameChange; }));
    EXPECT_EQ(outcomes.back().code, kChangeErrorNotice);
    EXPECT_EQ(Row(list, "00:1A:2B:00:00:03")->DeviceName, "Station 3");

    ASSERT_EQ(client.SendFlashLed("00:1A:2B:00:00:03"), kSendOk);

    // The devices keep what they applied: a new search shows it.
    list.Clear();
    outcomes.clear();
    ASSERT_TRUE(SearchUntilThreeFound(client, list, outcomes));
    EXPECT_EQ(Row(list, "00:1A:2B:00:00:02")->IpAddress, "10.77.0.22");
    EXPECT_EQ(Row(list, "00:1A:2B:00:00:01")->DeviceName, "Press hall 3");
    std::vector<headstation::SimulatedDevice> devices;
    network.peer.Run([&] { devices = network.responder->devices(); });
    EXPECT_EQ(devices[2].ledFlashes, 1);
}

TEST(DiscoveryInPrivateNetwork, AdapterListAndArpProbeSeeTheVethLink)
{
    ZX_RUN_IN_PRIVATE_NETWORK();
    discoverytest::SimulatedNetwork network;
    std::string error;
    ASSERT_TRUE(network.Start(3, &error)) << error;

    LocalIpInfo info;
    ASSERT_EQ(info.Count(), 1);
    EXPECT_EQ(info.Adapter(0)->AdapterName, "zxpc");
    std::string range;
    info.RangeText(0, &range);
    EXPECT_EQ(range, "10.77.0.0 - 10.77.0.255");
    EXPECT_EQ(info.Adapter(0)->MacText.size(), 17u);

    const auto peer = net::parseDottedQuad("10.77.0.2");
    // A probe that should be answered returns at the answer; its long bound is for a loaded machine.
    // First without the right to raw sockets (before any ARP traffic): the neighbour table answers.
    net::ArpProbeResult viaTable, silentViaTable;
    bool dropped = false;
    std::thread([&] {
        dropped = DropRawSocketRight();
        if (!dropped)
            return;
        viaTable = net::probeArp(*peer, std::chrono::milliseconds(10000));
        silentViaTable = net::probeArp(*net::parseDottedQuad("10.77.0.98"), std::chrono::milliseconds(200));
    }).join();
    ASSERT_TRUE(dropped);
    EXPECT_EQ(viaTable.code, 0);
    EXPECT_EQ(viaTable.method, net::ArpMethod::NeighbourTable);
    EXPECT_EQ(silentViaTable.code, -1);

    const net::ArpProbeResult answered = net::probeArp(*peer, std::chrono::milliseconds(10000));
    EXPECT_EQ(answered.code, 0);
    EXPECT_EQ(answered.method, net::ArpMethod::PacketSocket);
    EXPECT_EQ(answered.hardwareAddress, viaTable.hardwareAddress);
    const net::ArpProbeResult silent = net::probeArp(*net::parseDottedQuad("10.77.0.99"), std::chrono::milliseconds(200));
    EXPECT_EQ(silent.code, -1);
    // The PC's own address is never offered as free.
    EXPECT_EQ(net::probeArp(*net::parseDottedQuad("10.77.0.1"), std::chrono::milliseconds(200)).code, 0);
}
