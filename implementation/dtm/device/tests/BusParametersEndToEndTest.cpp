// The bus-parameter set through the whole road: pipe adapter -> host stand-in QVM.exe -> the real
// driver Quandrix, which answers the bus parameters from its own parameter tree and checks them.
// No head station is needed for these commands.
#include "implementation/dtm/device/BusParameters.h"
#include "implementation/dtm/device/MiniModel/UInt32Parameter.h"
#include "implementation/dtm/device/MiniModel/ValueWrapper.h"
#include "implementation/dtm/device/tests/DeviceTestSupport.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/Win32Error.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

using namespace devicetest;

namespace {

constexpr const char* ServerName = "devicee2e";

} // namespace

TEST(BusParametersEndToEnd, TheDriversValuesAndItsCheckReachTheSet)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(adaptertest::RegisterHostAndDriver(dir.path(), 1, ServerName, ZX_QVM_HOST_DIR,
                                                   ZX_QUANDRIX));

    dtmtest::MemoryLanguageTable language;
    language.SetText("PARAMETER_QUIET_TIME_LABEL", "Quiet time");
    language.SetText("VERIFY_PARAMETER_CHECK_STAT_FAILED", "{0}: {1}");
    adaptertest::LockedLogger logger;
    adaptertest::RecordingNotification owner;
    adaptertest::RecordingJobFactory factory;
    FakeContainer container;
    RecordingNotifier notifier;
    {
        // Time-outs long enough for the driver to come up on a loaded machine.
        CQVMAdapter adapter(&owner, 10000, 10000, 10000, 10000);
        factory.Attach(&adapter);
        adapter.SetCallbacks(&factory, nullptr);
        adapter.OpenPipe(40, 250);
        ASSERT_TRUE(adapter.IsPipeOpen()) << "state " << adapter.GetPipeErrorState();

        CBusParameters set(&container, &adapter);
        set.Initialize(true, &notifier);
        const CVirtualMemory& memory = set.GetMemory();
        auto value = [&](std::uint32_t id) { return memory.GetParameter(id)->GetValueBytes().ReadUInt32(0); };
        EXPECT_EQ(set.GetBoardNameObject().GetValue(), ServerName) << "the host's one interface";
        EXPECT_TRUE(set.IsSelectedBoardKnown());
        EXPECT_EQ(value(11), 150u) << "the driver's maximum station delay";
        EXPECT_EQ(value(9), 1u);
        EXPECT_EQ(static_cast<CUInt32Parameter*>(memory.GetParameter(6))->GetMinimumText(), "52");
        EXPECT_EQ(static_cast<CUInt32Parameter*>(memory.GetParameter(6))->GetMaximumText(), "65535");
        EXPECT_EQ(set.GetHsaUpperBound(), 126u);

        // A quiet time not below the minimum station delay: the driver's check names it.
        EXPECT_EQ(set.SetEngineeringValue(7, "20"), "");
        EXPECT_FALSE(set.VerifyChanges());
        EXPECT_EQ(container.dialogs,
                  (std::vector<std::string>{"0 DTM: Quiet time: The value of Tquiet must be lower than the value of Min. Tsdr"}));
        _bstr_t quiet;
        EXPECT_TRUE(adapter.PerformGetPrm(".TQuiet.Val", quiet));
        EXPECT_EQ(quiet, "\"0\"") << "the committed value was sent back";

        EXPECT_EQ(set.SetEngineeringValue(7, "5"), "");
        EXPECT_TRUE(set.VerifyChanges());
        EXPECT_EQ(container.dialogs.size(), 1u);

        adapter.StopListening();
        adapter.ClosePipe();
    }
    EXPECT_TRUE(testsupport::waitUntil([] { return !adaptertest::PipeServed("QVM_PB_DRV"); }, std::chrono::seconds(20)));
    EXPECT_TRUE(owner.errors().empty());
}
