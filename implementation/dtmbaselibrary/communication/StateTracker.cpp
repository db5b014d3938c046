/*
 * Keeps the triggers and tells their observers about a state change. Notify picks the matching
 * observers under the lock, calls them with the lock released, and takes it again to record the
 * new state. An observer that calls GetRecordedState during its call therefore still gets the old
 * state.
 */
#include "implementation/dtmbaselibrary/communication/StateTracker.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/IdGenerator.h"
#include "implementation/dtmbaselibrary/communication/IStateObserver.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

#include <vector>

CStateTracker::~CStateTracker()
{
    RemoveAllTriggers();
}

std::uint32_t CStateTracker::AddTrigger(long toState, IStateObserver* observer)
{
    // The false switches off the from-state filter, so the 0 after it is not compared.
    auto trigger = std::make_unique<CTrigger>(false, 0, toState, observer);
    const std::uint32_t id = CIdGenerator().GetId();
    std::lock_guard<std::mutex> guard(lock_);
    triggers_[id] = std::move(trigger);
    return id;
}

void CStateTracker::RemoveTrigger(std::uint32_t id)
{
    std::lock_guard<std::mutex> guard(lock_);
    triggers_.erase(id);
}

void CStateTracker::RemoveAllTriggers()
{
    std::lock_guard<std::mutex> guard(lock_);
    triggers_.clear();
}

void CStateTracker::Notify(long newState, const _bstr_t& extra)
{
    long oldState;
    // Plain pointers copied out of the triggers: removing a trigger no longer stops a call already
    // collected here, so an observer has to outlive a running Notify.
    std::vector<IStateObserver*> observers;
    {
        std::lock_guard<std::mutex> guard(lock_);
        oldState = state_;
        for (const auto& [id, trigger] : triggers_) {
            if (trigger->Matches(oldState, newState))
                observers.push_back(trigger->GetObserver());
        }
    }
    for (IStateObserver* observer : observers) {
        GuardLogging(_bstr_t(), DTM_CALL_SITE_IN("", StateMachineTables::TrackerLogFile),
                     [&] { observer->OnStateChanged(oldState, newState, extra); });
    }
    std::lock_guard<std::mutex> guard(lock_);
    state_ = newState;
}

long CStateTracker::GetRecordedState() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return state_;
}

std::size_t CStateTracker::GetTriggerCount() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return triggers_.size();
}
