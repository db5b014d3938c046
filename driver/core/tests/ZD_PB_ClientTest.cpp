// The driver's PROFIBUS master client against the simulated head station on loopback: connection
// events as frames, the loss of the connection reported once, and the login on the wire.
#include "driver/core/ZD_PB_Client.h"

#include "driver/core/CrefKeeper.h"
#include "tools/headstation-sim/XwkipServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace quandrix;
using namespace std::chrono_literals;

namespace {

// The next frame or event the client delivers (bounded wait).
std::optional<xwkip::ReceivedFrame> Next(ZD_PB_Client& client, std::chrono::milliseconds wait = 5000ms)
{
    xwkip::ReceivedFrame frame;
    for (auto waited = 0ms; waited < wait; waited += 5ms) {
        if (client.NextReceived(frame) == 1)
            return frame;
        std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
}

} // namespace

TEST(ZD_PB_Client, DeliversConnectOutcomesAndTheLossOfTheConnectionOnce)
{
    headstation::XwkipServer station;
    ASSERT_TRUE(station.start());
    ZD_PB_Client client;

    // Nobody listens on port 1.
    ASSERT_EQ(client.TcpConnect("127.0.0.1", 1, 5000), 0);
    auto frame = Next(client);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->command, 3);
    EXPECT_EQ(frame->flags, 0x400B);

    ASSERT_EQ(client.TcpConnect("127.0.0.1", station.port(), 5000), 0);
    frame = Next(client);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->command, 3);
    EXPECT_EQ(frame->flags, 0x4000);
    EXPECT_EQ(client.GetTcpState(), 3);
    EXPECT_EQ(client.GetHostText(), "127.0.0.1");

    ASSERT_TRUE(station.waitForConnections(1, 5000ms)); // accepted, so there is something to close
    station.closeConnections();
    frame = Next(client);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->command, 4);
    EXPECT_EQ(frame->flags, 0x8000);
    EXPECT_TRUE(client.GetCloseFlag());
    EXPECT_FALSE(Next(client, 300ms)) << "the loss is reported once";

    // A disconnect the driver expects is not reported.
    ASSERT_EQ(client.TcpConnect("127.0.0.1", station.port(), 5000), 0);
    ASSERT_TRUE(Next(client));
    ASSERT_TRUE(station.waitForConnections(1, 5000ms));
    client.ExpectDisconnect();
    station.closeConnections();
    ASSERT_TRUE(station.waitForConnections(0, 5000ms));
    EXPECT_FALSE(Next(client, 300ms));

    // The host text travels in a 64-character field.
    EXPECT_EQ(client.TcpConnect(std::string(65, 'h'), 80, 5000), -4);
}

TEST(ZD_PB_Client, SendsTheLoginAsUserColonBase64AndLogsOnlyTheUser)
{
    headstation::XwkipServer station;
    ASSERT_TRUE(station.start());
    ZD_PB_Client client;
    EXPECT_EQ(client.SendLogin("ad", "pw"), -1) << "nothing is sent without a connection";
    ASSERT_EQ(client.TcpConnect("127.0.0.1", station.port(), 5000), 0);
    ASSERT_TRUE(Next(client));
    EXPECT_EQ(client.SendLogin("ad", "pw"), 8);
    ASSERT_TRUE(station.waitForRequests(1, 5000ms));
    const auto request = station.received().at(0);
    EXPECT_EQ(request.frame.command, 1);
    EXPECT_EQ(request.frame.payload, (std::vector<std::uint8_t> {'a', 'd', ':', 'c', 'H', 'c', '=', 0}));
    // A login that does not fit 256 bytes is refused before it is sent.
    EXPECT_LT(client.SendLogin("admin", std::string(200, 'x')), 0);

    std::string line, all;
    while (client.GetTrafficLine(line) >= 0)
        all += line + "\n";
    EXPECT_NE(all.find("ZD<< XWKIP_CMD_LOGIN (username=ad)"), std::string::npos) << all;
    EXPECT_EQ(all.find("cHc="), std::string::npos);
    EXPECT_EQ(all.find(":pw"), std::string::npos);
}

TEST(CrefKeeper, RecordsAtMost128CrefsWithTheirLengths)
{
    CrefKeeper keeper;
    EXPECT_FALSE(keeper.Owns(-1)) << "a free slot is no cref";
    for (int cref = 0; cref < 128; ++cref)
        ASSERT_EQ(keeper.Add(cref), cref);
    EXPECT_EQ(keeper.Add(200), -1);
    EXPECT_EQ(keeper.SetMaxLength(5, 64), 1);
    EXPECT_EQ(keeper.GetMaxLength(5, 0), 64);
    EXPECT_EQ(keeper.GetMaxLength(200, 17), 17);
    EXPECT_EQ(keeper.Remove(5), 5);
    EXPECT_FALSE(keeper.Owns(5));
    EXPECT_EQ(keeper.Add(200), 5);
    EXPECT_EQ(keeper.GetMaxLength(200, 0), 240) << "a reused slot starts at 240";
    EXPECT_EQ(keeper.Remove(5), -1);
}
