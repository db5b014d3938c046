// The monitor's XWKIP client against the simulated head station over loopback TCP.
#include "monitor/remoteupdate/XwkIpClient.h"

#include "platform/net/TcpListener.h"
#include "tools/headstation-sim/SimFrame.h"
#include "tools/headstation-sim/XwkipServer.h"
#include "tools/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t kEcho = 0x7001;

// Waits (bounded) until the client's status is the given one.
bool waitForStatus(const monitor::XwkIpClient& client, int status)
{
    return testsupport::waitUntil([&] { return client.GetStatus() == status; }, 5s, 1ms);
}

// Reads one response, waiting (bounded) for it.
int readOne(monitor::XwkIpClient& client, monitor::ReceivedFrame& frame)
{
    // The wait's own outcome is not looked at. If nothing arrives within five seconds, the code
    // ReadResponse returns is what the calling test compares.
    client.WaitForResponse(5s);
    return client.ReadResponse(&frame);
}

// Each test gets its own station, because gtest builds a fresh fixture per test. Received
// requests, connection counts and queued faults therefore start anew each time.
class MonitorXwkIpClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler returns the payload of the request unchanged under the same command, so a
        // test can compare what it reads with what it sent.
        station.setHandler(kEcho, [](const headstation::XwkipRequest& request, headstation::Session&) {
            return std::vector<headstation::XwkipAnswer> {{kEcho, 0, request.frame.payload}};
        });
        ASSERT_TRUE(station.start());
    }

    // Hands back the raw result, because success is not a single value: a first connect may give 0
    // to 4, and a connect on a live connection gives 1. Callers that only need a connection check
    // for at least 0.
    int connect(monitor::XwkIpClient& client)
    {
        return client.Connect("127.0.0.1", station.port(), 5000, 1000, 8192, 8192);
    }

    headstation::XwkipServer station;
};

TEST_F(MonitorXwkIpClient, ConnectResultsFollowTheMonitorsNumbering)
{
    monitor::XwkIpClient client(2048, 1);
    EXPECT_EQ(client.Connect(nullptr, 1, 5000, 1000, 8192, 8192), -2);
    EXPECT_EQ(client.Connect("", 1, 5000, 1000, 8192, 8192), -2);

    // A port nobody listens on any more: refused.
    std::uint16_t closedPort;
    {
        int error = 0;
        // Port 0 lets the system pick a free port. The listener is destroyed at the end of this
        // block, before the client tries that port.
        const net::TcpListener listener = net::TcpListener::listen("127.0.0.1", 0, 1, &error);
        closedPort = listener.port();
        ASSERT_NE(closedPort, 0);
    }
    EXPECT_EQ(client.Connect("127.0.0.1", closedPort, 5000, 1000, 8192, 8192), -6);
    EXPECT_EQ(client.StatusText(), "Unable to connect");
    EXPECT_TRUE(client.StatusIsError());

    // The same client object is used after its failed attempt, so this also checks that the old
    // error text is cleared.
    const int result = connect(client);
    EXPECT_GE(result, 0);
    EXPECT_LE(result, 4);
    EXPECT_EQ(client.GetStatus(), 3);
    EXPECT_EQ(client.StatusText(), "");
    EXPECT_EQ(connect(client), 1) << "a second connect leaves the connection alone";
    // The first argument becomes the status text, and with false as the second the status is not
    // an error. The call after it finds no connection left and gives -1.
    EXPECT_EQ(client.Disconnect("by the user", false, 0), 0);
    EXPECT_EQ(client.GetStatus(), 0);
    EXPECT_EQ(client.StatusText(), "by the user");
    EXPECT_FALSE(client.StatusIsError());
    EXPECT_EQ(client.Disconnect("again", false, 0), -1);
}

