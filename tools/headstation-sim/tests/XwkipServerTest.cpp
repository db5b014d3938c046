// The simulated head station checked from the wire: requests and expected answers are written out
// byte by byte here, so the station's frame code is judged against the protocol, not against itself.
#include "tools/headstation-sim/XwkipServer.h"
#include "tools/headstation-sim/tests/SimProgram.h"
#include "tools/testsupport/TempDir.h"

#include "platform/net/SocketAddress.h"
#include "platform/net/TcpSocket.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using headstation::XwkipServer;

using simtest::kWait;

// Shrinks the result to the bytes that arrived within kWait, so a missing or partial answer shows
// up as a short vector, which callers detect by comparing size or content.
Bytes readBytes(net::TcpSocket& socket, std::size_t count)
{
    Bytes bytes(count);
    const net::IoResult read = socket.readAll(bytes.data(), bytes.size(), kWait);
    bytes.resize(read.count);
    return bytes;
}

// A request frame as the driver would write it: length, command, flags, payload, then the sum of
// every byte plus its position from the command on.
Bytes request(std::uint16_t command, const Bytes& payload)
{
    // The length counts the whole frame: 2 bytes each for length, command, flags and sum make 8,
    // plus the payload. Numbers go low byte first, so command 517 (0x0205) is written 05 02.
    Bytes frame {static_cast<std::uint8_t>((payload.size() + 8) & 0xFF), static_cast<std::uint8_t>((payload.size() + 8) >> 8),
        static_cast<std::uint8_t>(command & 0xFF), static_cast<std::uint8_t>(command >> 8), 0, 0};
    for (std::uint8_t byte : payload)
        frame.push_back(byte);
    // The sum starts at index 2, leaving out the length, and positions count from 0 there. Command
    // 517 without payload gives (5+0) + (2+1) + (0+2) + (0+3) = 13, sent as 0D 00.
    unsigned sum = 0;
    for (std::size_t i = 2; i < frame.size(); ++i)
        sum += frame[i] + static_cast<unsigned>(i - 2);
    frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    frame.push_back(static_cast<std::uint8_t>((sum >> 8) & 0xFF));
    return frame;
}

// The login text travels with a closing NUL as part of the payload, so it counts in both length
// and sum. The "no NUL" step below builds its payload by hand to leave that byte out.
Bytes loginPayload(const std::string& text)
{
    Bytes payload(text.begin(), text.end());
    payload.push_back(0);
    return payload;
}

TEST(XwkipServer, AnswersAnUnknownCommandWithCommandZero)
{
    XwkipServer station;
    ASSERT_TRUE(station.start());
    net::TcpSocket socket = simtest::ConnectToStation(station.port());
    // Command 256 with the one-byte payload 5, written out rather than built by request(): length
    // 8 + 1 = 9, sum (0+0) + (1+1) + (0+2) + (0+3) + (5+4) = 16, or 0x10.
    const Bytes selectNetwork {0x09, 0x00, 0x00, 0x01, 0x00, 0x00, 0x05, 0x10, 0x00};
    socket.writeAll(selectNetwork.data(), selectNetwork.size(), kWait);
    // command 0, result code 1; checksum (0+0) + (0+1) + (1+2) + (0+3) = 7
    EXPECT_EQ(readBytes(socket, 8), (Bytes {0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x07, 0x00}));
    ASSERT_TRUE(station.waitForRequests(1, kWait));
    EXPECT_EQ(station.received()[0].frame.command, 256);
    EXPECT_EQ(station.received()[0].frame.payload, Bytes {5});
}

