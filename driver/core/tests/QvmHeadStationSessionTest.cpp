// The head-station commands through the driver's pipe, against the simulated head station: the pipe
// server runs in this process with the real session, the client is a real pipe, the head station a
// real TCP peer on loopback.
#include "driver/core/QvmHeadStationSession.h"

#include "driver/common/DriverConfig.h"
#include "driver/common/StorageNode.h"
#include "driver/core/HeadStationLink.h"
#include "driver/core/QvmServer.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/Win32Error.h"
#include "tools/headstation-sim/ProfibusMaster.h"
#include "tools/headstation-sim/XwkipServer.h"
#include "tools/testsupport/FakeClock.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace quandrix;
using namespace std::chrono_literals;
using Replies = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Upper bound for a single pipe operation, so that a missing reply fails the test instead of
// hanging it.
constexpr std::uint32_t WaitMs = 5000;
// The encoded form of this password is written out in the traffic-log check further down; change
// both together.
constexpr std::string_view Password = "s3cret:pw";

// Builds the message that accompanies many failures: Event("Unable to connect") gives
// #InterfaceStatusChanged "Error","Unable to connect".
std::string Event(std::string_view reason)
{
    return "#InterfaceStatusChanged \"Error\",\"" + std::string(reason) + "\"";
}

// The keys of a configuration file; an empty value leaves the key out.
struct Config {
    std::string ipNr = "127.0.0.1";
    // Filled in by SetUp, since the simulated station's port is known only once it is running.
    std::string portNr;
    std::string usePassword = "1";
    std::string usernamecode = "1";
    // Held in plain form here; WriteConfig scrambles it for the file.
    std::string password = std::string(Password);
    std::string networknr = "0";
    // Chosen larger than one byte can hold, so that the limit of 255 in the request to go online
    // is exercised.
    std::string connectTimeout = "300";
};

// Each test gets its own simulated station, bus master, driver server and named client. Tests
// change config and call WriteConfig to influence the next Connect. The members are public because
// the lambdas in the test tables reach them through a fixture reference.
class HeadStationSessionTest : public testing::Test {
public:
    void SetUp() override
    {
        headstation::XwkipServer::Options options;
        options.loginRequired = true;
        options.password = std::string(Password);
        station = std::make_unique<headstation::XwkipServer>(options);
        ASSERT_TRUE(station->start());
        master = std::make_unique<headstation::ProfibusMaster>(*station);
        const std::string name = "ZANdrolix DP";
        headstation::SimSlave slave;
        // This length, not the one given in a C2ReadReq, is what later appears in the read
        // request.
        slave.maxLength = 64;
        // Records are keyed by slot and index. The flag tells whether the record may be written:
        // this one refuses a write, the next one accepts it.
        slave.records[{0, 1}] = {Bytes(name.begin(), name.end()), false};
        slave.records[{1, 2}] = {{0, 0, 0, 0}, true};
        master->addSlave(3, slave);
        master->addSlave(5, headstation::SimSlave {});
        // The station has to be started before this point, and the file written after it, or the
        // driver would not know where to connect.
        config.portNr = std::to_string(station->port());
        WriteConfig();

        // Set before the server starts, so that the first client already gets a real session.
        SetHeadStationSessionFactory(QvmHeadStationSessionFactory(clock));
        // The name "hs" becomes the end of the pipe name that OpenClient uses.
        ASSERT_EQ(StartQvmServer("hs", configPath), win32::ERROR_SUCCESS);
        // A fatal failure inside a helper ends just the helper. This wrapper makes the caller stop
        // as well.
        ASSERT_NO_FATAL_FAILURE(OpenClient());
    }

    void TearDown() override
    {
        // Closes the client's end first and then stops the server. The factory is cleared last,
        // because it was made with this fixture's clock and must not be left for a later test.
        pipe.close();
        StopQvmServer();
        SetHeadStationSessionFactory({});
    }

    // Builds the whole file anew from config, so a key emptied since the last call disappears from
    // it. The server keeps running, because the file is read again by each Connect.
    void WriteConfig()
    {
        StorageNode root;
        const std::pair<std::string_view, const std::string*> keys[] = {
            {configkey::IpNr, &config.ipNr},           {configkey::PortNr, &config.portNr},
            {configkey::UsePassword, &config.usePassword}, {configkey::Usernamecode, &config.usernamecode},
            {configkey::Networknr, &config.networknr}, {configkey::ConnectTimeout, &config.connectTimeout}};
        for (const auto& [key, value] : keys)
            if (!value->empty())
                root.SetValue(key, *value);
        // Handled apart from the table because the file holds the scrambled form. An empty
        // password leaves the key out, which is the "password missing" case.
        if (!config.password.empty())
            root.SetValue(configkey::Password, *ScrambleDriverPassword(config.password));
        ASSERT_EQ(SaveDriverConfig(root, configPath), 0);
    }

