// The program's discovery side as a process in a private network: the program runs on the devices'
// side of a veth pair and replies by broadcast, as it does on a real network; the test is the PC on
// the other side. Where no network namespace can be made the test is skipped.
#include "discovery/core/tests/SimulatedNetwork.h"
#include "platform/net/UdpSocket.h"
#include "tools/headstation-sim/tests/SimProgram.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kDiscoveryPort = 26986;
constexpr std::uint32_t kDevicesSide = 0x0A4D0002u; // 10.77.0.2

void Send(net::UdpSocket& pc, const std::string& text)
{
    ASSERT_EQ(pc.sendTo(text.data(), text.size(), kDevicesSide, kDiscoveryPort), static_cast<long>(text.size()));
}

// The next datagram that is not a search reply (those of a repeated search may still come), or ""
// when none comes within a few seconds.
std::string NextChangeReply(net::UdpSocket& pc)
{
    char buffer[1600];
    for (int i = 0; i < 20; ++i) {
        const auto got = pc.receive(buffer, sizeof buffer, simtest::kWait);
        if (got.status != net::UdpReceiveResult::Status::Ok)
            return {};
        const std::string text(buffer, got.count);
        if (text.rfind("DISCOVER-REPLY;", 0) != 0)
            return text;
    }
    return {};
}

std::vector<std::string> Fields(const std::string& text)
{
    std::vector<std::string> fields;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(';', from);
        fields.push_back(text.substr(from, at - from));
        if (at == std::string::npos)
            return fields;
        from = at + 1;
    }
}

// The serial numbers in the search replies, searching again each second (the link may still be
// coming up) until two devices answered, for at most fifteen seconds.
std::set<std::string> SearchSerials(net::UdpSocket& pc)
{
    std::set<std::string> serials;
    char buffer[1600];
    for (int attempt = 0; attempt < 15 && serials.size() < 2; ++attempt) {
        Send(pc, "VELDQUARN-DISCOVER;;;5");
        for (;;) {
            const auto got = pc.receive(buffer, sizeof buffer, std::chrono::milliseconds(1000));
            if (got.status != net::UdpReceiveResult::Status::Ok)
                break;
            // DISCOVER-REPLY;station type;vendor;serial;...
            const std::vector<std::string> fields = Fields(std::string(buffer, got.count));
            if (fields[0] == "DISCOVER-REPLY" && fields.size() > 3)
                serials.insert(fields[3]);
        }
    }
    return serials;
}

} // namespace

// Without --password the devices keep their own administrator password "admin"; with it, the IP and
// name changes take that password instead. Every device carries its station's serial number.
TEST(HeadstationSimProgram, DiscoveryDevicesTakeThePasswordOption)
{
    ZX_RUN_IN_PRIVATE_NETWORK();
    discoverytest::PeerNamespace devicesSide;
    std::string error;
    ASSERT_TRUE(discoverytest::JoinWithVeth(devicesSide, &error)) << error;
    int code = 0;
    net::UdpSocket pc = net::UdpSocket::open(&code);
    ASSERT_EQ(pc.bind(0, kDiscoveryPort), 0); // any address: the replies come by broadcast

    struct Case {
        std::vector<std::string> options;
        std::string accepted;
        std::string refused;
    };
    const Case cases[] = {
        {{}, "admin", "pw"},
        {{"--password", "pw"}, "pw", "admin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("accepted " + c.accepted);
        std::vector<std::string> arguments {"--count", "2", "--discovery", std::to_string(kDiscoveryPort)};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        std::unique_ptr<simtest::SimProgram> program;
        devicesSide.Run([&] { program = std::make_unique<simtest::SimProgram>(arguments); });
        ASSERT_TRUE(program->started());
        int discoveryLines = 0;
        for (std::string line; discoveryLines < 2 && !(line = program->readLine()).empty();)
            discoveryLines += line.find(" discovery udp:") != std::string::npos ? 1 : 0;
        ASSERT_EQ(discoveryLines, 2);

        EXPECT_EQ(SearchSerials(pc), (std::set<std::string> {"1000", "1001"}));
        Send(pc, "VELDQUARN-NAMECHANGE;admin:" + c.refused + ";00:1A:2B:00:00:02;Press 4");
        EXPECT_EQ(NextChangeReply(pc), "NAMECHANGE-REPLY;Wrong password, name not changed.");
        Send(pc, "VELDQUARN-NAMECHANGE;admin:" + c.accepted + ";00:1A:2B:00:00:02;Press 4");
        EXPECT_EQ(NextChangeReply(pc), "NAMECHANGE-REPLY;00:1A:2B:00:00:02;Press 4;Device name changed.");
        EXPECT_TRUE(program->terminate());
    }
}