TEST(XwkipServer, LogsInWithNameAndBase64PasswordBeforeHandingOutItsFunctions)
{
    XwkipServer::Options options;
    options.loginRequired = true;
    options.user = "admin";
    options.password = "secret";
    XwkipServer station(options);
    ASSERT_TRUE(station.start());
    net::TcpSocket socket = simtest::ConnectToStation(station.port());

    struct Step {
        const char* name;
        Bytes frame;
        std::uint16_t command;
        std::uint8_t result;
    };
    // The order matters, as all steps share one connection: the same claim is refused with result
    // 1 at first and accepted with 0 once the fourth step has logged in. The wrong password
    // differs from the right one in its last character only, and the "no NUL" payload is the right
    // one without its final byte.
    const Step steps[] = {
        {"claim before login", request(517, {}), 517, 1},
        {"wrong password", request(1, loginPayload("admin:c2VjcmVU")), 1, 1},
        {"no NUL", request(1, Bytes {'a', 'd', 'm', 'i', 'n', ':', 'c', '2', 'V', 'j', 'c', 'm', 'V', '0'}), 1, 1},
        {"right password", request(1, loginPayload("admin:c2VjcmV0")), 1, 0},
        {"claim after login", request(517, {}), 517, 0},
    };
    for (const auto& step : steps) {
        socket.writeAll(step.frame.data(), step.frame.size(), kWait);
        const Bytes answer = readBytes(socket, 8);
        // Stops the test on a short answer, since the checks below index into it.
        ASSERT_EQ(answer.size(), 8u) << step.name;
        EXPECT_EQ(answer[2] | (answer[3] << 8), step.command) << step.name;
        EXPECT_EQ(answer[4], step.result) << step.name;
    }
}

TEST(XwkipServer, RecordsABrokenRequestWithoutAnsweringIt)
{
    XwkipServer station;
    ASSERT_TRUE(station.start());
    net::TcpSocket socket = simtest::ConnectToStation(station.port());
    Bytes bad = request(263, {});
    // Flips a bit in the sum's high byte, turning 14 into 270. The length stays correct, so the
    // station can still tell where this frame ends and the good one begins.
    bad.back() ^= 0x01;
    const Bytes good = request(264, {});
    socket.writeAll(bad.data(), bad.size(), kWait);
    socket.writeAll(good.data(), good.size(), kWait);
    ASSERT_TRUE(station.waitForRequests(2, kWait));
    EXPECT_EQ(station.received()[0].problem, "bad checksum");
    EXPECT_EQ(station.received()[0].raw, bad);
    EXPECT_EQ(station.received()[1].problem, "");
    const Bytes answer = readBytes(socket, 8);
    EXPECT_EQ(answer[2] | (answer[3] << 8), 0) << "only the sound request is answered";
}

TEST(XwkipServer, AnswersEveryRequestWhileItsRecordKeepsOnlyTheNewestOrNone)
{
    struct Case {
        const char* name;
        bool enabled;
        std::size_t limit;
        std::size_t kept;
    };
    // With the broken frame sent last, 41 requests arrive. A record bounded at 16 drops 25 and
    // keeps networks 25 to 39 plus the broken one; a disabled record drops all 41, although its
    // limit is 16 as well.
    constexpr std::size_t kRequests = 40;
    for (const Case& c : {Case {"off", false, 16, 0}, Case {"past its bound", true, 16, 16}}) {
        XwkipServer station;
        station.receivedRecord().setEnabled(c.enabled);
        station.receivedRecord().setLimit(c.limit);
        ASSERT_TRUE(station.start()) << c.name;
        net::TcpSocket socket = simtest::ConnectToStation(station.port());
        for (std::size_t i = 0; i < kRequests; ++i) {
            // Network i: the payload tells the requests apart.
            const Bytes frame = request(256, {static_cast<std::uint8_t>(i)});
            socket.writeAll(frame.data(), frame.size(), kWait);
            ASSERT_EQ(readBytes(socket, 8).size(), 8u) << c.name << ": request " << i << " unanswered";
        }
        // A length of 7 is below the 8 bytes of a frame without payload, so these two bytes are
        // enough for the station to record a bad length.
        const Bytes broken {0x07, 0x00};
        socket.writeAll(broken.data(), broken.size(), kWait);
        // This wait counts all arrivals, the broken one included and even with the record off,
        // whereas requestCount(256) below stays at the 40 sound ones.
        EXPECT_TRUE(station.waitForRequests(kRequests + 1, kWait)) << c.name;
        EXPECT_EQ(station.requestCount(256), kRequests) << c.name << ": sound requests are counted, kept or not";
        EXPECT_EQ(station.receivedRecord().droppedCount(), kRequests + 1 - c.kept) << c.name;
        const auto kept = station.received();
        ASSERT_EQ(kept.size(), c.kept) << c.name;
        if (!kept.empty()) {
            EXPECT_EQ(kept.front().frame.payload, Bytes {static_cast<std::uint8_t>(kRequests + 1 - c.kept)}) << c.name;
            EXPECT_EQ(kept.back().problem, "bad length 7") << c.name;
        }
        // Clearing resets the per-command counts too, not just the kept requests.
        station.clearReceived();
        EXPECT_EQ(station.requestCount(256), 0u) << c.name;
    }
}