    // A new command client that has named its role.
    void OpenClient()
    {
        // Gives up the previous client first. Naming the role is part of opening, because
        // head-station commands are refused without it.
        pipe.close();
        ASSERT_EQ(win32::MessagePipe::open("\\\\.\\pipe\\QVM_TRACE_SERVER_hs", pipe, WaitMs), win32::ERROR_SUCCESS);
        ASSERT_EQ(Transact("SetClientRole \"VozaDUD\""), Replies {"#SetClientRole ok,\"VozaDUD\""});
    }

    Replies Read(std::size_t count)
    {
        Replies replies;
        for (std::size_t i = 0; i < count; ++i) {
            std::string reply;
            // Gives up at the first timeout instead of waiting again for each further reply. The
            // shorter list then also fails the caller's comparison.
            if (pipe.readMessage(reply, WaitMs) != win32::ERROR_SUCCESS) {
                ADD_FAILURE() << "no reply " << i + 1 << " of " << count;
                break;
            }
            // Messages on the pipe end with a zero byte, which is checked and then cut off so that
            // callers can compare plain text.
            EXPECT_EQ(reply.back(), '\0');
            replies.push_back(reply.substr(0, reply.find('\0')));
        }
        return replies;
    }

    // The count is needed for commands that answer with several messages. Messages nobody asked
    // for are fetched with Read alone.
    Replies Transact(std::string_view command, std::size_t replies = 1)
    {
        EXPECT_EQ(pipe.write(command, WaitMs), win32::ERROR_SUCCESS);
        return Read(replies);
    }

    // Nothing else waits for the client: the next reply is the one to a command sent now.
    void ExpectNoFurtherReplies()
    {
        EXPECT_EQ(Transact("InitCore"), Replies {"#InitCore ok"});
    }

    // Waits (bounded) until the client's head-station connection is down, and a little longer than
    // one pass of the client's thread, so a loss it noticed has reached the reply handler.
    void WaitForTcpClosed()
    {
        const auto link = CurrentHeadStation();
        ASSERT_TRUE(link);
        // At most 500 rounds of 10 ms, about 5 seconds. The sleeps use real time, since the fake
        // clock does not move the TCP connection.
        for (int i = 0; i < 500 && link->GetTcpState() != 0; ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(link->GetTcpState(), 0);
        std::this_thread::sleep_for(150ms);
    }

    std::vector<std::uint16_t> Commands() const
    {
        std::vector<std::uint16_t> commands;
        // In order of arrival, which lets tests compare the exact sequence of steps that a Connect
        // takes.
        for (const auto& request : station->received())
            commands.push_back(request.frame.command);
        return commands;
    }

    // Returns the first matching request. An empty result means either that none came or that its
    // payload was empty, so check Commands as well where that matters.
    Bytes PayloadOf(std::uint16_t command) const
    {
        for (const auto& request : station->received())
            if (request.frame.command == command)
                return request.frame.payload;
        return {};
    }

    testsupport::TempDir dir;
    std::filesystem::path configPath = dir / "Driver.cfg";
    testsupport::FakeClock clock;
    // Changes here reach the driver only after WriteConfig.
    Config config;
    std::unique_ptr<headstation::XwkipServer> station;
    std::unique_ptr<headstation::ProfibusMaster> master;
    win32::MessagePipe pipe;
};

} // namespace

