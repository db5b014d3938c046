#pragma once
// CJobTimeoutTick: one tick of the time-out timer, carried onto the worker thread behind every job
// queued before it; makes the job collector count down and expire its jobs.
#include "implementation/dtm/jobs/WorkerJobBase.h"

class IJobCollectorTimeout;

class CJobTimeoutTick : public CWorkerJobBase {
public:
    // A null collector raises CBaseException 512 "Job collector was NULL!".
    CJobTimeoutTick(IJobEnvironment* environment, IJobCollectorTimeout* collector);

protected:
    void Run() override;

private:
    IJobCollectorTimeout* collector_;
};
