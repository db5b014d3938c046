#pragma once
// The owner of the time-out tick timer: called once per tick on the timer's thread.
class IJobHandlerTimerAccess {
public:
    virtual ~IJobHandlerTimerAccess() = default;
    virtual void CreateJobTimeoutTick() = 0;
};
