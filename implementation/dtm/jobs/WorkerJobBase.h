#pragma once
// The base of the jobs that bring work onto the job handler's worker thread and answer nobody: the
// pipe command and answer jobs, the time-out tick, shutdown and abort jobs. Execute runs the job's
// work once and gives back the reference the job was created with on every path, an exception
// included (the handler releases the queue's reference afterwards). No such job belongs to an FDT
// connection, so closing a connection never removes one from the queue.
#include "implementation/dtmbaselibrary/communication/CommonJobBase.h"

class CWorkerJobBase : public CCommonJobBase {
public:
    using CCommonJobBase::CCommonJobBase;

    void Execute() final
    {
        const auto creation = RefPtr<CWorkerJobBase>::attach(this);
        Run();
    }
    void Complete() override {}
    void BelongsToConnection(const _bstr_t&, bool&) override {}

protected:
    virtual void Run() = 0;
};
