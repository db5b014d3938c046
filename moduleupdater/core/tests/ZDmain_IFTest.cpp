/*
 * Runs the protocol client against a simulated head station over loopback and checks both ends:
 * the client's results and log lines, and the requests the station recorded. A test first sets up
 * modules or queues a fault on the station, then makes the client call. Each fixture test has its
 * own station, log and connection, but the frame counter is shared by all clients in the process,
 * so no test may assume its starting value. In these cases -200 stands for a reply that is absent
 * or malformed, and -300 from a write for an acknowledgement that is a refusal.
 */
#include "moduleupdater/core/ZDmain_IF.h"
#include "moduleupdater/core/tests/SimulatorFixture.h"
#include "tools/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

namespace moduleupdater {
namespace {

using headstation::ServiceFault;
using headstation::SimFlashKind;
using headstation::SimModuleConfig;
using testing::SimulatorTest;

// Adds nothing to the base; it gives these tests their own suite name while SetUp starts the
// station and connects.
class ZDmainIfTest : public SimulatorTest {};

TEST_F(ZDmainIfTest, HeadStationVersionDecodesMajorAndTwelveBitMinor)
{
    struct Row {
        std::uint8_t byte0, byte1;
        unsigned major, minor;
    };
    // The high half of byte 0 is the major number, its low half the top four bits of the minor.
    // 0x32 0x0D gives 3 and 0x20D = 525; 0x0F 0xFF gives the largest minor, 0xFFF = 4095.
    for (const Row row : {Row {0x32, 0x0D, 3, 525}, Row {0x21, 0x0C, 2, 268}, Row {0x21, 0x0D, 2, 269}, Row {0x0F, 0xFF, 0, 4095}}) {
        station.setHeadVersion(row.byte0, row.byte1);
        // Preset to values no row expects, so an output left unwritten fails the comparison.
        std::uint8_t major = 0xEE;
        std::uint16_t minor = 0xEEEE;
        ASSERT_EQ(client.GetHeadVer(&major, &minor), 0);
        EXPECT_EQ(major, row.major);
        EXPECT_EQ(minor, row.minor);
    }
    EXPECT_EQ(client.GetHeadVer(nullptr, nullptr), -1);
}

TEST_F(ZDmainIfTest, LoginOutcomesAndPayloadThatIsNeverLogged)
{
    station.setAdminPassword("secret");
    struct Row {
        const char* password;
        std::optional<std::uint8_t> stationAnswer;
        std::uint8_t result;
    };
    // Without a forced answer the station judges the password itself: 2 for a match, 1 for a
    // mismatch. The last row forces answer 0 and sends a null password.
    for (const Row& row : {Row {"secret", std::nullopt, 2}, Row {"wrong", std::nullopt, 1}, Row {nullptr, std::uint8_t {0}, 0}}) {
        station.setLoginResult(row.stationAnswer);
        std::uint8_t result = 0xEE;
        ASSERT_EQ(client.Login(row.password, &result), 0);
        EXPECT_EQ(result, row.result);
    }
    const auto requests = station.received();
    ASSERT_EQ(requests.size(), 3u);
    const std::string sent(requests[0].payload.begin(), requests[0].payload.end());
    // The explicit 15 keeps the closing zero byte in the comparison: 6 for the user part, 8 for
    // the encoded password, 1 for the zero.
    EXPECT_EQ(sent, std::string("admin:c2VjcmV0\0", 15));
    // A null password is sent as an empty one: the user name, the colon and the zero byte remain.
    EXPECT_EQ(requests[2].payload, std::vector<std::uint8_t>({'a', 'd', 'm', 'i', 'n', ':', 0}));
    // Neither the plain nor the encoded form may appear in the log.
    EXPECT_EQ(CountLog("secret") + CountLog("c2VjcmV0"), 0u);

    station.clearReceived();
    std::uint8_t result = 0;
    // 17 characters are too many; the call fails before a frame goes out, which the empty request
    // list confirms.
    EXPECT_EQ(client.Login("12345678901234567", &result), -100);
    EXPECT_TRUE(station.received().empty());
}

TEST_F(ZDmainIfTest, FrameCounterIsProgramWideAndWraps)
{
    std::uint8_t major = 0;
    std::uint16_t minor = 0;
    // More than 256 requests, so the step from 255 to 0 occurs whatever value the counter had at
    // the start.
    for (int i = 0; i < 260; ++i)
        ASSERT_EQ(client.GetHeadVer(&major, &minor), 0);
    const auto requests = station.received();
    ASSERT_EQ(requests.size(), 260u);
    bool wrapped = false;
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].counter, static_cast<std::uint8_t>(requests[i - 1].counter + 1));
        wrapped = wrapped || (requests[i - 1].counter == 255 && requests[i].counter == 0);
    }
    EXPECT_TRUE(wrapped);
    // NextFrameCounter only looks at the coming value and does not use it up; the check after the
    // failed send relies on this too.
    EXPECT_EQ(ZDmain_IF::NextFrameCounter(), static_cast<std::uint8_t>(requests.back().counter + 1));
    // A send that fails still uses up a counter value.
    client.Disconnect();
    const std::uint8_t before = ZDmain_IF::NextFrameCounter();
    EXPECT_EQ(client.SendFrame(1, nullptr, 0), -100);
    EXPECT_EQ(ZDmain_IF::NextFrameCounter(), static_cast<std::uint8_t>(before + 1));
}