TEST_F(MonitorXwkIpClient, SendsPackedWhenWorthItAndReadsTheAnswerBack)
{
    monitor::XwkIpClient client(8192, 1);
    ASSERT_GE(connect(client), 0);

    const std::vector<std::uint8_t> same(1000, 0x41);
    // A run count is one byte, so 1000 equal bytes need four triples (255 + 255 + 255 + 235) of
    // three bytes each. With the leading escape byte that makes 13, the packed payload size
    // SendFrame returns; the 8-byte header brings the raw frame to 21.
    EXPECT_EQ(client.SendFrame(kEcho, 0, same.data(), static_cast<std::uint16_t>(same.size())), 13);
    ASSERT_TRUE(station.waitForRequests(1, 5s));
    const headstation::XwkipRequest request = station.received().front();
    EXPECT_EQ(request.raw.size(), 13u + 8u);
    // The caller passed flags 0. The client itself sets 0x0200 in the header to mark the payload
    // as packed.
    EXPECT_EQ(headstation::getLe16(request.raw, 4), 0x0200);
    EXPECT_EQ(request.frame.payload, same);

    monitor::ReceivedFrame frame {};
    ASSERT_EQ(readOne(client, frame), 1);
    EXPECT_EQ(frame.command, kEcho);
    EXPECT_EQ(std::vector<std::uint8_t>(frame.data().begin(), frame.data().end()), same);

    // An empty payload goes as an 8-byte frame; 5121 bytes are refused before anything is sent.
    EXPECT_EQ(client.SendFrame(kEcho, 0, nullptr, 0), 0);
    // One byte over the limit: the largest frame is 5128 bytes, of which 8 are header, leaving
    // 5120 for the payload.
    std::vector<std::uint8_t> tooLong(5121, 1);
    EXPECT_EQ(client.SendFrame(kEcho, 0, tooLong.data(), static_cast<std::uint16_t>(tooLong.size())), -2);
    ASSERT_TRUE(station.waitForRequests(2, 5s));
    EXPECT_EQ(station.received().at(1).raw.size(), 8u);
}

