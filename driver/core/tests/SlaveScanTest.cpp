// The slave scan and the station-address change through the driver's pipe, against the simulated head
// station with a DP slave and a PA slave on its bus: the pipe server runs in this process with the
// real session, the client is a real pipe, the head station a real TCP peer on loopback.
#include "driver/core/QvmHeadStationSession.h"

#include "driver/common/DriverConfig.h"
#include "driver/common/StorageNode.h"
#include "driver/core/HeadStationLink.h"
#include "driver/core/QvmServer.h"
#include "driver/core/ScanTexts.h"
#include "driver/core/ZD_PB_Client.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/Win32Error.h"
#include "tools/headstation-sim/ProfibusMaster.h"
#include "tools/headstation-sim/SimPaDevice.h"
#include "tools/headstation-sim/XwkipServer.h"
#include "tools/testsupport/FakeClock.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace quandrix;
using namespace std::chrono_literals;
using Replies = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::uint32_t WaitMs = 5000;
constexpr std::uint8_t DpStation = 3;
constexpr std::uint8_t PaStation = 8;
constexpr std::uint8_t HeldStation = 6; // a DP slave in data exchange with master 2
constexpr std::uint16_t DpIdent = 0x0815;

std::string Blanks(std::string text, std::size_t length)
{
    text.resize(length, ' ');
    return text;
}

std::string Added(unsigned address, std::string_view name, std::string_view value)
{
    return "@PrmAdded \"ScanResults." + std::to_string(address) + "." + std::string(name) + "\",\"" +
           std::string(value) + "\"";
}

std::string IdentAdded(unsigned address, unsigned ident)
{
    return "@PrmAdded ScanResults." + std::to_string(address) + ".IdentNr,\"" + std::to_string(ident) + "\"";
}

Replies Placeholders(unsigned address, std::initializer_list<std::string_view> names)
{
    Replies events;
    for (const auto name : names)
        events.push_back(Added(address, name, " "));
    return events;
}

const std::initializer_list<std::string_view> AdvancedNames = {"Tag", "Manufacturer", "Device_ID", "Software_Revision",
                                                               "Hardware_Revision", "Device Ser_Nr"};
const std::initializer_list<std::string_view> TopoNames = {"ProfilePA", "ProfileRevisionPA", "Manufacturer",
                                                           "Device_ID", "Software_Revision", "Hardware_Revision",
                                                           "Tag", "ProfileSpecificTypePA"};

