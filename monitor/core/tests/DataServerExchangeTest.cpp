// The client against the simulated head station over loopback TCP.
#include "monitor/base/DebugLogClass.h"
#include "monitor/core/DataServerProtocol.h"
#include "monitor/core/HttpQuery.h"
#include "monitor/core/Httphandler.h"
#include "monitor/core/Socketfunc.h"
#include "monitor/core/Transacthandler.h"
#include "tools/headstation-sim/HttpDataServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace monitor;
using headstation::BodyEncoding;
using headstation::HttpFault;
using headstation::HttpDataServer;

constexpr int Timeout = 3000;
constexpr int ShortTimeout = 200; // for answers that never complete

// Looks at one log line at a time, so a text that runs over two entries is not found; pass a piece
// that lies within a single line.
bool logHas(const DebugLogClass& log, const std::string& text)
{
    return std::any_of(log.Lines().begin(), log.Lines().end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Gives a test its own simulator, connection and log. Members are destroyed in reverse order, so
// the client's socket goes before the server it is connected to; keep server declared first.
class DataServerExchange : public testing::Test {
protected:
    // The server must run before its port is read, since the record and the connection both take
    // the port from it. The record's serial number is left at its default, and the tests rely on
    // this to see requests without a cookie. The null argument is the place of the abort flag. A
    // failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        record.clientName = HttpClientName;
        record.address = "127.0.0.1";
        record.port = server.Port();
        record.userName = "admin";
        record.password = "secret";
        socket = ConnectWithTimeout(record.address.c_str(), record.port, nullptr, Timeout, 5000, 1000);
        ASSERT_TRUE(socket.valid());
    }

    // Calls within one test share the socket, response and log. The log therefore gathers the
    // lines of several exchanges, while response is to be dissected before the next call replaces
    // its answer.
    int exchange(const std::string& query, int timeout = Timeout)
    {
        return DoZDTransaction(socket, record, query.c_str(), response, timeout, log);
    }

    HttpDataServer server; // with the firmware's cookie factor: the cookie tests show both sides agree
    DeviceAddressRecord record;
    net::TcpSocket socket;
    HttpResponse response;
    DebugLogClass log;
};

// Compares the complete header text, so an added, dropped or reordered header line fails here, as
// does a missing blank line at the end.
TEST_F(DataServerExchange, RequestBytesWithoutCookieWhileTheSerialIsUnknown)
{
    ASSERT_EQ(exchange("property=sysDeviceName"), TransactionComplete);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rawHeaders, "GET /data_srv.cgi?property=sysDeviceName HTTP/1.1\r\n"
                                      "Host: 127.0.0.1\r\n"
                                      "User-Agent: Ferrovane/1.0\r\n"
                                      "Accept: text/html,text/plain\r\n"
                                      "Connection: keep-alive\r\n"
                                      "\r\n");
}