TEST_F(HeadStationSessionTest, ConnectsWithLoginAndServesTheDpV1CommandsAndTheLiveList)
{
    // 0x190 is 400. In the payload of command 257 below it appears as 0x90, 0x01, low byte first;
    // likewise Ttr 20000, which is 0x4E20, fills four bytes as 0x20, 0x4E, 0, 0.
    EXPECT_EQ(Transact("SetPrm BusPrm.TSlot.Val,0x190"), Replies {"#SetPrm ok,BusPrm.TSlot.Val,0x190"});
    EXPECT_EQ(Transact("SetPrm BusPrm.MasterAddr.Val,2"), Replies {"#SetPrm ok,BusPrm.MasterAddr.Val,2"});
    EXPECT_EQ(Transact("Connect"), Replies {"#Connect ok"});
    EXPECT_TRUE(master->online());
    // The fixed order of a Connect: log in (1), claim the functions (517), select the network
    // (256), set the bus parameters (257) and put the master online (262).
    EXPECT_EQ(Commands(), (std::vector<std::uint16_t> {1, 517, 256, 257, 262}));
    // The network number from the configuration, sent as one byte.
    EXPECT_EQ(PayloadOf(256), Bytes {0});
    // master 2, 1.5 Mbit/s (index 6), TSlot 400, MinTsdr 11, MaxTsdr 150, TSet 1, TQuiet 0, GapFactor 10,
    // MaxRetry 1, Ttr 20000, HSA 126, and the closing 1
    EXPECT_EQ(PayloadOf(257), (Bytes {2, 6, 0x90, 0x01, 11, 0x96, 0x00, 0x01, 0x00, 0, 10, 1, 0x20, 0x4E, 0x00, 0x00,
                                      126, 0x01, 0x00}));
    // A configured 300 s does not fit the byte; the master gets the longest time it can carry.
    EXPECT_EQ(PayloadOf(262), Bytes {255});

    // The first reply ties the caller's number 7 to the assigned cref 1, the second reports the
    // outcome. The commands that follow use 1, not 7.
    EXPECT_EQ(Transact("C2Initiate 7,3", 2), (Replies {"#C2InitiateCref ok,7,1", "#C2Initiate+ 1,1"}));
    // Read with the connection's length (64), whatever the command asks; data in upper-case hex.
    EXPECT_EQ(Transact("C2ReadReq 1,0,1,10"), Replies {"#C2ReadReq+ 1,0,1,12,0x5A414E64726F6C6978204450"});
    // The command asked for 10 bytes and still got the record's 12. The length sent to the station
    // sits in byte 5 of the request.
    EXPECT_EQ(station->received().back().frame.payload.at(5), 64);
    EXPECT_EQ(Transact("C2WriteReq 1,1,2,2,0xbeef"), Replies {"#C2WriteReq+ 1,1,2,2"});
    // The record held four bytes before; the write replaces its content, so two are left.
    EXPECT_EQ(master->record(3, 1, 2)->data, (Bytes {0xBE, 0xEF}));
    EXPECT_EQ(Transact("C2WriteReq 1,0,1,1,0x00"), Replies {"#C2WriteReq- 1,128,182,0"});
    EXPECT_EQ(Transact("C2ReadReq 1,9,9,10"), Replies {"#C2ReadReq- 1,128,176,0"});
    // The length says 2 but there is one data byte. The answer has zeros for the codes, just like
    // a read on a cref the client no longer holds, while the two refusals above carry codes.
    EXPECT_EQ(Transact("C2WriteReq 1,1,2,2,0x0A"), Replies {"#C2WriteReq- 1,0,0,0"});

    // The head station aborts the connection: the event once, then the cref is no longer the client's.
    ASSERT_TRUE(master->abortConnection(1, 0x30, 0x02));
    // 0x30 is reported as decimal 48. The message comes without a command, so it is read without
    // sending one.
    EXPECT_EQ(Read(1), Replies {"#C2Abort 1,48,2"});
    EXPECT_EQ(Transact("C2ReadReq 1,0,1,10"), Replies {"#C2ReadReq- 1,0,0,0"});
    EXPECT_EQ(Transact("C2Abort 1,0,0"), Replies {"#C2Abort- 1,0,0"});

    // A station without a slave: the cref is assigned, the connection set-up fails.
    EXPECT_EQ(Transact("C2Initiate 8,40", 2), (Replies {"#C2InitiateCref ok,8,1", "#C2Initiate- 1,128,129,0"}));
    // Cref 1 is handed out again after the failed set-up; a failed attempt does not use a number
    // up.
    EXPECT_EQ(Transact("C2Initiate 9,5", 2), (Replies {"#C2InitiateCref ok,9,1", "#C2Initiate+ 1,1"}));
    EXPECT_EQ(Transact("C2Abort 1,4,5"), Replies {"#C2Abort 1,4,5"});
    // Shows that the failed set-up and the client's own abort have left nothing open at the
    // master.
    EXPECT_TRUE(master->openCrefs().empty());

    master->setStationStatus(1, 2); // another master on the bus is not a slave
    EXPECT_EQ(Transact("GetLiveList"), Replies {"#GetLiveList ok,3,5"});
    // Leading zeros are kept. Six digits are accepted and five are refused.
    EXPECT_EQ(Transact("SetSerialNr \"001234\""), Replies {"#SetSerialNr ok,\"001234\""});
    EXPECT_EQ(Transact("SetSerialNr \"12345\""), Replies {"#SetSerialNr Invalid,\"12345\""});

    EXPECT_EQ(Transact("Disconnect"), Replies {"#Disconnect Ok"});
    // The reply to Disconnect may arrive before the connection is down, so the master's state is
    // checked only after waiting.
    ASSERT_NO_FATAL_FAILURE(WaitForTcpClosed());
    EXPECT_FALSE(master->online());
    EXPECT_EQ(Transact("Disconnect"), Replies {"#Disconnect Connection not active"});
    EXPECT_EQ(Transact("GetLiveList"), Replies {"#GetLiveList Error"});
    ExpectNoFurtherReplies();

    // The traffic log names the user but never shows the password, plain or encoded.
    const auto link = std::dynamic_pointer_cast<ZD_PB_Client>(CurrentHeadStation());
    // The link can still be reached after the disconnect, and its traffic log is read through the
    // concrete client type.
    ASSERT_TRUE(link);
    std::string line, all;
    while (link->GetTrafficLine(line) >= 0)
        all += line + "\n";
    EXPECT_NE(all.find("ZD<< XWKIP_CMD_LOGIN (username=admin)"), std::string::npos);
    EXPECT_NE(all.find("QVM<< #C2ReadReq+ 1,0,1,12,0x5A414E64726F6C6978204450 (cref=1, slot=0, index=1, length=12)"),
              std::string::npos);
    EXPECT_EQ(all.find(Password), std::string::npos);
    EXPECT_EQ(all.find("czNjcmV0OnB3"), std::string::npos);
}

