#pragma once
// The devices' side of the broadcast tests: a private network made by the test (PrivateNetwork.h)
// whose second namespace hosts simulated devices on the discovery port.
#include "discovery/core/tests/PrivateNetwork.h"
#include "tools/headstation-sim/DiscoveryResponder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace discoverytest {

// Device n (from 1): serial 3000 - n (so sorting reverses the order they were added in), MAC
// "00:1A:2B:00:00:0n", address 10.77.0.1n/24, name "Station n", password "secretn".
headstation::SimulatedDevice NumberedDevice(int n);

// From the outer test: re-runs the current test inside a private namespace and checks that it
// passed. False with the reason when no namespace can be made here (the test then skips).
bool RerunThisTestInside(std::string* skipReason);

// A UDP port on 127.0.0.1 that was free a moment ago.
std::uint16_t FreeLoopbackPort();

struct SimulatedNetwork {
    PeerNamespace peer;
    std::unique_ptr<headstation::DiscoveryResponder> responder;

    ~SimulatedNetwork();
    // Joins the namespaces with the veth pair and starts count numbered devices on the devices' side.
    bool Start(int count, std::string* error);
};

} // namespace discoverytest

// First statement of a test that needs a private network: outside, re-runs the test inside one and
// returns (or skips it where none can be made); inside, the test carries on.
#define ZX_RUN_IN_PRIVATE_NETWORK()                                              \
    do {                                                                        \
        if (!discoverytest::InPrivateNamespace()) {                             \
            std::string zxSkipReason;                                           \
            if (discoverytest::RerunThisTestInside(&zxSkipReason))              \
                return;                                                         \
            GTEST_SKIP() << zxSkipReason;                                       \
        }                                                                       \
    } while (false)