// With seven bytes to a piece, a line such as the status line is spread over several pieces, so
// the client has to join them before it can judge the message. The device name holds a percent
// sign, which must come back as a single sign and not be taken for the start of an escape.
TEST_F(DataServerExchange, DetailsArriveWholeInPiecesWithEitherBodyForm)
{
    server.UpdateState([](headstation::SimDeviceState& s) { s.deviceName = "Hall 3 100% ok"; });
    server.SetSendPieceSize(7);
    HttpQuery query;
    query.SetCapacity(256);
    query.AddGroup("property");
    for (const char* item : {"sysDeviceName", "serial", "swversion", "macaddr", "uptime", "time", "SerialNoPad",
                             "Maintenance-Enabled"})
        query.AddItem("%s", item);
    // The answer has one major group for each requested item, not for each query group. Eight
    // property items and this one make nine requests, so port-update is found at MajorItems[8]
    // although it belongs to a second query group.
    query.AddGroup("setting");
    query.AddItem("port-update");

    for (BodyEncoding encoding : {BodyEncoding::ContentLength, BodyEncoding::Chunked}) {
        server.SetBodyEncoding(encoding);
        ASSERT_EQ(exchange(query.GetText()), TransactionComplete);
        ASSERT_EQ(response.DisectResponse(false, false), DissectOk);
        ASSERT_EQ(response.MajorItemCount, static_cast<int>(query.GetRequestCount()));
        EXPECT_EQ(response.MajorItems[0].MinorItems[0].DisectedPtrs[0], "Hall 3 100% ok");
        EXPECT_EQ(response.MajorItems[6].MinorItems[0].DisectedPtrs[0], "1234");
        EXPECT_EQ(response.MajorItems[7].MinorItems[0].DisectedPtrs[0], "0");
        EXPECT_EQ(response.MajorItems[8].MinorItems[0].DisectedPtrs[0], "26000");
    }
    // rfind with position 0 can match at the line's start only, which makes it a prefix test. Two
    // answers that each came in one part would give two such lines, so a count above two shows
    // that parts were joined.
    const auto blocks = std::count_if(log.Lines().begin(), log.Lines().end(),
                                      [](const std::string& line) { return line.rfind("HttpBlock (", 0) == 0; });
    EXPECT_GT(blocks, 2); // the answers came in several parts
    EXPECT_EQ(server.ConnectionsAccepted(), 1u); // both exchanges on the kept-alive connection
}

// Two requests give two major groups. The first has four items: two leading ones, the second of
// which is the station count, then one item per station with address and three values. Station 127
// is the second station and so item 2 + 1 = 3. The limits come as two fields of one item, and -20
// shows that signs survive the conversion.
TEST_F(DataServerExchange, NestedBargraphAnswerDissects)
{
    server.UpdateState([](headstation::SimDeviceState& s) {
        s.slots[2].hasBargraph = true;
        s.slots[2].bargraphCount = 2;
        s.slots[2].stations = {{5, 1200, 1300, 1100}, {127, 900, 950, 850}};
        s.slots[2].bargraphLowerLimit = -20;
        s.slots[2].bargraphUpperLimit = 4000;
    });
    ASSERT_EQ(exchange("data=bargraphData:2+bargraphlimit:2"), TransactionComplete);
    ASSERT_EQ(response.DisectResponse(true, false), DissectOk);
    ASSERT_EQ(response.MajorItemCount, 2);
    const HttpResponseGroup& bargraph = response.MajorItems[0];
    ASSERT_EQ(bargraph.MinorItemCount, 4);
    EXPECT_EQ(bargraph.MinorItems[1].DisectedValues[0], 2);
    ASSERT_EQ(bargraph.MinorItems[3].DisectedCount, 4);
    EXPECT_EQ(bargraph.MinorItems[3].DisectedValues, (std::vector<int>{127, 900, 950, 850}));
    EXPECT_EQ(response.MajorItems[1].MinorItems[0].DisectedValues, (std::vector<int>{-20, 4000}));
}

// Sends the same action twice over one connection, first without and then with a serial number in
// the record. The refusal is part of the answer's body: the transaction itself still ends as
// complete, so a caller has to look at the code 403 or 200 in the first field to learn whether the
// action was accepted.
TEST_F(DataServerExchange, CookieOnlyWithKnownSerialAndDecodedByTheHeadStation)
{
    ASSERT_EQ(exchange("action=clearalldata"), TransactionComplete);
    ASSERT_EQ(response.DisectResponse(true, false), DissectOk);
    EXPECT_EQ(response.MajorItems[0].MinorItems[0].DisectedValues[0], 403);
    EXPECT_FALSE(server.Requests().back().hadCookie);

    record.serialNumber = 1234;
    ASSERT_EQ(exchange("action=clearalldata"), TransactionComplete);
    ASSERT_EQ(response.DisectResponse(true, false), DissectOk);
    EXPECT_EQ(response.MajorItems[0].MinorItems[0].DisectedValues[0], 200);
    const auto seen = server.Requests().back();
    EXPECT_TRUE(seen.hadCookie);
    EXPECT_TRUE(seen.cookieValid);
    EXPECT_EQ(seen.cookiePassword, "secret");
    // The operation log never carries the cookie's value.
    EXPECT_TRUE(logHas(log, "Cookie: userpass=admin:<redacted>\r\n"));
    // "Cookie: " has 8 characters, "userpass=" 9 and "admin:" 6, so the encoded password begins at
    // offset 8 + 9 + 6 = 23 and runs to the end of the line. Another user name in SetUp changes
    // this offset.
    const std::string cookieLine = seen.rawHeaders.substr(seen.rawHeaders.find("Cookie: "));
    const std::string encoded = cookieLine.substr(23, cookieLine.find("\r\n") - 23);
    EXPECT_FALSE(logHas(log, encoded));
}

