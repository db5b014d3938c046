/*
 * The tests take CDTMStateMachine through permitted, refused and forced transitions and check the
 * state, the observers and the conditions after each. walk makes unforced steps, and refusal makes
 * one step and returns its error. RecordingObserver objects write to one shared vector, so the
 * order of calls across observers is visible. Observers are registered with the machine's
 * CStateTracker for a target state and get the state that was left. The last tests compare the
 * condition, state name and condition name tables with the ids used to look them up.
 */
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/communication/DTMStateMachine.h"
#include "implementation/dtmbaselibrary/communication/IStateObserver.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"
#include "implementation/dtmbaselibrary/communication/StateTracker.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using enum DtmState::Id;

// One notification. All observers of a test append to the same vector, so its order is the order
// in which they were called.
struct Call {
    int observer;
    long oldState;
    long newState;
    std::u16string extra;
    bool machineFree; // another thread could read the state while the observer ran
};

class RecordingObserver : public IStateObserver {
public:
    // Without a machine the lock is not probed and machineFree stays true. The calls vector is
    // held by reference and has to outlive the observer.
    RecordingObserver(int id, std::vector<Call>& calls, CDTMStateMachine* machine = nullptr, bool throws = false)
        : id_(id), calls_(calls), machine_(machine), throws_(throws)
    {
    }
    void OnStateChanged(long oldState, long newState, const _bstr_t& extra) override
    {
        bool free = true;
        if (machine_ != nullptr) {
            // A reader on another thread must get through: the machine's lock is not held here.
            auto reader = std::async(std::launch::async, [this] { return machine_->GetState(); });
            // The reader must also see the new state, which shows that the change is complete
            // before observers hear of it. get() is reached only once the result is ready, so it
            // does not block.
            free = reader.wait_for(std::chrono::seconds(5)) == std::future_status::ready && reader.get() == newState;
        }
        // Recorded before the throw, so an observer that fails still shows up in the vector.
        calls_.push_back({id_, oldState, newState, extra.str(), free});
        if (throws_)
            throw std::runtime_error("observer failed");
    }

private:
    int id_;
    std::vector<Call>& calls_;
    CDTMStateMachine* machine_;
    bool throws_;
};

// Each step has to be in the transition table; the first one that is not throws and ends the test.
void walk(CDTMStateMachine& machine, std::initializer_list<long> states)
{
    for (long state : states)
        machine.SetState(state, false, _bstr_t());
}

// Returns the error that the step raised. If the step was accepted, the result is a
// default-constructed exception, which the test tells apart through IsSet.
CBaseException refusal(CDTMStateMachine& machine, long state, bool force = false)
{
    try {
        machine.SetState(state, force, _bstr_t());
    } catch (const CBaseException& e) {
        return e;
    }
    return CBaseException();
}

TEST(DTMStateMachineTest, NewAndLoadedPathsSucceed)
{
    CDTMStateMachine created;
    // CommunicationSet is entered from Configured and from GoingOffline, and it leads both on to
    // GoingOnline and back to Configured. Zombie is not an end either: the walk goes on from it as
    // a loaded DTM.
    walk(created, {NewCreated, NewEnabled, Running, Configured, CommunicationSet, GoingOnline, Online, GoingOffline,
                   CommunicationSet, Configured, Destroyed, Zombie, ExistingCreated, Running, Configured});
    EXPECT_EQ(created.GetState(), Configured);
    CDTMStateMachine loaded;
    // Configured may go to Zombie directly, without Destroyed, and from there the path for a new
    // DTM is open too.
    walk(loaded, {ExistingCreated, Running, Configured, Zombie, NewCreated});
    EXPECT_EQ(loaded.GetState(), NewCreated);
}

TEST(DTMStateMachineTest, RefusedTransitionRaises518AndChangesNothing)
{
    dtmtest::RecordingLogger logger;
    CDTMStateMachine machine;
    std::vector<Call> calls;
    RecordingObserver observer(1, calls);
    // Registered for the very state that will be refused, so the empty vector below shows that a
    // refusal notifies nobody.
    machine.GetStateTracker().AddTrigger(Online, &observer);
    walk(machine, {NewCreated, NewEnabled, Running, Configured});

    const CBaseException online = refusal(machine, Online);
    ASSERT_TRUE(online.IsSet());
    EXPECT_EQ(online.GetErrorId(), 518);
    EXPECT_EQ(online.GetMessage(), _bstr_t("Configured -> Online"));
    // The text is matched only as far as the colon, because the source line that follows it
    // changes with edits.
    EXPECT_NE(online.GetLocation().str().find(u"CDTMBase::SetState (DTMStateMachine:"), std::u16string::npos);
    EXPECT_EQ(machine.GetState(), Configured);
    EXPECT_TRUE(calls.empty());

    // A repeat of the current state without force is refused too; with force it does nothing.
    EXPECT_EQ(refusal(machine, Configured).GetMessage(), _bstr_t("Configured -> Configured"));
    machine.SetState(Configured, true, _bstr_t());
    EXPECT_TRUE(calls.empty());
    // States outside the table are refused, forced or not, and named as unknown.
    EXPECT_EQ(refusal(machine, 12, true).GetMessage(), _bstr_t("Configured -> ?Unknown State?"));
    // A negative id is refused with the same error, so it is not used as an index into the table.
    EXPECT_EQ(refusal(machine, -1).GetErrorId(), 518);
    EXPECT_EQ(machine.GetState(), Configured);
}

