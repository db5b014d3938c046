#pragma once
// CJobAbort: the driver aborted a DP-V1 connection the DTM did not ask to close; the framework
// aborts the FDT connection of that reference (its queued jobs purged, its caller told).
#include "implementation/dtm/jobs/WorkerJobBase.h"

class CJobAbort : public CWorkerJobBase {
public:
    explicit CJobAbort(IJobEnvironment* environment);
    ~CJobAbort() override;

    void SetCommunicationReference(const _bstr_t& communicationReference)
    {
        communicationReference_ = communicationReference;
    }

protected:
    void Run() override;

private:
    _bstr_t communicationReference_;
};