// Checks the request text without a server. The results can be dereferenced directly because these
// records have an address and the query is not empty; the last lines show that without either of
// them no request is built. An empty user name and password still produce a cookie line, with
// nothing on either side of the colon.
TEST(HttpRequest, CookieFormsFollowTheSerialNumber)
{
    DeviceAddressRecord record;
    record.clientName = HttpClientName;
    record.address = "hs1.plant";
    record.serialNumber = 5550; // last digit 0: no shift, the cookie is the password in Base64
    record.userName = "op";
    record.password = "pw";
    EXPECT_NE(BuildHttpRequest(record, DataServerPath, "a=b")->find("\r\nCookie: userpass=op:cHc=\r\n"),
              std::string::npos);
    record.userName.clear();
    record.password.clear();
    EXPECT_NE(BuildHttpRequest(record, DataServerPath, "a=b")->find("\r\nCookie: userpass=:\r\n"), std::string::npos);
    // A password longer than the usual cookie buffer still goes out whole.
    record.serialNumber = 3;
    record.password = std::string(120, 'k');
    const std::string request = *BuildHttpRequest(record, DataServerPath, "a=b");
    // The user name is still empty from the step above, so the password follows "userpass=:"
    // directly, and 10 is the length of that text. Decoding with the simulator's own routine
    // checks that nothing was cut off, without writing the encoded form into the test.
    const std::size_t start = request.find("userpass=:") + 10;
    const std::string encoded = request.substr(start, request.find("\r\n", start) - start);
    EXPECT_EQ(HttpDataServer::DecodeCookiePassword(encoded, 3, headstation::FirmwareCookieMultiplier), record.password);
    EXPECT_FALSE(BuildHttpRequest(record, DataServerPath, ""));
    record.address.clear();
    EXPECT_FALSE(BuildHttpRequest(record, DataServerPath, "a=b"));
}

// One way for an exchange to fail: what the server does, how long the client waits, and the result
// code and piece of log text that must follow.
struct FaultCase {
    const char* name;
    HttpFault fault;
    BodyEncoding encoding;
    int timeout;
    int result;
    const char* logLine;
};

// GoogleTest finds this function by the type of its argument, so it has to stay in the same
// namespace as FaultCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// Cases that can end only by the time-out use the short one, to keep the run quick. An answer that
// is too long ends with the same code in both body forms, but the log line differs: one speaks of
// the announced length, the other of data that does not fit.
const FaultCase faultCases[] = {
    {"silent_peer_times_out", HttpFault::Silent, BodyEncoding::ContentLength, ShortTimeout, TransactionTimeout,
     "HttpResponse (0 bytes):"},
    {"garbage_never_completes", HttpFault::Garbage, BodyEncoding::ContentLength, ShortTimeout, TransactionTimeout,
     "HttpBlock"},
    {"announced_length_too_long", HttpFault::OverLong, BodyEncoding::ContentLength, Timeout, TransactionSocketError,
     "Response announces more than 10239 bytes"},
    {"chunked_body_overflows_the_buffer", HttpFault::OverLong, BodyEncoding::Chunked, Timeout, TransactionSocketError,
     "Response does not fit into 10239 bytes"},
    {"endless_body", HttpFault::Endless, BodyEncoding::ContentLength, Timeout, TransactionSocketError,
     "Response announces more than 10239 bytes"},
    {"endless_chunks", HttpFault::Endless, BodyEncoding::Chunked, Timeout, TransactionSocketError,
     "Response does not fit into 10239 bytes"},
    {"broken_chunks", HttpFault::BrokenChunks, BodyEncoding::Chunked, Timeout, TransactionNoRequest,
     "Incomplete/errorous message received: 1"},
    // A close is noticed when it happens; with the long time-out a missed close would end as 2.
    {"close_is_noticed_at_once", HttpFault::CloseEarly, BodyEncoding::ContentLength, 60000, TransactionSocketError,
     "Connection closed by the head station"},
};

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ExchangeFaults : public DataServerExchange, public testing::WithParamInterface<FaultCase> {};

