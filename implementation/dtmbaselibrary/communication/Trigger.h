#pragma once
// One registration of an observer for transitions into a state, optionally only from one state.
class IStateObserver;

class CTrigger {
public:
    CTrigger(bool filterFromState, long fromState, long toState, IStateObserver* observer)
        : filterFromState_(filterFromState), fromState_(fromState), toState_(toState), observer_(observer)
    {
    }
    virtual ~CTrigger() = default;

    // True when the trigger fires for a change from `recordedState` into `newState`.
    bool Matches(long recordedState, long newState) const
    {
        return (!filterFromState_ || fromState_ == recordedState) && toState_ == newState && observer_ != nullptr;
    }
    IStateObserver* GetObserver() const { return observer_; }

private:
    bool filterFromState_;
    long fromState_;
    long toState_;
    IStateObserver* observer_;
};
