// The senders against the fake driver: the exact bytes of each command, and caller texts that would
// change a command's structure refused before anything is written.
#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/adapter/QVMAdapterTexts.h"
#include "implementation/dtm/adapter/tests/AdapterTestSupport.h"
#include "implementation/dtmbaselibrary/BaseException.h"

#include <gtest/gtest.h>

using namespace adaptertest;

namespace {

class QVMAdapterSend : public testing::Test {
protected:
    // Opening the pipe already sends one command, the client role, so it is waited for here;
    // otherwise it could arrive during a test and be counted as that test's command. A failed
    // ASSERT in SetUp keeps the test body from running on a pipe that is not open.
    void SetUp() override
    {
        factory.Attach(&adapter);
        adapter.SetCallbacks(&factory, nullptr);
        adapter.OpenPipe(1, 250);
        ASSERT_TRUE(adapter.IsPipeOpen());
        ASSERT_TRUE(driver.waitForCommands(1));
    }
    // Runs one sender and returns the last command the driver has. The sender must write exactly
    // one command. If none arrives, the wait fails as a non-fatal EXPECT and the previous command
    // is returned, so the caller's comparison normally fails as well.
    std::string Written(const std::function<void(CQVMAdapter&)>& sender)
    {
        // Taken before sending: a count read afterwards could already hold the new command, and
        // the wait would then be for one more that never comes.
        const std::size_t before = driver.commands().size();
        sender(adapter);
        EXPECT_TRUE(driver.waitForCommands(before + 1));
        return driver.commands().back();
    }

    AdapterLanguage language;
    LockedLogger logger;
    RecordingNotification owner;
    RecordingJobFactory factory;
    FakeDriverPeer driver;
    // Declared last, so it is destroyed first, while the notification, the factory and the driver
    // it works with still exist.
    CQVMAdapter adapter{&owner, 5000, 5000, 5000, 5000};
};

} // namespace

TEST_F(QVMAdapterSend, CommandTexts)
{
    // A name gets quotes unless it already has them, and an empty one becomes a bare pair.
    // SendSetPrmBusPrm adds .Val to the path itself, while SendSetPrmChkBusPrm is given it.
    // SendC2Initiate(12, 7) writes its second argument first, as 7,12. Write data gets the prefix
    // 0x, a numeric scan field becomes [3], and the last argument of SendSetSlaveAddress is
    // written as a flag, so 5 gives 1.
    const std::vector<std::pair<std::function<void(CQVMAdapter&)>, std::string>> table = {
        {[](CQVMAdapter& a) { a.SendGetQvmVersion(); }, "GetQVMVersion"},
        {[](CQVMAdapter& a) { a.SendSetClientRole(); }, "SetClientRole \"VozaDUD\""},
        {[](CQVMAdapter& a) { a.SendGetInterfaceList(); }, "GetInterfaceList"},
        {[](CQVMAdapter& a) { a.SendSetInterface("ETH1"); }, "SetInterface \"ETH1\""},
        {[](CQVMAdapter& a) { a.SendSetInterface("\"ETH1\""); }, "SetInterface \"ETH1\""},
        {[](CQVMAdapter& a) { a.SendSetInterface(""); }, "SetInterface \"\""},
        {[](CQVMAdapter& a) { a.SendGetPrmBusPrm(".TSlot.Val"); }, "GetPrm BusPrm.TSlot.Val"},
        {[](CQVMAdapter& a) { a.SendGetPrmChkBusPrm(".TSlot.Val"); }, "GetPrm ChkBusPrm.TSlot.Val"},
        {[](CQVMAdapter& a) { a.SendGetPrmDefBusPrm(1500000, ".TSlot"); }, "GetPrm DefBusPrm.1500000.TSlot"},
        {[](CQVMAdapter& a) { a.SendGetPrmScanResults(5, _bstr_t("IdentNr")); }, "GetPrm ScanResults.5.IdentNr"},
        {[](CQVMAdapter& a) { a.SendGetPrmScanResults(5, _bstr_t("Device Ser_Nr")); }, "GetPrm ScanResults.5.Device Ser_Nr"},
        {[](CQVMAdapter& a) { a.SendGetPrmScanResults(5, 3u); }, "GetPrm ScanResults.5.[3]"},
        {[](CQVMAdapter& a) { a.SendSetPrmBusPrm(".TSlot", "300"); }, "SetPrm BusPrm.TSlot.Val,300"},
        {[](CQVMAdapter& a) { a.SendSetPrmChkBusPrm(".TSlot.Val", "300"); }, "SetPrm ChkBusPrm.TSlot.Val,300"},
        {[](CQVMAdapter& a) { a.SendCheckBusPrms(); }, "CheckBusPrms"},
        {[](CQVMAdapter& a) { a.SendAutoDetectBusPrms(); }, "AutoDetectBusPrms"},
        {[](CQVMAdapter& a) { a.SendAbortAutoDetectBusPrms(); }, "AbortAutoDetectBusPrms"},
        {[](CQVMAdapter& a) { a.SendShow("Advanced live list"); }, "Show \"Advanced live list\""},
        {[](CQVMAdapter& a) { a.SendShow("\"QVM config\""); }, "Show \"QVM config\""},
        {[](CQVMAdapter& a) { a.SendConnect(); }, "Connect"},
        {[](CQVMAdapter& a) { a.SendDisconnect(); }, "Disconnect"},
        {[](CQVMAdapter& a) { a.SendC2Initiate(12, 7); }, "C2Initiate 7,12"},
        {[](CQVMAdapter& a) { a.SendC2Abort(3, 0, 0); }, "C2Abort 3,0,0"},
        {[](CQVMAdapter& a) { a.SendC2ReadReq(3, 0, 1, 240); }, "C2ReadReq 3,0,1,240"},
        {[](CQVMAdapter& a) { a.SendC2WriteReq(3, 0, 1, 2, "0A0B"); }, "C2WriteReq 3,0,1,2,0x0A0B"},
        {[](CQVMAdapter& a) { a.SendGetLiveList(); }, "GetLiveList"},
        {[](CQVMAdapter& a) { a.SendScanSlave(17, 0); }, "ScanSlave 17,\"Topo\""},
        {[](CQVMAdapter& a) { a.SendScanSlave(17, 2); }, "ScanSlave 17,\"Advanced\""},
        {[](CQVMAdapter& a) { a.SendSetSlaveAddress(3, 4, 0); }, "SetSlaveAddress 3,4,0"},
        {[](CQVMAdapter& a) { a.SendSetSlaveAddress(3, 4, 5); }, "SetSlaveAddress 3,4,1"},
    };
    for (const auto& [sender, expected] : table)
        EXPECT_EQ(Written(sender), expected);
}