TEST_F(ZDmainIfTest, ReplyChecksInOrder)
{
    struct Row {
        std::optional<ServiceFault> fault;
        int result;
        const char* logged;
    };
    // A silent station costs the whole reply time-out; a shorter unit keeps that cheap.
    client.SetReplyTimeUnit(std::chrono::milliseconds(1));
    // Split delivers a good reply in pieces and must still succeed. The other rows each break one
    // check, and the logged text shows which one refused the reply. Silence is reported as a wrong
    // command with length 0.
    for (const Row& row : {Row {ServiceFault::Split, 0, "OK"}, Row {ServiceFault::ExtraBytes, -200, "Error=LENGTH"},
             Row {ServiceFault::WrongCommand, -200, "Error=INVALID_CMD"}, Row {ServiceFault::NoDelimiter, -200, "Error=END_DELIMITER"},
             Row {ServiceFault::Silence, -200, "Length=0, Expected=7, Error=INVALID_CMD"}}) {
        // The split reply needs a longer wait, since its pieces arrive one after the other.
        client.SetReplyTimeUnit(std::chrono::milliseconds(row.fault == ServiceFault::Split ? 10 : 1));
        // The counts below are per row, so lines of the previous row have to go.
        log.Clear();
        station.queueFault(*row.fault);
        std::uint8_t major = 0;
        std::uint16_t minor = 0;
        EXPECT_EQ(client.GetHeadVer(&major, &minor), row.result) << row.logged;
        EXPECT_EQ(CountLog(row.logged), 1u) << row.logged;
        if (row.result != 0) {
            EXPECT_EQ(CountLog("Head station version response failed"), 1u);
        }
        // Nothing of a refused reply is left for the next one.
        client.SetReplyTimeUnit(std::chrono::milliseconds(10));
        // A normal request straight after the fault shows that leftover bytes, such as those of
        // ExtraBytes, do not spoil the next reply.
        EXPECT_EQ(client.GetHeadVer(&major, &minor), 0) << row.logged;
        EXPECT_EQ(major, 3);
    }
}

TEST_F(ZDmainIfTest, WriteAcknowledgementsAreCollectedByTheLastWrite)
{
    SimModuleConfig module;
    module.flash = SimFlashKind::M25P;
    station.setModule(0, module);
    const std::uint8_t value = 1;
    // The last argument is the number of acknowledgements to wait for. With 0 the call returns
    // after sending, and the answers pile up in the socket's ring.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(client.AcyclicWrite(0, module.controlObject, 0, 0, 0, 1, &value, 0), 0);
    EXPECT_EQ(CountLog("Receiving frame"), 0u);
    // All four are in before the write that collects them goes out.
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.Socket().Pending() == 20; }));
    // Collects the four waiting acknowledgements and its own in one read: 5 times 5 bytes is the
    // 25 in the log line.
    ASSERT_EQ(client.AcyclicWrite(0, module.controlObject, 0, 0, 0, 1, &value, 5), 0);
    EXPECT_EQ(CountLog("Command=24, Length=25, Expected=25, OK"), 1u);
    EXPECT_EQ(station.acknowledgementsSent(), 5u);
    EXPECT_EQ(client.Socket().Pending(), 0u);

    // The second answer is a refusal (object 63 does not exist): the acknowledgement check fails.
    ASSERT_EQ(client.AcyclicWrite(0, module.controlObject, 0, 0, 0, 1, &value, 0), 0);
    // Waits for two answers, the good one still outstanding and its own refusal. One refusal among
    // them is enough to fail the call.
    EXPECT_EQ(client.AcyclicWrite(0, 63, 0, 0, 0, 1, &value, 2), -300);
    EXPECT_EQ(CountLog("Acyclic write response check failed on module 0 (result = -300)"), 1u);
    // Length limits come before anything is sent.
    std::vector<std::uint8_t> big(1051);
    // Reads and writes have different limits: 1051 bytes are too many to read, 1041 too many to
    // write. The transaction is held to the write limit here.
    EXPECT_EQ(client.AcyclicRead(0, 1, 0, 0, 1051, big.data()), -5);
    EXPECT_EQ(client.AcyclicWrite(0, 1, 0, 0, 0, 1041, big.data(), 1), -6);
    EXPECT_EQ(client.AcyclicTransaction(0, 1, 0, 0, 1041, big.data(), big.data()), -6);
}

