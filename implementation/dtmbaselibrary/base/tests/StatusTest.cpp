// The status of the DTM: state changes and their refusals, the checks of incoming and outgoing
// calls, and the status fragments the open controls get.
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/base/tests/BaseTestSupport.h"
#include "implementation/dtmbaselibrary/tests/RaisedException.h"
#include "implementation/dtmbaselibrary/communication/IStateObserver.h"
#include "implementation/dtmbaselibrary/communication/StateTracker.h"
#include "tools/testsupport/FakeClock.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/documents/FdtVersionExtender.h"

namespace {

using basetest::BaseTest;
using basetest::StubDevice;
using basetest::TestModule;

// Puts a stub DTM through its setters and checks where each change ends up: the stored value, the
// state observers, the open controls, the frame's log or a raised CBaseException. Setters that get
// the value already held stay silent, so the expected lists are shorter than the lists of calls.
// Forced state changes are used to reach a starting state without asking the transition table.
// Fragments arrive separately from the setter call, so the tests read them through TextsOf with
// the number they expect.
class StatusTest : public basetest::InitializedDtmTest {};

// Keeps the old and new state of each reported change in arrival order, so a test can check both
// how many reports came and what they said.
struct CountingObserver : IStateObserver {
    void OnStateChanged(long oldState, long newState, const _bstr_t&) override { changes.emplace_back(oldState, newState); }
    std::vector<std::pair<long, long>> changes;
};

TEST_F(StatusTest, AnEqualStateIsNoChangeARefusedOne518AndAForcedOneReachesTheObservers)
{
    CountingObserver observer;
    // The same observer is attached to both target states, so one list covers the whole sequence.
    for (long state : {DtmState::Configured, DtmState::Online})
        dtm.GetStateMachine().GetStateTracker().AddTrigger(state, &observer);
    dtm.SetState(DtmState::Configured, true, _bstr_t());
    // Configured to Configured would be refused by the table: an equal state is not checked.
    dtm.SetState(DtmState::Configured, false, _bstr_t());
    // Only the forced step into Configured was reported. The repeated call neither raised nor
    // added an entry.
    ASSERT_EQ(observer.changes.size(), 1u);

    // Without the force flag the table decides, and it has no direct step from Configured to
    // Online.
    const CBaseException refused = Raised([&] { dtm.SetState(DtmState::Online, false, _bstr_t()); });
    EXPECT_EQ(refused.GetErrorId(), FrameworkError::InvalidStateTransition);
    EXPECT_EQ(refused.GetMessage(), _bstr_t("Configured -> Online"));
    // The searched text stops at the colon, so whatever follows it in the location may change
    // without breaking the test.
    EXPECT_NE(refused.GetLocation().toUtf8().find("CDTMBaseImpl::SetState (DTMBaseImpl:"), std::string::npos);
    EXPECT_EQ(dtm.GetState(), DtmState::Configured);
    // A refusal must come before anything is stored or reported: state and list are as they were.
    EXPECT_EQ(observer.changes.size(), 1u);

    dtm.SetState(DtmState::Online, true, _bstr_t());
    EXPECT_EQ(dtm.GetState(), DtmState::Online);
    // The old state is still Configured, so the refused attempt left no trace between the two
    // entries.
    EXPECT_EQ(observer.changes.back(), std::make_pair(long{DtmState::Configured}, long{DtmState::Online}));
}

TEST_F(StatusTest, ARefusedIncomingCallNamesTheConditionAndTheState)
{
    dtm.SetState(DtmState::Configured, true, _bstr_t());
    // The refusal is raised as an exception, and its message joins the call's name with the
    // current state in brackets.
    const CBaseException refused = Raised([&] { dtm.VerifyCondition(DtmCondition::InitNew); });
    EXPECT_EQ(refused.GetErrorId(), FrameworkError::RejectedByStateMachine);
    EXPECT_EQ(refused.GetMessage(), _bstr_t("IDtm::InitNew [State:Configured]"));
    EXPECT_NE(refused.GetLocation().toUtf8().find("CDTMBaseImpl::VerifyCondition (DTMBaseImpl:"), std::string::npos);
}

TEST_F(StatusTest, OutgoingCallsPassUnderFdt12AndFollowTheTableUnderFdt121)
{
    // Up: the topology callback is refused only by the FDT 1.2.1 table.
    EXPECT_TRUE(dtm.VerifyOutgoingCondition(FrameCallback::Topology));
    // State and callback stay the same as in the passing call above, so the version alone brings
    // the refusal.
    dtm.SetFdtVersion(1);
    const CBaseException refused = Raised([&] { dtm.VerifyOutgoingCondition(FrameCallback::Topology); });
    EXPECT_EQ(refused.GetErrorId(), FrameworkError::RejectedByStateMachine);
    EXPECT_EQ(refused.GetMessage(), _bstr_t("IFdtTopology [State:Up]"));
    EXPECT_NE(refused.GetLocation().toUtf8().find("CDTMBaseImpl::VerifyCondition (outgoing) (DTMBaseImpl:"),
              std::string::npos);
    // The version stays at 1.2.1 here; leaving Up is enough to let the same callback pass.
    dtm.SetState(DtmState::Configured, true, _bstr_t());
    EXPECT_TRUE(dtm.VerifyOutgoingCondition(FrameCallback::Topology));
}

TEST_F(StatusTest, ChangedValuesReachTheControlsAsFragmentsAndMakeTheDataSetDirty)
{
    auto* control = AddControl(dtm, u"Ctl.Prog", u"inv1");
    auto* frame = MakeFrame(dtm);
    IInternalPersistenceAdapter& adapter = dtm.GetImplementation()->GetPersistenceAdapter();
    // Starts from a clean flag, so that the next check can only be met by SetDataSetState.
    adapter.ResetModified();

    dtm.SetDataSetState(DataSetState::ValidModified);
    EXPECT_TRUE(adapter.IsModified());
    adapter.ResetModified();
    // Repeating the value must not mark the data set modified again, nor send a second fragment.
    dtm.SetDataSetState(DataSetState::ValidModified);
    EXPECT_FALSE(adapter.IsModified());
    dtm.SetDataSetState(DataSetState::AllDataLoaded);
    dtm.SetIsModifiedInDevice(true);
    dtm.SetIsModifiedInDevice(true);
    dtm.CanOpenPrivateDialog(true);
    dtm.CanOpenPrivateDialog(true);
    dtm.CanOpenPrivateDialog(false);

    // Eight setter calls give five fragments, because the three that repeat a value drop out.
    const std::vector<std::string> expected = {
        "<DTMInfo dataSetState='validModified' />",  "<DTMInfo dataSetState='allDataLoaded' />",
        "<DTMInfo modifiedInDevice='1' />",          "<DTMInfo isPrivateDialogEnabled='1' />",
        "<DTMInfo isPrivateDialogEnabled='0' />",
    };
    EXPECT_EQ(TextsOf(control, expected.size()), expected);
    for (const auto& notification : control->notifications())
        EXPECT_EQ(notification.id, 1);
    // Each change of the private-dialog flag tells the frame that the functions changed.
    EXPECT_EQ(frame->log().callsOf("IDtmEvents::OnFunctionChanged").size(), 2u);
    EXPECT_EQ(dtm.GetDataSetState(), 3);
    EXPECT_TRUE(dtm.GetIsModifiedInDevice());
}

TEST_F(StatusTest, ActivityPulsesAreShownAtMostOncePer100Ms)
{
    auto* control = AddControl(dtm, u"Ctl.Prog", u"inv1");
    testsupport::FakeClock clock;
    // Set before the first pulse, so the 100 ms window follows the fake clock and not the speed of
    // the machine.
    dtm.GetImplementation()->SetClock(clock);

    dtm.SetIsCommunicating(COMMUNICATING_PULSE); // published
    clock.advance(std::chrono::milliseconds(50));
    dtm.SetIsCommunicating(COMMUNICATING_PULSE); // 50 ms later: not
    clock.advance(std::chrono::milliseconds(50));
    // The window runs from the last published pulse. Had the dropped one at 50 ms restarted it,
    // only 50 ms would have passed here and this pulse would be dropped too.
    dtm.SetIsCommunicating(COMMUNICATING_PULSE); // 100 ms after the published one: published
    dtm.SetIsCommunicating(COMMUNICATING_OFF);   // published, and the next pulse is shown at once
    dtm.SetIsCommunicating(COMMUNICATING_PULSE); // published
    dtm.SetIsCommunicating(0);                   // another mode clears the flag, and says so
    dtm.SetIsCommunicating(0);                   // no change
    dtm.SetIsCommunicating(true);                // published
    dtm.SetIsCommunicating(true);                // no change

    const std::string on = "<DTMInfo isCommunicating='1' />", off = "<DTMInfo isCommunicating='0' />";
    // Nine calls give six fragments. The first two are both "on": a pulse due again is sent
    // although the flag is already set, whereas a repeated plain true is not.
    const std::vector<std::string> expected = {on, on, off, on, off, on};
    EXPECT_EQ(TextsOf(control, expected.size()), expected);
}

TEST_F(StatusTest, FragmentsReachEveryOpenControlOnItsOwnThreadInOrder)
{
    auto* first = AddControl(dtm, u"Ctl.One", u"inv1");
    auto* second = AddControl(dtm, u"Ctl.Two", u"inv2");
    // From a worker thread, as the jobs change the status.
    std::thread worker([&] {
        com::ApartmentScope apartment(COINIT_MULTITHREADED);
        // The data set starts at 0, so 0 comes last; sent first it would be no change and give no
        // fragment.
        for (long state : {1L, 2L, 3L, 0L})
            dtm.SetDataSetState(state);
    });
    // The controls belong to this thread, which is blocked here, so the setters must queue their
    // fragments and not wait for delivery.
    worker.join();
    const std::vector<std::string> expected = {
        "<DTMInfo dataSetState='validModified' />", "<DTMInfo dataSetState='invalidModified' />",
        "<DTMInfo dataSetState='allDataLoaded' />", "<DTMInfo dataSetState='default' />"};
    EXPECT_EQ(TextsOf(first, expected.size()), expected);
    EXPECT_EQ(TextsOf(second, expected.size()), expected);
    for (const auto& notification : first->notifications())
        EXPECT_EQ(notification.thread, std::this_thread::get_id());

    // Registered as inv2: invoke ids match regardless of case.
    dtm.GetUIManager().UnregisterUserControl(_bstr_t(u"INV2"));
    dtm.SetIsModifiedInDevice(true);
    EXPECT_EQ(TextsOf(first, expected.size() + 1).back(), "<DTMInfo modifiedInDevice='1' />");
    // Read once the first control has its fifth text, so the send has really happened while the
    // second stays at four.
    EXPECT_EQ(second->notifications().size(), expected.size());
}

} // namespace