Replies Join(std::initializer_list<Replies> parts)
{
    Replies all;
    for (const Replies& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class SlaveScanTest : public testing::Test {
public:
    void SetUp() override
    {
        station = std::make_unique<headstation::XwkipServer>(headstation::XwkipServer::Options {});
        ASSERT_TRUE(station->start());
        master = std::make_unique<headstation::ProfibusMaster>(*station);
        headstation::SimSlave dp;
        dp.identNumber = DpIdent;
        dp.records[{0, 1}] = {{0x0A, 0x0B}, false};
        master->addSlave(DpStation, dp);
        headstation::SimSlave held;
        held.identNumber = 0x1234;
        held.master = 2;
        master->addSlave(HeldStation, held);
        master->addSlave(PaStation, headstation::makePaSlave(pa));

        StorageNode root;
        root.SetValue(configkey::IpNr, "127.0.0.1");
        root.SetIntValue(configkey::PortNr, station->port());
        root.SetValue(configkey::UsePassword, "0");
        root.SetValue(configkey::Networknr, "0");
        root.SetValue(configkey::ConnectTimeout, "10");
        ASSERT_EQ(SaveDriverConfig(root, configPath), 0);

        SetHeadStationSessionFactory(QvmHeadStationSessionFactory(clock));
        ASSERT_EQ(StartQvmServer("scan", configPath), win32::ERROR_SUCCESS);
        ASSERT_EQ(win32::MessagePipe::open("\\\\.\\pipe\\QVM_TRACE_SERVER_scan", pipe, WaitMs), win32::ERROR_SUCCESS);
        ASSERT_EQ(Transact("SetClientRole \"VozaDUD\""), Replies {"#SetClientRole ok,\"VozaDUD\""});
        ASSERT_EQ(Transact("Connect"), Replies {"#Connect ok"});
    }

    void TearDown() override
    {
        pipe.close();
        StopQvmServer();
        SetHeadStationSessionFactory({});
    }

    Replies Read(std::size_t count)
    {
        Replies replies;
        for (std::size_t i = 0; i < count; ++i) {
            std::string reply;
            if (pipe.readMessage(reply, WaitMs) != win32::ERROR_SUCCESS) {
                ADD_FAILURE() << "no reply " << i + 1 << " of " << count;
                break;
            }
            replies.push_back(reply.substr(0, reply.find('\0')));
        }
        return replies;
    }

    Replies Transact(std::string_view command, std::size_t replies = 1)
    {
        EXPECT_EQ(pipe.write(command, WaitMs), win32::ERROR_SUCCESS);
        return Read(replies);
    }

    void ExpectNoFurtherReplies() { EXPECT_EQ(Transact("InitCore"), Replies {"#InitCore ok"}); }

    // Waits until the head station has received `count` FDL telegrams in all.
    void WaitForFdlTelegrams(std::size_t count)
    {
        for (int i = 0; i < 500 && station->requestCount(headstation::kCmdSendFdl) < count; ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_EQ(station->requestCount(headstation::kCmdSendFdl), count);
    }

    // The DP-V1 reads the head station received, as (slot, index).
    std::vector<std::pair<int, int>> Reads() const
    {
        std::vector<std::pair<int, int>> reads;
        for (const auto& request : station->received())
            if (request.frame.command == headstation::kCmdC2Read)
                reads.emplace_back(request.frame.payload.at(3), request.frame.payload.at(4));
        return reads;
    }

    testsupport::TempDir dir;
    std::filesystem::path configPath = dir / "Driver.cfg";
    testsupport::FakeClock clock;
    headstation::SimPaDevice pa;
    std::unique_ptr<headstation::XwkipServer> station;
    std::unique_ptr<headstation::ProfibusMaster> master;
    win32::MessagePipe pipe;
};

} // namespace

TEST_F(SlaveScanTest, EventsOfEachModeForADpAndAPaSlave)
{
    const unsigned paIdent = pa.identNumber;
    const Replies paAdvanced = {
        Added(PaStation, "Tag", Blanks("PT-101", 32)),
        Added(PaStation, "Manufacturer", "26"), // no manufacturer list beside the program: the id
        Added(PaStation, "Device_ID", Blanks("PA pressure", 16)),
        Added(PaStation, "Software_Revision", Blanks("2.01", 16)),
        Added(PaStation, "Hardware_Revision", Blanks("1.0", 16)),
        Added(PaStation, "Device Ser_Nr", Blanks("SN-4711", 16)),
    };
    // Profile 0x4002 and revision 0x0302 from the physical block's block object, the transducer's
    // parent class; the tag only announced.
    const Replies paTopo = {
        Added(PaStation, "ProfilePA", "16386"),
        Added(PaStation, "ProfileRevisionPA", "770"),
        Added(PaStation, "Manufacturer", "26"),
        Added(PaStation, "Device_ID", Blanks("PA pressure", 16)),
        Added(PaStation, "Software_Revision", Blanks("2.01", 16)),
        Added(PaStation, "Hardware_Revision", Blanks("1.0", 16)),
        Added(PaStation, "ProfileSpecificTypePA", "1"),
    };
    struct Row {
        std::string command;
        Replies expected;
        bool opensConnection;
    };
    const std::vector<Row> rows = {
        {"ScanSlave 3,\"Basic\"", {IdentAdded(DpStation, DpIdent), "#ScanSlave ok,3"}, false},
        {"ScanSlave 3,\"advanced\"",
         Join({{IdentAdded(DpStation, DpIdent)}, Placeholders(DpStation, AdvancedNames), {"#ScanSlave ok,3"}}), true},
        {"ScanSlave 3,\"Topo\"",
         Join({{IdentAdded(DpStation, DpIdent)}, Placeholders(DpStation, TopoNames), {"#ScanSlave ok,3"}}), true},
        {"ScanSlave 8,\"Basic\"", {IdentAdded(PaStation, paIdent), "#ScanSlave ok,8"}, false},
        {"ScanSlave 8,\"Advanced\"",
         Join({{IdentAdded(PaStation, paIdent)}, Placeholders(PaStation, AdvancedNames), paAdvanced, {"#ScanSlave ok,8"}}),
         true},
        {"ScanSlave 8,\"TOPO\"",
         Join({{IdentAdded(PaStation, paIdent)}, Placeholders(PaStation, TopoNames), paTopo, {"#ScanSlave ok,8"}}), true},
        {"ScanSlave 40,\"Advanced\"", {"#ScanSlave Slave not present,40"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        station->clearReceived();
        EXPECT_EQ(Transact(row.command, row.expected.size()), row.expected);
        ExpectNoFurtherReplies();
        const auto commands = station->received();
        const bool initiated = std::any_of(commands.begin(), commands.end(), [](const auto& request) {
            return request.frame.command == headstation::kCmdC2Initiate;
        });
        EXPECT_EQ(initiated, row.opensConnection);
        // The scan's own connection is always given back before the closing reply.
        EXPECT_TRUE(master->openCrefs().empty());
    }
    // The directory was read object by object (header, then indexes 1 and 2), then the parameters.
    const std::vector<std::pair<int, int>> topoReads = {{1, 0}, {1, 1}, {1, 2}, {0, 16}, {0, 16}, {0, 26},
                                                        {0, 27}, {0, 24}, {0, 25}, {0, 18}, {1, 16}};
    station->clearReceived();
    EXPECT_EQ(Transact("ScanSlave 8,\"Topo\"", 17).back(), "#ScanSlave ok,8");
    EXPECT_EQ(Reads(), topoReads);

    // The tree keeps what the last scan of each station found; an absent station has no branch.
    EXPECT_EQ(Transact("GetPrm ScanResults.8.ProfilePA"), Replies {"#GetPrm ok,ScanResults.8.ProfilePA,\"16386\""});
    EXPECT_EQ(Transact("GetPrm ScanResults.8.Tag"), Replies {"#GetPrm ok,ScanResults.8.Tag,\" \""});
    EXPECT_EQ(Transact("GetPrm ScanResults.3.IdentNr"), Replies {"#GetPrm ok,ScanResults.3.IdentNr,\"2069\""});
    EXPECT_EQ(Transact("GetPrm ScanResults.40.IdentNr"), Replies {"#GetPrm unknownprm,ScanResults.40.IdentNr"});

    // The traffic log follows the scan's states.
    const auto client = std::dynamic_pointer_cast<ZD_PB_Client>(CurrentHeadStation());
    ASSERT_TRUE(client);
    std::string line, all;
    while (client->GetTrafficLine(line) >= 0)
        all += line + "\n";
    for (const char* state : {"addr=8 state=1\n", "addr=8 state=140\n", "addr=8 state=1112\n", "addr=40 state=666\n"})
        EXPECT_NE(all.find(std::string("ScanSlaveState ") + state), std::string::npos) << state;
}

TEST_F(SlaveScanTest, TheSerialNumberStoredUnderANameWithABlankIsServedByThatName)
{
    ASSERT_EQ(Transact("ScanSlave 8,\"Advanced\"", 1 + AdvancedNames.size() + 6 + 1).back(), "#ScanSlave ok,8");
    const std::string serial = "\"" + Blanks("SN-4711", 16) + "\"";
    EXPECT_EQ(Transact("GetPrm ScanResults.8.Device Ser_Nr"),
              Replies {"#GetPrm ok,ScanResults.8.Device Ser_Nr," + serial});
    EXPECT_EQ(Transact("GetPrm \"ScanResults.8.device ser_nr\""),
              Replies {"#GetPrm ok,ScanResults.8.Device Ser_Nr," + serial});
    EXPECT_EQ(Transact("GetPrm ScanResults.8.Device Ser"), Replies {"#GetPrm unknownprm,ScanResults.8.Device Ser"});
}

TEST_F(SlaveScanTest, PhysicalBlockNearTheEndOfASlotAndStringsEndedByNul)
{
    headstation::SimPaDevice device;
    device.physical = {0, 250, 0, 30};
    device.directoryObjectBytes = 8; // three directory objects, joined
    headstation::SimSlave slave = headstation::makePaSlave(device);
    Bytes serial = {'A', 'B'};
    serial.resize(16, 0);
    slave.records[{1, 7}] = {serial, false}; // relative index 12: 262 is index 7 of slot 1
    slave.records[{1, 4}] = {{'1', '.', 0x07, '0', 'x'}, false}; // hardware revision shorter than 16 bytes
    master->addSlave(20, slave);

    const Replies expected = Join({{IdentAdded(20, device.identNumber)}, Placeholders(20, AdvancedNames),
                                   {Added(20, "Tag", Blanks("PT-101", 32)), Added(20, "Manufacturer", "26"),
                                    Added(20, "Device_ID", Blanks("PA pressure", 16)),
                                    Added(20, "Software_Revision", Blanks("2.01", 16)),
                                    Added(20, "Device Ser_Nr", Blanks("AB", 16)), "#ScanSlave ok,20"}});
    EXPECT_EQ(Transact("ScanSlave 20,\"Advanced\"", expected.size()), expected);
    const std::vector<std::pair<int, int>> reads = {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {0, 252},
                                                    {1, 5}, {1, 6},  {1, 3},  {1, 4}, {1, 7}};
    EXPECT_EQ(Reads(), reads);
    ExpectNoFurtherReplies();
}

TEST_F(SlaveScanTest, TheFourOutcomesOfAnAddressChange)
{
    const auto setSlaveAdds = [this] {
        std::vector<Bytes> telegrams;
        for (const auto& telegram : master->fdlTelegrams())
            if (telegram.at(1) == headstation::kSapSetSlaveAdd)
                telegrams.emplace_back(telegram.begin(), telegram.begin() + 8);
        return telegrams;
    };
    EXPECT_EQ(Transact("SetSlaveAddress 40,41,0"), Replies {"#SetSlaveAddress Slave not present,40,41"});
    EXPECT_EQ(Transact("SetSlaveAddress 6,7,0"),
              Replies {"#SetSlaveAddress SetSlaveAddress does not work if the slave is in Data Exchange,6,7"});
    EXPECT_EQ(Transact("SetSlaveAddress 3,8,0"), Replies {"#SetSlaveAddress error: New address is already in use,3,8"});
    EXPECT_TRUE(setSlaveAdds().empty());

    EXPECT_EQ(Transact("SetSlaveAddress 3,4,1"), Replies {"#SetSlaveAddress ok,3,4"});
    // The request left; the slave takes its new address when the head station has carried it out.
    for (int i = 0; i < 500 && !master->slave(4); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(master->slaveAddresses(), (Bytes {4, HeldStation, PaStation}));
    // SSAP 62, DSAP 55, old address 3, four bytes: new address, ident 0x0815, locked
    EXPECT_EQ(setSlaveAdds(), (std::vector<Bytes> {{62, 55, 3, 4, 4, 0x08, 0x15, 0xFF}}));
    EXPECT_EQ(Transact("GetLiveList"), Replies {"#GetLiveList ok,4,6,8"});
    ExpectNoFurtherReplies();
}

TEST_F(SlaveScanTest, ScanAndAddressChangeNeverTakeEachOthersAnswers)
{
    // Both procedures ask at once, in either order; each gets the answer of its own station.
    struct Row {
        std::string first, second;
        Replies expected;
    };
    const std::vector<Row> rows = {
        {"SetSlaveAddress 6,7,0", "ScanSlave 40,\"Basic\"",
         {"#SetSlaveAddress SetSlaveAddress does not work if the slave is in Data Exchange,6,7",
          "#ScanSlave Slave not present,40"}},
        {"ScanSlave 6,\"Basic\"", "SetSlaveAddress 40,41,0",
         {IdentAdded(HeldStation, 0x1234), "#ScanSlave ok,6", "#SetSlaveAddress Slave not present,40,41"}},
        {"SetSlaveAddress 3,8,0", "ScanSlave 8,\"Advanced\"",
         Join({{"#SetSlaveAddress error: New address is already in use,3,8", IdentAdded(PaStation, pa.identNumber)},
               Placeholders(PaStation, AdvancedNames), {"#ScanSlave ok,8"}})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first + " / " + row.second);
        EXPECT_EQ(pipe.write(row.first, WaitMs), win32::ERROR_SUCCESS);
        EXPECT_EQ(pipe.write(row.second, WaitMs), win32::ERROR_SUCCESS);
        // The PA scan's values follow its placeholders; only the order of the two procedures' lines
        // against each other is open.
        const std::size_t values = row.second.find("Advanced") != std::string::npos ? 6 : 0;
        Replies replies = Read(row.expected.size() + values);
        std::erase_if(replies, [](const std::string& reply) {
            return reply.find("\",\" \"") == std::string::npos && reply.starts_with("@PrmAdded \"");
        });
        Replies expected = row.expected;
        std::sort(replies.begin(), replies.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(replies, expected);
        ExpectNoFurtherReplies();
    }
}

TEST_F(SlaveScanTest, ShortAndRefusedDiagnosisAnswers)
{
    // Three bytes of diagnosis are no slave's answer.
    station->setHandler(headstation::kCmdSendFdl, [](const auto&, auto&) {
        return std::vector<headstation::XwkipAnswer> {{headstation::kCmdSendFdl, 0, {0, 0, 0, 0, 3, 1, 2, 3}}};
    });
    EXPECT_EQ(Transact("ScanSlave 3,\"Advanced\""), Replies {"#ScanSlave Slave not present,3"});
    EXPECT_EQ(Transact("SetSlaveAddress 3,4,0"), Replies {"#SetSlaveAddress error,3,4"});

    // The head station refuses the telegram itself (a result code, no answer): the procedure ends
    // and the next one still gets its turn.
    const auto calls = std::make_shared<std::atomic<int>>(0);
    station->setHandler(headstation::kCmdSendFdl, [calls](const auto&, auto&) {
        const bool diagnosisOfOld = ++*calls == 1;
        return std::vector<headstation::XwkipAnswer> {
            diagnosisOfOld ? headstation::XwkipAnswer {headstation::kCmdSendFdl, 0, {0, 0, 0, 0, 6, 0, 5, 0, 255, 8, 21}}
                           : headstation::XwkipAnswer {headstation::kCmdSendFdl, 3, {}}};
    });
    EXPECT_EQ(Transact("SetSlaveAddress 3,4,0"), Replies {"#SetSlaveAddress error,3,4"});
    EXPECT_EQ(Transact("ScanSlave 3,\"Basic\""), Replies {"#ScanSlave Slave not present,3"});
    EXPECT_EQ(calls->load(), 3);
    ExpectNoFurtherReplies();
}

TEST_F(SlaveScanTest, ALostFdlAnswerEndsItsProcedureAndBlocksNothingForGood)
{
    master->silenceNext(headstation::kCmdSendFdl);
    EXPECT_EQ(pipe.write("ScanSlave 3,\"Basic\"", WaitMs), win32::ERROR_SUCCESS);
    ASSERT_NO_FATAL_FAILURE(WaitForFdlTelegrams(1));
    ExpectNoFurtherReplies();
    // The answer is overdue: the scan gives up on it.
    clock.advance(fdl::AnswerWait);
    EXPECT_EQ(Read(1), Replies {"#ScanSlave Slave not present,3"});

    // While the lost answer might still come, no other telegram goes out (its answer could be taken for
    // the lost one's); once it counts as lost, the connection is closed, and the address change fails.
    EXPECT_EQ(pipe.write("SetSlaveAddress 40,41,0", WaitMs), win32::ERROR_SUCCESS);
    ExpectNoFurtherReplies();
    EXPECT_EQ(station->requestCount(headstation::kCmdSendFdl), 1u);
    clock.advance(fdl::AnswerLost - fdl::AnswerWait);
    Replies replies = Read(3);
    std::sort(replies.begin(), replies.end());
    EXPECT_EQ(replies, (Replies {"#Disconnect Ok", "#InterfaceStatusChanged \"Error\",\"Connection lost unexpectedly\"",
                                 "#SetSlaveAddress error,40,41"}));
    ExpectNoFurtherReplies();
    EXPECT_EQ(station->requestCount(headstation::kCmdSendFdl), 1u);

    // On the next connection both procedures work again.
    ASSERT_EQ(Transact("Connect"), Replies {"#Connect ok"});
    EXPECT_EQ(Transact("ScanSlave 3,\"Basic\"", 2), (Replies {IdentAdded(DpStation, DpIdent), "#ScanSlave ok,3"}));
    EXPECT_EQ(Transact("SetSlaveAddress 40,41,0"), Replies {"#SetSlaveAddress Slave not present,40,41"});
    ExpectNoFurtherReplies();
}

TEST_F(SlaveScanTest, ATelegramLostWithTheConnectionEndsItsProcedure)
{
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"ScanSlave 3,\"Basic\"", "#ScanSlave Slave not present,3"},
        {"SetSlaveAddress 3,4,0", "#SetSlaveAddress error,3,4"},
    };
    for (const auto& [command, reply] : rows) {
        SCOPED_TRACE(command);
        master->closeOn(headstation::kCmdSendFdl);
        EXPECT_EQ(pipe.write(command, WaitMs), win32::ERROR_SUCCESS);
        Replies replies = Read(3);
        std::sort(replies.begin(), replies.end());
        Replies expected = {"#Disconnect Ok", "#InterfaceStatusChanged \"Error\",\"Connection lost unexpectedly\"", reply};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(replies, expected);
        ExpectNoFurtherReplies();
        ASSERT_EQ(Transact("Connect"), Replies {"#Connect ok"});
    }
}

TEST_F(SlaveScanTest, ALateFdlAnswerIsNeverTakenForALaterRequest)
{
    // The head station answers the first telegram only after its procedure gave up on it; every later
    // answer on the connection comes behind it, as from a station busy with that telegram.
    struct Row {
        std::string first;
        Replies firstGivesUp;
        std::string second;
        Replies secondReplies;
    };
    const std::vector<Row> rows = {
        {"ScanSlave 3,\"Basic\"", {"#ScanSlave Slave not present,3"}, "ScanSlave 40,\"Basic\"",
         {"#ScanSlave Slave not present,40"}},
        // Taken for station 40's diagnosis, station 3's answer would send Set_Slave_Add to station 40.
        {"ScanSlave 3,\"Basic\"", {"#ScanSlave Slave not present,3"}, "SetSlaveAddress 40,41,0",
         {"#SetSlaveAddress Slave not present,40,41"}},
        {"SetSlaveAddress 3,4,0", {"#SetSlaveAddress error,3,4"}, "ScanSlave 40,\"Basic\"",
         {"#ScanSlave Slave not present,40"}},
    };
    std::size_t telegrams = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first + " / " + row.second);
        master->holdNext(headstation::kCmdSendFdl);
        EXPECT_EQ(pipe.write(row.first, WaitMs), win32::ERROR_SUCCESS);
        ASSERT_NO_FATAL_FAILURE(WaitForFdlTelegrams(++telegrams));
        clock.advance(fdl::AnswerWait);
        EXPECT_EQ(Read(1), row.firstGivesUp);

        EXPECT_EQ(pipe.write(row.second, WaitMs), win32::ERROR_SUCCESS);
        ExpectNoFurtherReplies();
        EXPECT_GE(master->releaseHeld(), 1u);
        // The late answer is dropped; the second procedure's telegram leaves after it and gets its own.
        EXPECT_EQ(Read(row.secondReplies.size()), row.secondReplies);
        ExpectNoFurtherReplies();
        telegrams = station->requestCount(headstation::kCmdSendFdl);
        EXPECT_EQ(master->slaveAddresses(), (Bytes {DpStation, HeldStation, PaStation}));
    }
    EXPECT_EQ(Transact("GetLiveList"), Replies {"#GetLiveList ok,3,6,8"});
}
