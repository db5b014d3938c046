#pragma once
// The base of every job: the handler it belongs to and an interlocked reference count that starts
// at 1 (the creator's reference).
#include "implementation/dtmbaselibrary/communication/IJob.h"

#include <atomic>

class IJobEnvironment;

class CCommonJobBase : public IJob {
public:
    explicit CCommonJobBase(IJobEnvironment* environment) : environment_(environment) {}
    CCommonJobBase(const CCommonJobBase&) = delete;
    CCommonJobBase& operator=(const CCommonJobBase&) = delete;

    long AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    long Release() override
    {
        const long left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            LastReferenceGone();
            delete this;
        }
        return left;
    }

protected:
    IJobEnvironment* GetEnvironment() const { return environment_; }
    // Called when the last reference goes, while the whole job still lives (its destructors run
    // after it): a base withdraws here what other threads may still reach the job by.
    virtual void LastReferenceGone() {}

private:
    IJobEnvironment* environment_;
    std::atomic<long> refs_{1};
};
