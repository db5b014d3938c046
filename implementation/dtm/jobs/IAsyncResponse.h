#pragma once
// How the job collector hands a device job its outcome. Every call gives the job back the one
// reference the job took for the collector, and the collector forgets the job in the same step; a
// job that needs another driver step hands itself (and that reference) to AddJobW again.
// All calls run on the job handler's worker thread.
#include "platform/com/BstrT.h"

#include <cstdint>

class IAsyncResponse {
public:
    virtual ~IAsyncResponse() = default;
    // A positive answer with data (read data, a live list, one scan result). The text is the answer
    // job's own; the device job may rewrite it.
    virtual void ExecutionSuccessful(_bstr_t& data) = 0;
    // A positive answer without data.
    virtual void ExecutionSuccessful() = 0;
    // A negative answer, an abort of the connection, or a job the collector cannot carry out.
    virtual void ExecutionNotSuccessful() = 0;
    // Counts one 100 ms tick; the ticks left. The collector expires the job at 0 or below.
    virtual std::int32_t CountDownTimeoutTick() = 0;
    // The job's time is up: it answers its caller with a time-out failure.
    virtual void TerminateDueToTimeout() = 0;
    // Gives the collector's reference back without any answer (the collector shuts down).
    virtual void ReleaseJob() = 0;
};
