// The main form's status texts and colours, and the master status form's step.
#include "driver/forms/ConnectionStatus.h"
#include "driver/forms/FormTexts.h"
#include "driver/forms/tests/FakeHeadStationLink.h"

#include <gtest/gtest.h>

using namespace quandrix;
namespace colour = quandrix::forms::colour;

TEST(ConnectionStatus, TextsAndColourFollowTheTcpState)
{
    struct Case {
        int state;
        const char* status;
        const char* address;
        const char* port;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {0, "Not connected", "(not connected)", "(not connected)", colour::Red},
        {1, "Connecting...", "192.168.1.17", "5002", colour::Yellow},
        {2, "Connecting...", "192.168.1.17", "5002", colour::Yellow},
        {3, "Connected", "192.168.1.17", "5002", colour::Lime},
        {4, "Not connected", "(not connected)", "(not connected)", colour::Red},
        {-1, "Not connected", "(not connected)", "(not connected)", colour::Red},
    };
    test::FakeHeadStationLink link;
    for (const Case& c : cases) {
        link.tcpState = c.state;
        const ConnectionStatus status = DescribeConnection(&link);
        EXPECT_EQ(status.status, c.status) << c.state;
        EXPECT_EQ(status.address, c.address) << c.state;
        EXPECT_EQ(status.port, c.port) << c.state;
        EXPECT_EQ(status.colour, c.colour) << c.state;
    }
    const ConnectionStatus none = DescribeConnection(nullptr);
    EXPECT_EQ(none.status, "Not connected");
    EXPECT_EQ(none.address, "(not connected)");
    EXPECT_EQ(none.colour, colour::Red);
}

TEST(ConnectionStatus, MasterStatusStepTakesOneTextAtATime)
{
    test::FakeHeadStationLink link;
    link.statusTexts = {"Logging in...", "", std::string(300, 'x')};
    EXPECT_EQ(NextMasterStatus(&link), "Logging in...");
    EXPECT_EQ(NextMasterStatus(&link), "");
    EXPECT_EQ(NextMasterStatus(&link), std::string(256, 'x'));
    // Nothing waiting: nothing changes.
    EXPECT_EQ(NextMasterStatus(&link), std::nullopt);
    // Without a head-station client the form hides.
    EXPECT_EQ(NextMasterStatus(nullptr), "");
}