TEST_F(QVMAdapterSend, CallerTextsThatWouldChangeACommandAreRefused)
{
    // In a command a comma separates fields and a quote ends a name: the value 300,1 would give
    // SetPrm BusPrm.TSlot.Val,300 one field more. An outer pair of quotes is accepted, as
    // CommandTexts shows, but not a quote inside it. The NUL row states its length, 5, because a
    // view made from the pointer alone would end after Tag.
    const std::vector<std::pair<const char*, std::function<void(CQVMAdapter&)>>> table = {
        {"quote inside a name", [](CQVMAdapter& a) { a.SendSetInterface("ETH1\" x"); }},
        {"name with a comma", [](CQVMAdapter& a) { a.SendShow("a,b"); }},
        {"quoted name with a quote inside", [](CQVMAdapter& a) { a.SendShow("\"a\"b\""); }},
        {"line end in a name", [](CQVMAdapter& a) { a.SendSetInterface("ETH1\nConnect"); }},
        {"comma in a path", [](CQVMAdapter& a) { a.SendGetPrmBusPrm(".TSlot.Val,1"); }},
        {"comma in a value", [](CQVMAdapter& a) { a.SendSetPrmBusPrm(".TSlot", "300,1"); }},
        {"quote in a value", [](CQVMAdapter& a) { a.SendSetPrmBusPrm(".TSlot", "\"300\""); }},
        {"NUL in a scan name", [](CQVMAdapter& a) { a.SendGetPrmScanResults(5, _bstr_t(std::u16string_view(u"Tag\0x", 5))); }},
        {"data that is not hexadecimal", [](CQVMAdapter& a) { a.SendC2WriteReq(3, 0, 1, 2, "0A,1"); }},
    };
    const std::size_t before = driver.commands().size();
    for (const auto& [name, sender] : table) {
        SCOPED_TRACE(name);
        try {
            sender(adapter);
            ADD_FAILURE() << "not refused";
        } catch (const CBaseException& error) {
            EXPECT_EQ(error.GetErrorId(), 551);
        }
    }
    // Nothing reached the pipe: a command sent now is the next one the driver sees.
    EXPECT_EQ(Written([](CQVMAdapter& a) { a.SendConnect(); }), "Connect");
    // Written looks only at the last command, so the total is compared too: nine refused rows and
    // one Connect must add exactly one.
    EXPECT_EQ(driver.commands().size(), before + 1);
}

TEST_F(QVMAdapterSend, WriteOnAClosedPipeRaises)
{
    adapter.ClosePipe();
    try {
        adapter.SendConnect();
        ADD_FAILURE() << "no error";
    } catch (const CBaseException& error) {
        EXPECT_EQ(error.GetErrorId(), 512);
        EXPECT_EQ(error.GetDescription(), qvm_adapter::ErrorWrite);
    }
    EXPECT_NE(adapter.GetLastPipeError(), 0u);
    // The log entry carries the command after the bar, which ties a failed write to what was being
    // sent.
    EXPECT_TRUE(logger.has("Error while writing to pipe | Connect"));
}