TEST(DTMStateMachineTest, ObserversGetTheOldStateOutsideTheLockInIdOrder)
{
    dtmtest::RecordingLogger logger;
    CDTMStateMachine machine;
    std::vector<Call> calls;
    RecordingObserver first(1, calls, &machine, true); // throws: the next one is still called
    RecordingObserver second(2, calls, &machine);
    RecordingObserver configured(3, calls, &machine);
    CStateTracker& tracker = machine.GetStateTracker();
    // The id is kept because a trigger is removed by id, not by observer; the test removes the
    // throwing one with it later.
    const auto id1 = tracker.AddTrigger(CommunicationSet, &first);
    tracker.AddTrigger(CommunicationSet, &second);
    // The same observer and state again: each registration counts by itself, so one transition
    // will call this observer twice.
    tracker.AddTrigger(CommunicationSet, &second);
    tracker.AddTrigger(Configured, &configured);
    walk(machine, {NewCreated, NewEnabled, Running, Configured});
    // The walk passes four states but only Configured has been reached among those with a trigger,
    // so there is one call, with Running as the state left.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].oldState, Running);
    calls.clear();

    machine.SetState(CommunicationSet, false, _bstr_t("error text"));
    // Three registrations for CommunicationSet give observers 1, 2 and 2. The trigger for
    // Configured stays silent, as the target state counts and not the one being left.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].observer, 1);
    EXPECT_EQ(calls[1].observer, 2);
    EXPECT_EQ(calls[2].observer, 2);
    for (const Call& call : calls) {
        EXPECT_EQ(call.oldState, Configured);
        EXPECT_EQ(call.newState, CommunicationSet);
        EXPECT_EQ(call.extra, u"error text");
        EXPECT_TRUE(call.machineFree);
    }
    // The one failing observer leaves one log entry; its exception does not reach the caller of
    // SetState.
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].level, 1);
    EXPECT_TRUE(logger.entries[0].component.empty());
    EXPECT_NE(logger.entries[0].location.find(u"(StateTracker:"), std::u16string::npos);

    // Forced past the table: the observers of the target state are called with the recorded state.
    calls.clear();
    tracker.RemoveTrigger(id1);
    // Removing an id that was never given out does nothing.
    tracker.RemoveTrigger(9999999);
    machine.SetState(Online, true, _bstr_t());
    machine.SetState(CommunicationSet, true, _bstr_t());
    // No trigger watches Online, so the first of the two forced steps calls nobody. The second
    // calls observer 2 for each of its two registrations, observer 1 having been removed.
    ASSERT_EQ(calls.size(), 2u);
    // The tracker records a state even when it has no observer for it; otherwise the state left
    // would be reported as the earlier CommunicationSet.
    EXPECT_EQ(calls[0].oldState, Online);
    EXPECT_EQ(machine.GetStateTracker().GetRecordedState(), CommunicationSet);

    tracker.RemoveAllTriggers();
    EXPECT_EQ(tracker.GetTriggerCount(), 0u);
    // This step is permitted and had a trigger until now, so an unchanged count shows that the
    // removal worked.
    machine.SetState(Configured, false, _bstr_t());
    EXPECT_EQ(calls.size(), 2u);
}

