#pragma once
// Drives a progress display during a long operation that reports no progress of its own: a worker
// thread sends a percentage to a notification target at a fixed interval, either in steps that cycle
// from 0 to 100 or in proportion to a known duration. Every run ends with one notification of 100 %
// whose show flag is false, which removes the display.
//
// Usual sequence: Start, RunProgress, the long operation, WaitUntilStopped, Stop.
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "platform/com/BstrT.h"

#include <cstdint>

// Told when a duration run has run its full time (before the last notification).
class IProgressCompletion {
public:
    virtual ~IProgressCompletion() = default;
    virtual void OnProgressCompleted() = 0;
};

class CProgressTicker {
public:
    enum State : int { RunningByDuration = 0, RunningBySteps = 1, Stopped = 2, Idle = 3 };

    virtual ~CProgressTicker() = default;
    // Keeps the three (also when already started); starts the worker unless it runs. False when the
    // worker cannot be started.
    virtual bool Start(IDTMNotification* target, IProgressCompletion* completion, bool show) = 0;
    // Ends the worker (dispatching the caller's messages while it waits) and frees the events.
    virtual void Stop() = 0;
    // A step run: percentStep added every interval ms. 528 before Start; 551 "dwPercentStep=<step>"
    // for a step outside 1..100; false while a run is going.
    virtual bool RunProgress(std::uint32_t intervalMs, int percentStep, const _bstr_t& title) = 0;
    // A duration run (pass the duration as an unsigned value: an int literal picks the step form).
    // Takes over interval, duration and title also when it refuses, so a running duration run can be
    // retitled and retimed. 528 before Start; false while a run is going or for a duration of
    // 0xFFFFFFFF.
    virtual bool RunProgress(std::uint32_t intervalMs, std::uint32_t durationMs, const _bstr_t& title) = 0;
    // Ends a running run and waits until the worker is idle (or stopped); returns the state seen.
    virtual State WaitUntilStopped(bool pumpMessages) = 0;
    virtual State GetState() = 0;
};