// A module whose secondary processor data is the given bytes. Byte 2 is the number of processors,
// and from byte 3 on each processor has three bytes of version.
SimModuleConfig SecProcModule(std::vector<std::uint8_t> data)
{
    SimModuleConfig module;
    module.secProcData = std::move(data);
    return module;
}

// A reply that comes after its time-out, before the next request, is dropped when that request goes
// out: every later request gets its own reply, not the one before it.
TEST_F(ZDmainIfTest, LateReplyIsNotTakenForTheNextRequest)
{
    station.setModule(0, SecProcModule({1, 0, 0})); // descriptor entries 0, 1, 2 have the types 1, 2, 3
    client.SetReplyTimeUnit(std::chrono::milliseconds(1)); // reads wait 50 ms
    station.answerLate([](const headstation::ServiceRequest&) { return true; }, std::chrono::milliseconds(300));
    // Taken before the read, so it is the number of the frame whose reply will be late; the log
    // check at the end needs it.
    const std::uint8_t lateFrame = ZDmain_IF::NextFrameCounter();
    std::array<std::uint8_t, 2> entry {};
    EXPECT_EQ(client.AcyclicRead(0, kDescriptorTableIndex, 0, 0, entry.size(), entry.data()), -200);
    EXPECT_EQ(CountLog("Length=0, Expected=7, Error=INVALID_CMD"), 1u);
    // Waiting until all 7 bytes are in the ring makes sure the old reply lies there before the
    // next request is sent.
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.Socket().Pending() == 7; }));

    // Entries are two bytes long, hence offset 2 * i. Had the late reply been accepted, entry 1
    // would show type 1 instead of 2.
    for (std::uint8_t i : {1, 2}) {
        entry = {};
        ASSERT_EQ(client.AcyclicRead(0, kDescriptorTableIndex, 2 * i, 0, entry.size(), entry.data()), 0);
        EXPECT_EQ(entry[0], i + 1) << "descriptor entry " << int(i);
    }
    EXPECT_EQ(CountLog("DIVUZEZA: Dropping late frame " + std::to_string(lateFrame) + ": Command=23, Length=7"), 1u);
    EXPECT_EQ(CountLog("Dropping"), 1u);
    EXPECT_EQ(client.Socket().Pending(), 0u);
}