TEST_F(MonitorXwkIpClient, BrokenFramesGiveTheirStatusTextsAndCodes)
{
    struct Case {
        const char* name;
        headstation::Fault fault;
        int read;             // ReadResponse after the answer
        bool closed;          // the client closed the connection
        const char* status;   // status text then
    };
    // Only the checksum case keeps the connection, since its length still tells where the next
    // frame starts. After a wrong length or a cut stream that position is lost, and the client
    // closes.
    const Case cases[] = {
        {"checksum", headstation::Fault::BadChecksum, -1, false, ""},
        {"length over 5128", headstation::Fault::LengthTooLarge, 0, true, "Incomming packet length too large"},
        {"length below 8", headstation::Fault::LengthTooSmall, 0, true, "Incoming packet length too small"},
        {"end of stream", headstation::Fault::CloseMidFrame, 0, true, "Connection closed by remote host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monitor::XwkIpClient client(2048, 1);
        ASSERT_GE(connect(client), 0);
        // Queued before the request goes out, because the fault must be in place when the station
        // answers. It is used up by that answer, so the exchange further down gets a sound frame.
        station.queueFault(c.fault);
        const std::uint8_t byte = 7;
        // One byte is sent as it is, because packing would add the escape byte and make it two.
        ASSERT_EQ(client.SendFrame(kEcho, 0, &byte, 1), 1);
        monitor::ReceivedFrame frame {};
        // A closed connection brings no response to wait for, so the test waits for status 0
        // instead.
        if (c.closed) {
            ASSERT_TRUE(waitForStatus(client, 0));
            EXPECT_EQ(client.ReadResponse(&frame), 0);
            EXPECT_TRUE(client.StatusIsError());
        } else {
            EXPECT_EQ(readOne(client, frame), c.read);
            EXPECT_EQ(client.GetStatus(), 3);
        }
        EXPECT_EQ(client.StatusText(), c.status);

        // Nothing of the broken frame reaches the next connection.
        client.Disconnect("next", false, 0);
        // The result of the Disconnect above is not checked, since in three of the cases the
        // client has already closed. A payload length of exactly 1 shows that no leftover bytes
        // were put in front of the new frame.
        ASSERT_GE(connect(client), 0);
        ASSERT_EQ(client.SendFrame(kEcho, 0, &byte, 1), 1);
        ASSERT_EQ(readOne(client, frame), 1);
        EXPECT_EQ(frame.payloadLength, 1u);
    }
}

TEST_F(MonitorXwkIpClient, AnEscapeWithoutCountAndValueIsAnUnpackingError)
{
    monitor::XwkIpClient client(2048, 1);
    ASSERT_GE(connect(client), 0);
    // The client's connect can finish before the station has accepted. The station speaks first
    // here, so it must have the connection before it can send.
    ASSERT_TRUE(station.waitForConnections(1, 5s));
    // Escape 27, a literal, then an escape cut short.
    const std::vector<std::uint8_t> packed {27, 5, 27, 3};
    // The last 27 opens a triple and 3 is its count, but the value is missing. Packing::Never
    // keeps the station from packing these bytes again, while 0x0200 makes the client unpack them.
    // The result is -2, apart from the -1 of a bad checksum.
    station.sendRaw(headstation::buildFrame(kEcho, 0x0200, packed, headstation::Packing::Never));
    monitor::ReceivedFrame frame {};
    EXPECT_EQ(readOne(client, frame), -2);
    EXPECT_EQ(client.GetStatus(), 3);
}

TEST_F(MonitorXwkIpClient, AResponseLargerThanTheRingClosesTheConnection)
{
    monitor::XwkIpClient client(2048, 1);
    ASSERT_GE(connect(client), 0);
    const std::vector<std::uint8_t> big(3000, 0);
    std::vector<std::uint8_t> varied(big.size());
    // Neighbouring bytes differ (1, 8, 15, ...), so there are no runs to pack and all 3000 bytes
    // travel. The echo is then within the protocol's 5128 but over the client's 2048.
    for (std::size_t i = 0; i < varied.size(); ++i)
        varied[i] = static_cast<std::uint8_t>(i * 7 + 1);
    ASSERT_EQ(client.SendFrame(kEcho, 0, varied.data(), static_cast<std::uint16_t>(varied.size())), 3000);
    ASSERT_TRUE(waitForStatus(client, 0));
    EXPECT_TRUE(client.StatusIsError());
    EXPECT_EQ(client.StatusText(), "Incomming packet length too large");
}

TEST_F(MonitorXwkIpClient, UnsolicitedFramesThatDoNotFitAreDroppedAndCounted)
{
    monitor::XwkIpClient client(2048, 1);
    ASSERT_GE(connect(client), 0);
    ASSERT_TRUE(station.waitForConnections(1, 5s));
    const std::uint8_t byte = 1;
    // 0x0100 marks the first frame as unsolicited; the second, with flags 0, is taken as a
    // response. The order matters: once the second has been read, the first has been dealt with,
    // and the drop count can be checked without another wait.
    station.sendFrame(kEcho, 0x0100, std::span(&byte, 1));
    station.sendFrame(kEcho, 0, std::span(&byte, 1));
    monitor::ReceivedFrame frame {};
    ASSERT_EQ(readOne(client, frame), 1) << "the response behind it still arrives";
    EXPECT_EQ(frame.flags, 0);
    EXPECT_EQ(client.DroppedIndications(), 1u);
}

TEST(MonitorLoginPayload, FitsOrSaysWhatDidNot)
{
    char buffer[64];
    EXPECT_EQ(monitor::XwkIpClient::BuildLoginPayload("admin", "secret", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "admin:c2VjcmV0");
    EXPECT_EQ(monitor::XwkIpClient::BuildLoginPayload("admin", "", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "admin:");

    // Size 15 holds everything (5 + 1 + 8 + 1). Size 7 holds "admin:" and its zero but no
    // password, giving -4; size 6 has no room for the colon, giving -3; size 5 cannot hold the
    // name with its zero, giving -2.
    struct Case {
        std::size_t size;
        int result;
    };
    // "admin" 5, ":" 1, "c2VjcmV0" 8, and the terminating zero.
    const Case cases[] = {{15, 0}, {14, -4}, {7, -4}, {6, -3}, {5, -2}, {1, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Filling with 'x' proves that the zero found at the end was written by the call. It also
        // keeps 'c', the first letter of the encoded password, out of the buffer beforehand.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(monitor::XwkIpClient::BuildLoginPayload("admin", "secret", buffer, c.size), c.result);
        EXPECT_EQ(buffer[c.size - 1], '\0');
        if (c.result == -4) {
            EXPECT_EQ(std::strchr(buffer, 'c'), nullptr) << "no part of the password stays";
        }
    }
    EXPECT_EQ(monitor::XwkIpClient::BuildLoginPayload("admin", "secret", nullptr, 64), -1);
}

} // namespace
