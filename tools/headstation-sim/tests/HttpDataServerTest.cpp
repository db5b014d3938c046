// The simulated data server on its own, spoken to with plain sockets.
#include "platform/net/TcpSocket.h"
#include "tools/headstation-sim/HttpDataServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using headstation::HttpDataServer;

// Starts an HttpDataServer on loopback and checks its answers, login cookie, request record and
// restarts. get sends its requests over the one connection SetUp opened, so the server must keep
// it open between answers; state the answers don't show is set or read in-process. In an answer,
// byte 0x1D separates the groups, one per requested item, and 0x1F the fields within a group.
constexpr std::uint8_t Multiplier = 7;

class HttpDataServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        const auto resolved = net::resolveTcp("127.0.0.1", server.Port());
        ASSERT_FALSE(resolved.addresses.empty());
        int error = 0;
        socket = net::TcpSocket::open(resolved.addresses[0].family(), &error);
        ASSERT_EQ(socket.connect(resolved.addresses[0], 2000ms), 0);
    }

    // Sends one GET and reads one answer with a Content-Length.
    std::string get(const std::string& target, const std::string& extraHeaders = "")
    {
        // extraHeaders has to bring its own line ends; the last CRLF is the empty line that closes
        // the header.
        const std::string request = "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + extraHeaders + "\r\n";
        EXPECT_EQ(socket.writeAll(request.data(), request.size(), 2000ms).status, net::IoResult::Status::Ok);
        std::string answer;
        char block[1024];
        for (int i = 0; i < 200; ++i) {
            const std::size_t end = answer.find("\r\n\r\n");
            if (end != std::string::npos) {
                const std::size_t at = answer.find("Content-Length: ");
                // 16 is the length of "Content-Length: ", and stoul stops at the line end. Until
                // the header, its 4 closing bytes and the whole body are in, the loop reads on, so
                // an answer may come in pieces.
                const std::size_t length = std::stoul(answer.substr(at + 16));
                if (answer.size() >= end + 4 + length)
                    return answer.substr(end + 4, length);
            }
            const net::IoResult got = socket.readSome(block, sizeof block, 2000ms);
            if (got.status != net::IoResult::Status::Ok)
                break;
            answer.append(block, got.count);
        }
        ADD_FAILURE() << "no whole answer: " << answer;
        return {};
    }

    HttpDataServer server{Multiplier};
    net::TcpSocket socket;
};

TEST_F(HttpDataServerTest, AnswersOneGroupPerItemInOrder)
{
    server.UpdateState([](headstation::SimDeviceState& s) {
        s.livelists[1][2] = 0x42;
        s.statistics[4][0][127] = 9;
    });
    const std::string body = get("/data_srv.cgi?data=livelist:1+nonsense&data=statistics:4:0");
    const std::size_t first = body.find('\x1D');
    const std::size_t second = body.find('\x1D', first + 1);
    ASSERT_NE(second, std::string::npos);
    // Entry 2 holds 0x42 and is written in hex without a prefix. The literals are split because a
    // hex escape swallows the hex digits after it: "\x1F0" would be read as one escape.
    EXPECT_EQ(body.substr(0, 8), "0\x1F" "0\x1F" "42\x1F" "0");
    EXPECT_EQ(body.substr(first + 1, second - first - 1), ""); // an unknown item: one empty field
    EXPECT_EQ(body.substr(body.size() - 2), "\x1F" "9");
    EXPECT_EQ(get("/other.cgi"), "Not found");
}

TEST_F(HttpDataServerTest, ActionsNeedTheDecodedCookie)
{
    EXPECT_EQ(get("/data_srv.cgi?action=EnableMaintenanceMode:15"), "403\x1F" "Forbidden");
    // Serial 1234 shifts every byte by 4 * 7 = 28: "secret" -> "\x8F\x81\x7F\x8E\x81\x90" = "j4F/joGQ".
    EXPECT_EQ(get("/data_srv.cgi?action=EnableMaintenanceMode:15&property=Maintenance-Enabled",
                  "Cookie: userpass=admin:j4F/joGQ\r\n"),
              "200\x1F" "OK\x1D" "15");
    EXPECT_TRUE(server.Requests().back().cookieValid);
    // The action took effect before the property of the same request was read, as the 15 in the
    // answer shows.
    EXPECT_EQ(server.State().maintenanceMask, 15);
}

TEST_F(HttpDataServerTest, AnswersEveryRequestWhileItsRecordKeepsOnlyTheNewestOrNone)
{
    struct Case {
        const char* name;
        bool record;
        std::vector<std::string> keptQueries;
    };
    // Six requests per case, told apart by n: with the limit of 2, n=4 and n=5 stay and 4 are
    // dropped; with the record off all 6 count as dropped.
    const Case cases[] = {{"off", false, {}}, {"past its bound", true, {"property=sysDeviceName&n=4", "property=sysDeviceName&n=5"}}};
    for (const Case& c : cases) {
        server.RecordOfRequests().clear();
        server.SetRecordRequests(c.record);
        server.RecordOfRequests().setLimit(2);
        for (int n = 0; n < 6; ++n)
            ASSERT_EQ(get("/data_srv.cgi?property=sysDeviceName&n=" + std::to_string(n)).substr(0, 22), "ZanDrolix head station")
                << c.name;
        std::vector<std::string> queries;
        for (const headstation::SimRequest& request : server.Requests())
            queries.push_back(request.query);
        EXPECT_EQ(queries, c.keptQueries) << c.name;
        EXPECT_EQ(server.RecordOfRequests().droppedCount(), 6 - c.keptQueries.size()) << c.name;
    }
}

TEST_F(HttpDataServerTest, AStationRestartingWhileItIsStoppedTakesTurnsAndServesAgain)
{
    // A station's restart starts its server on one thread while an update stops it on another;
    // each call runs wholly before or after the other (ThreadSanitizer checks the turns).
    const std::uint16_t port = server.Port();
    // Gives up the fixture's connection before the server goes down; SetUp opens a new one at the
    // end.
    socket = net::TcpSocket();
    std::atomic<bool> restarting{true};
    std::thread updater([&] {
        while (restarting.load()) {
            server.Stop();
            std::this_thread::yield();
        }
    });
    for (int restart = 0; restart < 1000; ++restart) {
        server.Start("127.0.0.1", port);
        std::this_thread::yield();
    }
    restarting = false;
    updater.join();
    // Either thread may have made the last call, so the server may be up or down here. Stopping it
    // gives SetUp the same starting point in both cases.
    server.Stop();
    SetUp();
    EXPECT_EQ(get("/other.cgi"), "Not found");
}

TEST(HttpDataServerCookie, DecodesOnlyWellFormedBase64)
{
    // The shift is the serial number's last digit times Multiplier: 1234 gives 28, taken off each
    // decoded byte (0x8F becomes 's'), while 10 gives 0, so "cHc=" is plain Base64 of "pw".
    EXPECT_EQ(HttpDataServer::DecodeCookiePassword("j4F/joGQ", 1234, Multiplier), "secret");
    EXPECT_EQ(HttpDataServer::DecodeCookiePassword("cHc=", 10, Multiplier), "pw");
    EXPECT_EQ(HttpDataServer::DecodeCookiePassword("", 10, Multiplier), "");
    // In turn: a missing pad, a pad inside the group, a character outside the alphabet, and data
    // after a pad. Each gives no value at all, not a partial password.
    for (const char* bad : {"cHc", "c=Hc", "cH*=", "cHc=cHc="})
        EXPECT_FALSE(HttpDataServer::DecodeCookiePassword(bad, 10, Multiplier)) << bad;
}

} // namespace