TEST(XwkipServer, RefusesAConnectionBeyondItsLimit)
{
    XwkipServer::Options options;
    options.maxConnections = 1;
    XwkipServer station(options);
    ASSERT_TRUE(station.start());
    net::TcpSocket first = simtest::ConnectToStation(station.port());
    // A connect can succeed before the station has accepted it, so the test waits until the first
    // connection is counted; only then is the limit of 1 known to be used up.
    ASSERT_TRUE(station.waitForConnections(1, kWait));
    net::TcpSocket second = simtest::ConnectToStation(station.port());
    // command 4, result code 3 ("connection limit"); checksum (4+0) + (0+1) + (3+2) + (0+3) = 13
    EXPECT_EQ(readBytes(second, 9), (Bytes {0x08, 0x00, 0x04, 0x00, 0x03, 0x00, 0x0D, 0x00}));
    EXPECT_EQ(station.connectionCount(), 1u);
}

TEST(XwkipServer, PacksItsAnswersWhenThatIsShorter)
{
    XwkipServer station;
    ASSERT_TRUE(station.start());
    // The handler returns 32 equal bytes, a payload that would make a frame of 40 bytes unpacked;
    // packed it takes 8 + 4 = 12.
    station.setHandler(264, [](const headstation::XwkipRequest&, headstation::Session&) {
        return std::vector<headstation::XwkipAnswer> {{264, 0, Bytes(32, 0x55)}};
    });
    net::TcpSocket socket = simtest::ConnectToStation(station.port());
    const Bytes liveList = request(264, {});
    socket.writeAll(liveList.data(), liveList.size(), kWait);
    // escape 27, then the run of 32 as one triple: 4 bytes packed
    const Bytes answer = readBytes(socket, 12);
    // Byte 5 is 0x02 here, where the plain answers above carry 0. The comparison stops after 10
    // bytes, leaving out the two of the sum.
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 10), (Bytes {12, 0, 0x08, 0x01, 0x00, 0x02, 27, 27, 32, 0x55}));
}

// The program: stations on free ports, one line each, ended by SIGTERM.
TEST(HeadstationSim, RunsSeveralStationsUntilTerminated)
{
    simtest::SimProgram program({"--count", "2"});
    ASSERT_TRUE(program.started());

    std::vector<unsigned> ports;
    std::string line;
    // An empty line means the output has ended, so a program that quits early leaves the loop and
    // fails the port count below.
    for (int i = 0; i < 2 && !(line = program.readLine()).empty(); ++i) {
        unsigned number = 0, port = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "headstation %u xwkip 127.0.0.1:%u", &number, &port), 2) << line;
        EXPECT_EQ(number, static_cast<unsigned>(i + 1));
        ports.push_back(port);
    }
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_NE(ports[0], ports[1]);
    // Both stations must answer on their own port while the one process runs them side by side.
    for (unsigned port : ports) {
        net::TcpSocket socket = simtest::ConnectToStation(static_cast<std::uint16_t>(port));
        const Bytes claim = request(517, {});
        socket.writeAll(claim.data(), claim.size(), kWait);
        EXPECT_EQ(readBytes(socket, 8).size(), 8u);
    }

    EXPECT_TRUE(program.terminate()) << "the program did not end cleanly on SIGTERM";
}

} // namespace
