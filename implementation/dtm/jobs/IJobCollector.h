#pragma once
// The job collector as the device jobs and the time-out tick job reach it.
class IJobHandling;

class IJobCollector {
public:
    virtual ~IJobCollector() = default;
    // Files the job (which took a reference for the collector) and has its driver command sent.
    virtual void AddJobW(IJobHandling* job) = 0;
    // True while a connect, disconnect, read or write job waits for the driver (scan jobs not counted).
    virtual bool HasPendingJobs() = 0;
};

class IJobCollectorTimeout {
public:
    virtual ~IJobCollectorTimeout() = default;
    // One 100 ms tick: every timed job counts down, and those whose time is up expire.
    virtual void HandleTimeoutTick() = 0;
};