TEST_F(ZDmainIfTest, ModuleListOverTenSlots)
{
    // Two processors: 1, 2, 3 is V1.2.3 and 1, 4, 0 is V1.4.0.
    station.setModule(0, SecProcModule({1, 0, 2, 1, 2, 3, 1, 4, 0}));
    SimModuleConfig noSecProc;
    noSecProc.vendorId = 1;
    noSecProc.moduleId = 0x300;
    noSecProc.vendorName = "Plain";
    station.setModule(2, noSecProc);
    SimModuleConfig refused;
    // A reply of another info type than 16 leaves the slot's entry empty but does not end the
    // scan.
    refused.infoType = 7;
    station.setModule(3, refused);
    SimModuleConfig unpublished;
    unpublished.descriptorCount = 32;
    // No descriptor entry leads to the processor data, which is logged differently from slot 2,
    // though both end with SecProcIndex 0.
    unpublished.secProcEntry = -1;
    unpublished.serial = 99;
    station.setModule(4, unpublished);
    SimModuleConfig notUpdatable = SecProcModule({0, 0, 0, 0, 0, 0});
    notUpdatable.secProcEntry = 4;
    station.setModule(6, notUpdatable);

    std::vector<ModuleInfo> modules(10);
    // The result is the number of slots scanned, not of modules found; empty and refused slots
    // count too.
    ASSERT_EQ(client.GetModInf(modules.data(), 10), 10);

    const ModuleInfo& first = modules[0];
    EXPECT_EQ(first.VendorId, 0x1234);
    EXPECT_EQ(first.ModuleId, 0x0042);
    EXPECT_EQ(first.Revision, 0x0102);
    EXPECT_EQ(first.Serial, 4711u);
    EXPECT_STREQ(first.VendorName, "Simulated Vendor");
    EXPECT_STREQ(first.ProductName, "Simulated Module");
    EXPECT_EQ(first.SecProcIndex, 6);
    ASSERT_EQ(SecProcCount(first), 2u);
    EXPECT_EQ(SecProcVersionOf(first, 1).Minor, 4);
    EXPECT_EQ(CountLog("Module in slot 0 has secondairy processor info: V1.2.3 "), 1u);
    EXPECT_EQ(CountLog("Module in slot 0 has secondairy processor info: V1.4.0 "), 1u);

    EXPECT_STREQ(modules[1].VendorName, "");
    EXPECT_EQ(CountLog("Received empty module info for slot 1: no module present"), 1u);
    EXPECT_STREQ(modules[2].VendorName, "Plain");
    EXPECT_EQ(modules[2].SecProcIndex, 0);
    EXPECT_EQ(CountLog("Module in slot 2 has no secondairy processor info."), 1u);
    EXPECT_STREQ(modules[3].VendorName, "");
    EXPECT_EQ(CountLog("Received invalid type of module info for slot 3: 7 should be 16"), 1u);
    EXPECT_EQ(modules[4].Serial, 99u);
    EXPECT_EQ(modules[4].SecProcIndex, 0);
    EXPECT_EQ(CountLog("Module in slot 4 does not publish its secondairy processor info."), 1u);
    EXPECT_EQ(modules[6].SecProcIndex, 4);
    EXPECT_EQ(modules[6].SecProcData[0], 0);
    for (int slot : {5, 7, 8, 9})
        EXPECT_STREQ(modules[slot].VendorName, "") << slot;
    // The user sees slots counted from 1, while the log and the calls count from 0.
    EXPECT_EQ(ui.details.front(), "Checking slot 1");
    EXPECT_EQ(ui.details.back(), "Checking slot 10");
}

TEST_F(ZDmainIfTest, ProcessorCountIsBoundedByTheBytesReceived)
{
    // The module claims 200 processors but sends the version of one.
    station.setModule(0, SecProcModule({1, 0, 200, 7, 8, 9}));
    std::vector<ModuleInfo> modules(1);
    ASSERT_EQ(client.GetModInf(modules.data(), 1), 1);
    // The raw count byte is kept as received. SecProcCount limits it to the versions that arrived:
    // 6 bytes less the 3 in front leave room for one.
    EXPECT_EQ(modules[0].SecProcData[2], 200);
    EXPECT_EQ(SecProcCount(modules[0]), 1u);
    EXPECT_EQ(CountLog("has secondairy processor info: V"), 1u);
    // Asking for a processor beyond the received data yields a zero version.
    EXPECT_EQ(SecProcVersionOf(modules[0], 5).Major, 0);
}

TEST_F(ZDmainIfTest, FewerThanFiveDescriptorsFailTheModuleList)
{
    client.SetReplyTimeUnit(std::chrono::milliseconds(1));
    SimModuleConfig module;
    module.descriptorCount = 3;
    module.secProcEntry = -1;
    station.setModule(1, module);
    std::vector<ModuleInfo> modules(10);
    // One module with too few descriptors fails the whole list, unlike an empty slot or a wrong
    // info type. The request is repeated first, with four retry lines in the log.
    EXPECT_EQ(client.GetModInf(modules.data(), 10), -300);
    EXPECT_EQ(CountLog("Module in slot 1 returned 3 descriptors, there are at least 5 required."), 1u);
    EXPECT_EQ(CountLog("Secondary processor info of slot 1 failed (status = -100)"), 1u);
    EXPECT_EQ(CountLog("Retry of sending request to retrieve firmware version of slot 1..."), 4u);
}

