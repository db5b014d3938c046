#pragma once
// CJobShutdown: the end of communication, carried onto the worker thread behind every job queued
// before it; makes the job collector give every waiting job back.
#include "implementation/dtm/jobs/WorkerJobBase.h"

class CJobCollector;

class CJobShutdown : public CWorkerJobBase {
public:
    // A null collector raises CBaseException 512 "Job collector was NULL!".
    CJobShutdown(IJobEnvironment* environment, CJobCollector* collector);

protected:
    void Run() override;

private:
    CJobCollector* collector_;
};
