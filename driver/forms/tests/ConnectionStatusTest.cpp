// The main form's status texts and colours, and the master status form's step.
#include "driver/forms/ConnectionStatus.h"
#include "driver/forms/FormTexts.h"
#include "driver/forms/tests/ConnectionCases.h"
#include "driver/forms/tests/FakeHeadStationLink.h"

#include <gtest/gtest.h>

using namespace quandrix;
namespace colour = quandrix::forms::colour;

TEST(ConnectionStatus, TextsAndColourFollowTheTcpState)
{
    test::FakeHeadStationLink link;
    for (const test::ConnectionCase& c : test::kConnectionCases) {
        // One link serves every row, so each description has to come from the state set here and
        // not from an earlier call.
        link.tcpState = c.state;
        const ConnectionStatus status = DescribeConnection(&link);
        EXPECT_EQ(status.status, c.status) << c.state;
        EXPECT_EQ(status.address, c.address) << c.state;
        EXPECT_EQ(status.port, c.port) << c.state;
        EXPECT_EQ(status.colour, c.colour) << c.state;
    }
    // A null link is valid input and gives a red, not connected status of its own.
    const ConnectionStatus none = DescribeConnection(nullptr);
    EXPECT_EQ(none.status, "Not connected");
    EXPECT_EQ(none.address, "(not connected)");
    EXPECT_EQ(none.colour, colour::Red);
}

TEST(ConnectionStatus, MasterStatusStepTakesOneTextAtATime)
{
    test::FakeHeadStationLink link;
    // The calls below must take these in order, one each. The 300-character text is longer than
    // the 256 characters a step returns.
    link.statusTexts = {"Logging in...", "", std::string(300, 'x')};
    EXPECT_EQ(NextMasterStatus(&link), "Logging in...");
    // An empty text is a real entry that uses up a step, unlike std::nullopt, which means the
    // queue had none.
    EXPECT_EQ(NextMasterStatus(&link), "");
    EXPECT_EQ(NextMasterStatus(&link), std::string(256, 'x'));
    // Nothing waiting: nothing changes.
    EXPECT_EQ(NextMasterStatus(&link), std::nullopt);
    // Without a head-station client the form hides.
    EXPECT_EQ(NextMasterStatus(nullptr), "");
}