TEST_F(ZDmainIfTest, DescriptorDataTooLongForTheBlock)
{
    // The descriptor announces 63 bytes, and with the 2 in front of them it needs 65, one more
    // than the 64-byte block offers.
    SimModuleConfig module = SecProcModule(std::vector<std::uint8_t>(65, 1));
    module.descriptorCount = 32;
    station.setModule(0, module);
    ModuleInfo info;
    std::array<std::uint8_t, 64> block {};
    std::size_t received = 0;
    EXPECT_EQ(client.ReadSecProcDescriptor(0, 6, 19, block.data(), block.size(), &received), -3);
    EXPECT_EQ(CountLog("Secondary processor info of slot 0 failed (SECPROC_DATALEN on index 6: 64 < (63+2))"), 1u);
    // Entry 6 is of type 19, so asking for type 18 fails with -10 before the length matters.
    EXPECT_EQ(client.ReadSecProcDescriptor(0, 6, 18, block.data(), block.size(), &received), -10);
    // The scan passes over it and finds no other descriptor.
    EXPECT_EQ(client.GetSecProcInfo(0, info), 0);
}

TEST_F(ZDmainIfTest, SetModuleVerWritesTheProcessorsVersion)
{
    station.setModule(0, SecProcModule({1, 0, 2, 1, 2, 3, 1, 4, 0}));
    std::vector<ModuleInfo> modules(1);
    ASSERT_EQ(client.GetModInf(modules.data(), 1), 1);
    // The version's top three bytes are written, 0x0A, 0x0B and 0x0C, and the lowest is left out.
    // Processor 1 sits at offset 3 + 3 * 1 = 6, so the bytes of processor 0 stay as they were.
    ASSERT_EQ(client.SetModuleVer(0, 0x0A0B0C00, 1, modules[0]), 0);
    station.inspectModule(0, [](const headstation::SimModule* module) {
        EXPECT_EQ(module->SecProcData(), std::vector<std::uint8_t>({1, 0, 2, 1, 2, 3, 10, 11, 12}));
        EXPECT_EQ(module->VersionWrites(), 1u);
    });
    // A module that refuses the write is tried ten times.
    ModuleInfo wrong = modules[0];
    // Points the write at an index that does not hold the processor data. A copy is changed so the
    // list read above stays intact.
    wrong.SecProcIndex = 3;
    station.clearReceived();
    EXPECT_EQ(client.SetModuleVer(0, 0, 0, wrong), -100);
    EXPECT_EQ(station.received().size(), 10u);
}

TEST_F(ZDmainIfTest, PeerClosingEndsTheConnectionAndAReconnectWorks)
{
    station.queueFault(ServiceFault::Close);
    std::uint8_t major = 0;
    std::uint16_t minor = 0;
    client.SetReplyTimeUnit(std::chrono::milliseconds(1));
    // The request still goes out, so this is a missing reply (-200). Once the client has noticed
    // the close, the same call fails at sending with -100.
    EXPECT_EQ(client.GetHeadVer(&major, &minor), -200);
    // The close is noticed in the background, so the test polls, for about ten seconds at most.
    for (int i = 0; i < 2000 && client.IsConnected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.GetHeadVer(&major, &minor), -100);
    EXPECT_EQ(client.Disconnect(), -100);
    client.SetReplyTimeUnit(std::chrono::milliseconds(10));
    // The same client object is reused; a lost connection must leave it ready to connect again.
    ASSERT_EQ(client.Connect("127.0.0.1"), 0);
    EXPECT_EQ(client.Connect("127.0.0.1"), -100); // already connected
    EXPECT_EQ(client.GetHeadVer(&major, &minor), 0);
}

// Stands outside the fixture because SetUp would already have connected the client.
TEST(ZDmainIfConnect, UnknownHostAndClosedPortFail)
{
    MemoryLog log;
    NullUi ui;
    ZDmain_IF client(log, ui);
    client.SetPort(1);
    EXPECT_EQ(client.Connect("127.0.0.1", 2), -100);
    // Names under .invalid are reserved and never resolve, so this fails without depending on the
    // network.
    EXPECT_EQ(client.Connect("host.invalid", 2), -100);
    EXPECT_EQ(client.Port(), 1);
}

} // namespace
} // namespace moduleupdater
