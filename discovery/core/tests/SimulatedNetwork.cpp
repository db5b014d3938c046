/*
 * Hosts simulated devices in the peer namespace and starts the outer test's second run. Start
 * joins the two namespaces first, then creates and starts the responder on the peer's thread so
 * that its sockets belong there. The destructor destroys the responder on that same thread, while
 * the peer is still alive.
 */
#include "discovery/core/tests/SimulatedNetwork.h"

#include "platform/net/UdpSocket.h"

#include <gtest/gtest.h>

namespace discoverytest {

// Meant for n from 1 to 9: the digit is appended to a fixed prefix, so 10 would make a malformed
// MAC.
headstation::SimulatedDevice NumberedDevice(int n)
{
    headstation::SimulatedDevice device;
    device.serial = std::to_string(3000 - n);
    device.mac = "00:1A:2B:00:00:0" + std::to_string(n);
    device.ipAddress = "10.77.0.1" + std::to_string(n);
    device.netmask = "255.255.255.0";
    device.gateway = "10.77.0.254";
    device.name = "Station " + std::to_string(n);
    device.adminPassword = "secret" + std::to_string(n);
    return device;
}

bool RerunThisTestInside(std::string* skipReason)
{
    int exitCode = 0;
    std::string output;
    if (!RerunInPrivateNamespace(&exitCode, &output, skipReason))
        return false;
    // A failed inner run is recorded as a failure of this test, with its output, yet true is still
    // returned because the run took place.
    EXPECT_EQ(exitCode, 0) << output;
    return true;
}

std::uint16_t FreeLoopbackPort()
{
    int error = 0;
    net::UdpSocket probe = net::UdpSocket::open(&error);
    // Port 0 lets the system pick an unused port.
    probe.bind(0x7F000001u, 0);
    return probe.localPort();
}

SimulatedNetwork::~SimulatedNetwork()
{
    peer.Run([&] { responder.reset(); });
}

bool SimulatedNetwork::Start(int count, std::string* error)
{
    if (!JoinWithVeth(peer, error))
        return false;
    bool started = false;
    peer.Run([&] {
        responder = std::make_unique<headstation::DiscoveryResponder>(headstation::DiscoveryResponder::Options());
        for (int n = 1; n <= count; ++n)
            responder->addDevice(NumberedDevice(n));
        started = responder->start(error);
    });
    return started;
}

} // namespace discoverytest
