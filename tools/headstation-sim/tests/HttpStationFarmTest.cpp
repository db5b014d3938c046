// Many stations' data servers in one process, spoken to with plain sockets.
#include "platform/net/TcpSocket.h"
#include "tools/headstation-sim/HttpStationFarm.h"
#include "tools/headstation-sim/tests/SimProgram.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Talks to simulated data servers over real loopback connections, first to a farm inside the test
// process, then to the separate simulator program. A test learns a port from the farm or from the
// lines the program prints, connects here, writes raw HTTP requests and hands the socket to
// bodies(), which cuts the answers back out of the byte stream. A port belongs to one station, so
// the port chosen decides whose state answers.
net::TcpSocket connectTo(std::uint16_t port)
{
    const auto resolved = net::resolveTcp("127.0.0.1", port);
    int error = 0;
    net::TcpSocket socket = net::TcpSocket::open(resolved.addresses.at(0).family(), &error);
    EXPECT_EQ(socket.connect(resolved.addresses.at(0), 2000ms), 0);
    return socket;
}

// Reads answers with a Content-Length until `count` bodies have come.
std::vector<std::string> bodies(net::TcpSocket& socket, std::size_t count)
{
    std::vector<std::string> found;
    // Received bytes not yet cut into answers; a read may end inside a header or bring along the
    // start of the following answer.
    std::string pending;
    char block[4096];
    // A pass either takes out one answer or reads once, so the bound ends the loop even if the
    // server keeps sending without completing an answer.
    for (int i = 0; i < 200 && found.size() < count; ++i) {
        const std::size_t end = pending.find("\r\n\r\n");
        if (end != std::string::npos) {
            // The name, colon and space are 16 characters, so the number begins at at + 16.
            const std::size_t at = pending.find("Content-Length: ");
            const std::size_t length = std::stoul(pending.substr(at + 16));
            if (pending.size() >= end + 4 + length) {
                found.push_back(pending.substr(end + 4, length));
                pending.erase(0, end + 4 + length);
                // Another complete answer may already be pending: when two pipelined answers
                // arrive in one block, reading first would wait 2000ms for bytes that are not
                // coming.
                continue;
            }
        }
        const net::IoResult got = socket.readSome(block, sizeof block, 2000ms);
        if (got.status != net::IoResult::Status::Ok)
            break;
        pending.append(block, got.count);
    }
    return found;
}

TEST(HttpStationFarm, EachStationAnswersFromItsOwnStateAlsoToPipelinedRequests)
{
    headstation::HttpStationFarm farm;
    headstation::HttpStationFarm::Options options;
    options.stations = 3;
    options.threads = 2;
    ASSERT_TRUE(farm.Start(options));
    ASSERT_EQ(farm.Count(), 3u);
    farm.Station(1).UpdateState([](headstation::SimDeviceState& s) { s.deviceName = "second"; });
    // Only station 1 is told to record, so its two requests are found below while station 0, which
    // answered as many, has none.
    farm.Station(1).SetRecordRequests(true);

    std::vector<std::string> answers;
    for (std::size_t station : {0u, 1u}) {
        net::TcpSocket socket = connectTo(farm.Port(station));
        const std::string request = "GET /data_srv.cgi?property=sysDeviceName HTTP/1.1\r\nHost: x\r\n\r\n";
        const std::string twice = request + "GET /data_srv.cgi?property=SerialNoPad HTTP/1.1\r\nHost: x\r\n\r\n";
        ASSERT_EQ(socket.writeAll(twice.data(), twice.size(), 2000ms).status, net::IoResult::Status::Ok);
        for (const std::string& body : bodies(socket, 2))
            answers.push_back(body);
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"ZanDrolix head station", "1234", "second", "1234"}));
    EXPECT_EQ(farm.Station(1).Requests().size(), 2u);
    EXPECT_TRUE(farm.Station(0).Requests().empty());
    EXPECT_EQ(farm.ConnectionsAccepted(), 2u);
    farm.Stop();
}

TEST(HeadstationSimProgram, RunsTheHttpSideOfEveryStation)
{
    simtest::SimProgram program({"--count", "2", "--sides", "http"});
    ASSERT_TRUE(program.started());

    std::vector<unsigned> ports;
    std::string line;
    // The order of the lines matters: ports[1] is taken as the second station, whose serial number
    // is 1000 + 1.
    for (int i = 0; i < 2 && !(line = program.readLine()).empty(); ++i) {
        unsigned number = 0, port = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "headstation %u http 127.0.0.1:%u", &number, &port), 2) << line;
        ports.push_back(port);
    }
    ASSERT_EQ(ports.size(), 2u);
    net::TcpSocket socket = connectTo(static_cast<std::uint16_t>(ports[1]));
    const std::string request = "GET /data_srv.cgi?property=SerialNoPad HTTP/1.1\r\nHost: x\r\n\r\n";
    socket.writeAll(request.data(), request.size(), 2000ms);
    EXPECT_EQ(bodies(socket, 1), std::vector<std::string>{"1001"});

    EXPECT_TRUE(program.terminate()) << "the program did not end cleanly on SIGTERM";
}

// Both kinds of data server the program runs: the stations' own serial numbers from 1000, as the text
// the monitor shows ("serial") and as the number it encodes the cookie with ("SerialNoPad").
TEST(HeadstationSimProgram, EveryDataServerReportsItsStationsSerialNumber)
{
    for (const char* sides : {"http", "update"}) {
        SCOPED_TRACE(sides);
        simtest::SimProgram program({"--count", "2", "--sides", sides});
        ASSERT_TRUE(program.started());
        std::vector<unsigned> ports;
        std::string line;
        // Lines of another form are passed over and an empty one ends the search, so too few ports
        // fail the count below.
        while (ports.size() < 2 && !(line = program.readLine()).empty()) {
            unsigned number = 0, port = 0;
            if (std::sscanf(line.c_str(), "headstation %u http 127.0.0.1:%u", &number, &port) == 2)
                ports.push_back(port);
        }
        ASSERT_EQ(ports.size(), 2u);

        std::vector<std::string> answers;
        for (unsigned port : ports) {
            net::TcpSocket socket = connectTo(static_cast<std::uint16_t>(port));
            const std::string request = "GET /data_srv.cgi?property=serial+SerialNoPad HTTP/1.1\r\nHost: x\r\n\r\n";
            socket.writeAll(request.data(), request.size(), 2000ms);
            for (const std::string& body : bodies(socket, 1))
                answers.push_back(body);
        }
        // 0x1D separates the values of the two properties asked for with "+". The literals are
        // split because a hex escape takes in all hex digits that follow, so "\x1D1000" would be
        // read as one oversized character.
        EXPECT_EQ(answers, (std::vector<std::string>{"1000\x1D" "1000", "1001\x1D" "1001"}));
        EXPECT_TRUE(program.terminate());
    }
}

} // namespace