// After a failed exchange the response must still be usable: DissectOk with no groups means an
// empty body in an existing buffer, since a response without a buffer would give DissectNoBuffer.
// Bytes received before the failure must not show up as an answer.
TEST_P(ExchangeFaults, EndWithTheirCodeAndLeaveNoBody)
{
    const FaultCase& c = GetParam();
    server.SetFault(c.fault);
    server.SetBodyEncoding(c.encoding);
    // At 1000 bytes a piece, going past 10239 bytes takes at least eleven pieces, so the limit is
    // met in the middle of receiving and not by the first block.
    server.SetSendPieceSize(1000);
    EXPECT_EQ(exchange("property=sysDeviceName", c.timeout), c.result);
    EXPECT_TRUE(logHas(log, c.logLine)) << c.logLine;
    EXPECT_EQ(response.DisectResponse(false, false), DissectOk);
    EXPECT_EQ(response.MajorItemCount, 0);
}

// The row's name becomes part of the test name, so it must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ExchangeFaults, testing::ValuesIn(faultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectWithTimeout, RefusedMissingAndAbortedConnectionsGiveNoSocket)
{
    int error = 0;
    // A port that was just free: nothing listens there.
    std::uint16_t port = 0;
    {
        // Port 0 lets the system choose a free port. The inner block ends the listener's life,
        // while its number stays in port for the refused connection below.
        net::TcpListener probe = net::TcpListener::listen("127.0.0.1", 0, 1, &error);
        port = probe.port();
    }
    EXPECT_FALSE(ConnectWithTimeout("127.0.0.1", port, nullptr, Timeout, 5000, 1000).valid());
    EXPECT_FALSE(ConnectWithTimeout(nullptr, port, nullptr, Timeout, 5000, 1000).valid());
    EXPECT_FALSE(ConnectWithTimeout("", port, nullptr, Timeout, 5000, 1000).valid());
}

} // namespace

namespace {

// A listener that never accepts, with its queue filled: further connections stay half-open.
struct FullListener {
    // The connection results are ignored on purpose: the second attempt is expected to run into
    // its 50 ms limit. Both sockets stay open as members, because closing them could free the
    // queue again.
    FullListener()
    {
        int error = 0;
        listener = net::TcpListener::listen("127.0.0.1", 0, 0, &error);
        const auto address = net::resolveTcp("127.0.0.1", listener.port()).addresses.at(0);
        for (auto& socket : queued) {
            socket = net::TcpSocket::open(AF_INET, &error);
            socket.connect(address, std::chrono::milliseconds(50));
        }
    }
    net::TcpListener listener;
    net::TcpSocket queued[2]; // the first fills the queue, the second already waits
};

// The flag is set and the waker woken before the calls, so both signals must count even when they
// precede the wait. The flag is const here: connecting may read it but not reset it. An ignored
// signal would hold the test for the 60000 ms time-out.
TEST(ConnectWithTimeout, AbortFlagOrWakerEndTheWait)
{
    FullListener full;
    const std::atomic<bool> abort{true};
    EXPECT_FALSE(ConnectWithTimeout("127.0.0.1", full.listener.port(), &abort, 60000, 5000, 1000).valid());
    net::Waker waker;
    waker.wake();
    EXPECT_FALSE(ConnectWithTimeout("127.0.0.1", full.listener.port(), nullptr, 60000, 5000, 1000, &waker).valid());
}

} // namespace