TEST_F(HeadStationSessionTest, TheHeadStationClosingGivesDisconnectAndTheLostEvent)
{
    EXPECT_EQ(Transact("Connect"), Replies {"#Connect ok"});
    EXPECT_EQ(Transact("C2Initiate 1,3", 2), (Replies {"#C2InitiateCref ok,1,1", "#C2Initiate+ 1,1"}));
    // The station ends the connection while cref 1 is open. Two messages follow without a command,
    // and the check after them shows that no separate abort is reported for the open cref.
    station->closeConnections();
    EXPECT_EQ(Read(2), (Replies {"#Disconnect Ok", Event("Connection lost unexpectedly")}));
    ExpectNoFurtherReplies();
    EXPECT_EQ(Transact("Disconnect"), Replies {"#Disconnect Connection not active"});
}

TEST_F(HeadStationSessionTest, ConnectOutcomes)
{
    struct Row {
        std::string name;
        std::function<void(HeadStationSessionTest&)> setUp;
        // Its size also tells how many replies to read; anything beyond that is caught by
        // ExpectNoFurtherReplies.
        Replies expected;
    };
    const std::vector<Row> rows = {
        {"wrong password", [](auto& t) { t.config.password = "other"; }, {"#Connect failed, Login error"}},
        {"no login although the station needs one", [](auto& t) { t.config.usePassword = "0"; },
         {"#Connect failed", Event("Login error (Password required but not set)")}},
        {"password missing", [](auto& t) { t.config.password.clear(); },
         {"#Connect failed", Event("Invalid config file (Username/Password)")}},
        {"UsePassword missing", [](auto& t) { t.config.usePassword.clear(); },
         {"#Connect failed", Event("Invalid config file (UsePassword)")}},
        {"Networknr missing", [](auto& t) { t.config.networknr.clear(); },
         {"#Connect failed", Event("Invalid config file (Network)")}},
        {"network refused", [](auto& t) { t.config.networknr = "7"; },
         {"#Connect failed, Select network error", Event("Unable to select network")}},
        {"bus parameters refused", [](auto& t) { t.master->failNext(headstation::kCmdBusPrmSet, 1); },
         {"#Connect failed, Set busparameters error", Event("Unable to set busparameters")}},
        {"master not put online", [](auto& t) { t.master->failNext(headstation::kCmdFdlConnect, 4); },
         {"#Connect failed", Event("Unable to put master online")}},
        {"refused with command 0",
         [](auto& t) {
             // Replaces the station's answer to the step right after the login. The handler stays
             // in force until the loop clears it.
             t.station->setHandler(517, [](const auto&, auto&) {
                 return std::vector<headstation::XwkipAnswer> {{headstation::kCmdUnknown, 2, {}}};
             });
         },
         {"#Connect failed", Event("Unable to connect")}},
        {"connection lost half-way", [](auto& t) { t.master->closeOn(headstation::kCmdSelectNetwork); },
         {"#Connect failed", Event("Connection lost unexpectedly")}},
        {"no head station listening", [](auto& t) { t.config.portNr = "1"; },
         {"#Connect failed", Event("Unable to establish the TCP connection")}},
        {"no remote host", [](auto& t) { t.config.ipNr.clear(); },
         {"#Connect failed", Event("Invalid config file (RemoteHost/PortNumber)")}},
    };
    // Copied after SetUp, so it already holds the station's port. Each row starts from it, which
    // keeps one row's damage out of the next.
    const Config good = config;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        config = good;
        row.setUp(*this);
        // Must follow the row's set-up, which may have changed config.
        ASSERT_NO_FATAL_FAILURE(WriteConfig());
        EXPECT_EQ(Transact("Connect", row.expected.size()), row.expected);
        ASSERT_NO_FATAL_FAILURE(WaitForTcpClosed());
        ExpectNoFurtherReplies();
        EXPECT_FALSE(master->online());
        // Needed for the row that replaces this handler; otherwise the rows after it would fail at
        // the same step.
        station->setHandler(517, {});
        ASSERT_NO_FATAL_FAILURE(OpenClient());
    }
}