TEST(DTMStateMachineTest, ConditionsByState)
{
    // The allowed list has to be complete: the loop expects every other condition it tries to be
    // refused.
    struct Row {
        long state;
        std::vector<long> allowed;
    };
    // Spot checks of the table; the full rows of the states with the fewest entries.
    const std::vector<Row> rows = {
        {Up, {0, 1}},
        {Destroyed, {9}},
        {Zombie, {0, 1}},
        {NewCreated, {3, 43}},
        {NewEnabled, {4, 9, 10, 20, 44, 45}},
    };
    for (const Row& row : rows) {
        CDTMStateMachine machine;
        // Forced, so each row starts from its state on a new machine without walking there.
        machine.SetState(row.state, true, _bstr_t());
        // Starts below zero so that ids outside the table are tried too; they have to answer
        // false, not raise an error.
        for (long condition = -2; condition < 60; ++condition) {
            const bool expected = std::find(row.allowed.begin(), row.allowed.end(), condition) != row.allowed.end();
            EXPECT_EQ(machine.IsConditionAllowed(condition), expected) << "state " << row.state << " condition " << condition;
        }
    }
    CDTMStateMachine machine;
    for (long state : {Configured, Online, GoingOnline, CommunicationSet}) {
        machine.SetState(state, true, _bstr_t());
        // Of these four states only Configured refuses a channel scan.
        EXPECT_EQ(machine.IsConditionAllowed(DtmCondition::ChannelScanRequest), state != Configured) << state;
    }
    // Both ends of the range, -1 and 12, lie outside the state table and have to answer false.
    for (long state = -1; state < 13; ++state)
        EXPECT_EQ(CDTMStateMachine::IsCommunicationSetState(state), state == GoingOffline || state == Online || state == GoingOnline ||
                                                                       state == CommunicationSet);
    // Count is one past the last entry, so it is the nearest id that has no name; it gets the
    // placeholder text instead of an error.
    EXPECT_EQ(CDTMStateMachine::GetStateName(DtmState::Count), _bstr_t("?Unknown State?"));
    EXPECT_EQ(CDTMStateMachine::GetStateName(DtmState::CommunicationSet), _bstr_t("CommunicationSet"));
    EXPECT_EQ(CDTMStateMachine::GetConditionName(DtmCondition::Count), _bstr_t("? Unknown Condition ?"));
    EXPECT_EQ(CDTMStateMachine::GetConditionName(DtmCondition::ChannelScanRequest), _bstr_t("IFdtChannelScan::ScanRequest"));
    EXPECT_EQ(CDTMStateMachine::GetConditionName(DtmCondition::DeviceDataWriteRequest), _bstr_t("IDtmSingleDeviceDataAccess::WriteRequest"));
}

TEST(DTMStateMachineTest, StateAndConditionIdsNameTheirTableEntries)
{
    // The names sit in a table indexed by id, so an entry added or moved on one side alone would
    // shift the names; comparing each pair shows that.
    const std::pair<long, const char*> states[] = {
        {DtmState::Up, "Up"}, {DtmState::NewCreated, "NewCreated"}, {DtmState::NewEnabled, "NewEnabled"},
        {DtmState::ExistingCreated, "ExistingCreated"}, {DtmState::Running, "Running"},
        {DtmState::Configured, "Configured"}, {DtmState::GoingOffline, "GoingOffline"}, {DtmState::Online, "Online"},
        {DtmState::GoingOnline, "GoingOnline"}, {DtmState::Destroyed, "Destroyed"},
        {DtmState::CommunicationSet, "CommunicationSet"}, {DtmState::Zombie, "Zombie"},
    };
    for (const auto& [id, name] : states)
        EXPECT_EQ(CDTMStateMachine::GetStateName(id), _bstr_t(name)) << id;

    // The entry points whose names come in pairs or repeat: each id is its own entry point's.
    const std::pair<int, const char*> conditions[] = {
        {DtmCondition::PersistInitNew, "IPersistXXX::InitNew"},
        {DtmCondition::InitNew, "IDtm::InitNew"},
        {DtmCondition::Environment, "IDtm::Environment"},
        {DtmCondition::Environment2, "IDtm2::Environment2"},
        {DtmCondition::PreparedToDelete, "IDtm::PreparedToDelete"},
        {DtmCondition::PrepareToRelease, "IDtm::PrepareToRelease"},
        {DtmCondition::DtmChannel, "IDtmChannel"},
        {DtmCondition::FdtChannel, "IFdtChannel"},
        {DtmCondition::DtmInformation, "IDtmInformation"},
        {DtmCondition::DtmInformation2, "IDtmInformation2"},
        {DtmCondition::SubTopologyScanRequest, "IFdtChannelSubTopology::ScanRequest"},
        {DtmCondition::ChannelScanRequest, "IFdtChannelScan::ScanRequest"},
        {DtmCondition::ChannelScanCancelAction, "IFdtChannelScan::CancelAction"},
        {DtmCondition::GetSupportedProtocols, "IFdtCommunication::GetSupportedProtocols"},
        {DtmCondition::FdtFunctionBlockData, "IFdtFunctionBlockData"},
        {DtmCondition::FdtCommunicationEvents2, "IFdtCommunicationEvents2"},
        {DtmCondition::SetChildrenAddresses, "IFdtChannelSubTopology2::SetChildrenAddresses"},
        {DtmCondition::DeviceDataWriteRequest, "IDtmSingleDeviceDataAccess::WriteRequest"},
    };
    // Two entries end in ScanRequest and differ only in their interface, so the full name is
    // compared: SubTopologyScanRequest must not give the text of ChannelScanRequest.
    for (const auto& [id, name] : conditions)
        EXPECT_EQ(CDTMStateMachine::GetConditionName(id), _bstr_t(name)) << id;
}

} // namespace
