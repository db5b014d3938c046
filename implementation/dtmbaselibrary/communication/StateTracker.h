#pragma once
// The observers of the DTM's state: triggers by id (ascending id = calling order) and the tracker's
// own record of the state, which observers see as the old state.
//
// The trigger map has a lock of its own: state changes may come from several threads, and the
// DTM base removes every trigger while a change may still be notified. Observers are called
// outside that lock, so an observer may register or remove triggers or change the state itself.
#include "implementation/dtmbaselibrary/communication/Trigger.h"
#include "platform/com/BstrT.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class CStateTracker {
public:
    CStateTracker() = default;
    virtual ~CStateTracker();
    CStateTracker(const CStateTracker&) = delete;
    CStateTracker& operator=(const CStateTracker&) = delete;

    // A trigger for transitions from any state into `toState`; the id comes from the process-wide
    // id generator (never 0).
    std::uint32_t AddTrigger(long toState, IStateObserver* observer);
    // Nothing for an unknown id; the observer is not touched.
    void RemoveTrigger(std::uint32_t id);
    void RemoveAllTriggers();

    // Calls every matching observer (ascending id) with (recorded state, new state, extra), each in
    // a logging guard, then records the new state. Called by the state machine's SetState only.
    void Notify(long newState, const _bstr_t& extra);

    long GetRecordedState() const;
    std::size_t GetTriggerCount() const;

private:
    mutable std::mutex lock_;
    long state_ = 0;
    std::map<std::uint32_t, std::unique_ptr<CTrigger>> triggers_;
};