TEST_F(HeadStationSessionTest, AStationAtItsConnectionLimitIsReportedOnce)
{
    headstation::XwkipServer::Options options;
    // With room for no connections, the very first one is already over the limit.
    options.maxConnections = 0;
    headstation::XwkipServer full(options);
    ASSERT_TRUE(full.start());
    config.portNr = std::to_string(full.port());
    ASSERT_NO_FATAL_FAILURE(WriteConfig());
    EXPECT_EQ(Transact("Connect", 2), (Replies {"#Connect failed", Event("Connection limit reached")}));
    ASSERT_NO_FATAL_FAILURE(WaitForTcpClosed());
    // Proves the "once": a second report would be read here in place of the InitCore reply.
    ExpectNoFurtherReplies();
}

TEST_F(HeadStationSessionTest, AFrameTheConnectDoesNotWaitForGoesToTheReplyHandler)
{
    // Holds the Connect at its last step. Plain write is used next, because Transact would wait
    // for a reply that is not due yet.
    master->silenceNext(headstation::kCmdFdlConnect);
    EXPECT_EQ(pipe.write("Connect", WaitMs), win32::ERROR_SUCCESS);
    // Five requests make up a full Connect, the last being the one the master leaves unanswered.
    ASSERT_TRUE(station->waitForRequests(5, std::chrono::milliseconds(WaitMs)));
    ASSERT_EQ(Commands().back(), headstation::kCmdFdlConnect);
    // The live list answers while the master is still waiting for the token ring.
    EXPECT_EQ(Transact("GetLiveList"), Replies {"#GetLiveList ok,3,5"});
    // The test sends the held-back answer itself, with status 0, and the waiting Connect
    // completes.
    station->sendFrame(headstation::kCmdFdlConnect, 0, {});
    EXPECT_EQ(Read(1), Replies {"#Connect ok"});
    ExpectNoFurtherReplies();
}

TEST_F(HeadStationSessionTest, DetectionReportsTheLimitedValuesAndTheDefaultsOfTheRate)
{
    // master 127, unknown baud-rate index 12, TSlot 291, MinTsdr 5, MaxTsdr 200, TSet 3, TQuiet 7,
    // GapFactor 99, MaxRetry 5, Ttr 0x12345678, HSA 200
    master->setDetected({127, 12, 0x23, 0x01, 5, 200, 0, 3, 0, 7, 99, 5, 0x78, 0x56, 0x34, 0x12, 200});
    // Values out of range are limited or replaced: master and HSA become 126, MinTsdr 5 becomes
    // 11, GapFactor 99 becomes 10. The unknown rate is reported as 1500000. TSlot is 0x0123, which
    // is 291, and stays. The three Stat texts fit the reported values: 200 is not above 291, 11
    // not above 200, and 7 is below 11.
    const Replies expected = {
        "@PrmAdded \"BusPrm.MasterAddr.Val\",\"126\"", "@PrmAdded \"BusPrm.Baudrate.Val\",\"1500000\"",
        "@PrmAdded \"BusPrm.TSlot.Val\",\"291\"",      "@PrmAdded \"BusPrm.MinTsdr.Val\",\"11\"",
        "@PrmAdded \"BusPrm.MaxTsdr.Val\",\"200\"",    "@PrmAdded \"BusPrm.TSet.Val\",\"3\"",
        "@PrmAdded \"BusPrm.Tquiet.Val\",\"7\"",       "@PrmAdded \"BusPrm.GapFactor.Val\",\"10\"",
        "@PrmAdded \"BusPrm.Maxretry.Val\",\"1\"",     "@PrmAdded \"BusPrm.HSA.Val\",\"126\"",
        "@PrmAdded \"BusPrm.Ttr.Val\",\"20000\"",      "@PrmAdded \"BusPrm.MinTsdr.Stat\",\"Ok\"",
        "@PrmAdded \"BusPrm.MaxTsdr.Stat\",\"Ok\"",    "@PrmAdded \"BusPrm.TQuiet.Stat\",\"Ok\"",
        "#AutoDetectBusPrms ok"};
    const auto before = clock.now();
    EXPECT_EQ(Transact("AutoDetectBusPrms", expected.size()), expected);
    // Logged in, network selected, the settling time waited, no functions claimed.
    EXPECT_EQ(Commands(), (std::vector<std::uint16_t> {1, 256, 260}));
    // Measured on the fake clock, which the test itself does not move, so the driver's own waiting
    // must have advanced it.
    EXPECT_GE(clock.now() - before, 2500ms);
    // The detection's connection is closed again once the result has been reported.
    ASSERT_TRUE(station->waitForConnections(0, std::chrono::milliseconds(WaitMs)));
    // The tree itself is unchanged.
    EXPECT_EQ(Transact("GetPrm BusPrm.MasterAddr.Val"), Replies {"#GetPrm ok,BusPrm.MasterAddr.Val,\"0\""});
    ExpectNoFurtherReplies();
}

TEST_F(HeadStationSessionTest, DetectionEndings)
{
    struct Row {
        std::string name;
        std::function<void(HeadStationSessionTest&)> setUp;
        std::string then; // a command sent once the detection was asked for
        Replies expected;
    };
    const std::vector<Row> rows = {
        {"aborted",
         [](auto& t) {
             // This master keeps the detection pending so that there is something to abort. It
             // stays in place for the later rows, which end at or before the detection request and
             // so do not depend on its result.
             headstation::ProfibusMaster::Options holding;
             holding.holdDetection = true;
             t.master = std::make_unique<headstation::ProfibusMaster>(*t.station, holding);
         },
         "AbortAutoDetectBusPrms", {"#AbortAutoDetectBusPrms ok"}},
        {"refused", [](auto& t) { t.master->failNext(headstation::kCmdAutoBusPrm, 1); }, "",
         {"#AutoDetectBusPrms Error", Event("Unable to detect busparameters")}},
        {"connection lost", [](auto& t) { t.master->closeOn(headstation::kCmdAutoBusPrm); }, "",
         {"#AutoDetectBusPrms failed", Event("Connection lost unexpectedly")}},
        {"login refused", [](auto& t) { t.config.password = "other"; }, "", {"#AutoDetectBusPrms failed, Login error"}},
        {"network refused", [](auto& t) { t.config.networknr = "9"; }, "",
         {"#AutoDetectBusPrms failed, Select network error", Event("Unable to select network")}},
    };
    const Config good = config;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        config = good;
        row.setUp(*this);
        ASSERT_NO_FATAL_FAILURE(WriteConfig());
        // Makes the request count below start at zero for this row.
        station->clearReceived();
        EXPECT_EQ(pipe.write("AutoDetectBusPrms", WaitMs), win32::ERROR_SUCCESS);
        if (!row.then.empty()) {
            // Login, network and detection are three requests. Waiting for the third ensures that
            // the abort arrives while the detection is running.
            ASSERT_TRUE(station->waitForRequests(3, std::chrono::milliseconds(WaitMs)));
            EXPECT_EQ(pipe.write(row.then, WaitMs), win32::ERROR_SUCCESS);
        }
        // For the aborted row this is the abort's reply alone; the check below shows that the
        // detection itself sends nothing more.
        EXPECT_EQ(Read(row.expected.size()), row.expected);
        ASSERT_NO_FATAL_FAILURE(WaitForTcpClosed());
        ExpectNoFurtherReplies();
        ASSERT_NO_FATAL_FAILURE(OpenClient());
    }
}
