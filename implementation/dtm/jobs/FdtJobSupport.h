#pragma once
// What the FDT-facing device jobs share: the error-code text of their responses, their trace lines,
// the connection properties the connect job stores, and the one reference a job holds while the
// job collector files it.
#include "implementation/dtm/jobs/IJobCollector.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/communication/ReferenceCounted.h"
#include "platform/com/BstrT.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

class CQVMAdapter;
class IConnection;
class IJobEnvironment;

namespace fdt_jobs {

// A DP-V1 error code as six upper-case hexadecimal digits of a 24-bit big-endian value ("000009").
_bstr_t ErrorCodeText(std::uint32_t code);

// One trace line of a job: `kind` is the logger's channel (default or communication).
void Trace(long kind, long level, const char* component, const char* file, const char* method,
           const _bstr_t& message);

// True when the adapter cannot carry commands (no adapter, or a pipe error state other than 0).
bool PipeFailed(CQVMAdapter* adapter);

// A scan answer "<name>,<value>" split at its first comma: the value is everything after it and may
// hold commas of its own. Nothing when the answer holds no comma.
struct NamedValue {
    std::u16string_view name;
    std::u16string_view value;
};
std::optional<NamedValue> SplitAtFirstComma(std::u16string_view answer);

// A connection property stored as a decimal text, read back as a byte; raises on an empty text or
// a value above 255.
std::uint8_t ReadByteProperty(IConnection& connection, const char* name);

// The reference a device job takes for the job collector before it hands itself to AddJobW, given
// back by whichever answer operation ends the job's stay there. An answer the job gives itself
// before it reached the collector (a broken pipe, a connection gone) has no such reference to give.
// Used on the worker thread only.
class CollectorReference {
public:
    void Take(IReferenceCounted& job)
    {
        job.AddRef();
        held_ = true;
    }
    // The last thing an answer operation does: the job may be gone afterwards.
    void GiveBack(IReferenceCounted& job)
    {
        if (std::exchange(held_, false))
            job.Release();
    }
    bool IsHeld() const { return held_; }

private:
    bool held_ = false;
};

// The common part of the jobs of one FDT connection (connect, disconnect, data exchange): on their
// framework base and their collector interface, the adapter, the collector, the ticks left and the
// collector's reference.
template <class FrameworkBase, class Handling>
class CConnectionJob : public FrameworkBase, public Handling {
public:
    // The ticks left after this one; the collector expires the job at 0 or below.
    std::int32_t CountDownTimeoutTick() override { return --remainingTicks_; }
    // The collector shuts down: its reference goes back without an answer.
    void ReleaseJob() override { collectorReference_.GiveBack(*this); }
    // Answers with data come only for reads (the data-exchange job takes them).
    void ExecutionSuccessful(_bstr_t&) override {}

protected:
    CConnectionJob(IJobEnvironment* environment, CQVMAdapter* adapter, IJobCollector* collector,
                   std::int32_t remainingTicks)
        : FrameworkBase(environment), adapter_(adapter), collector_(collector), remainingTicks_(remainingTicks)
    {
    }
    // Hands the job to the collector with a reference for it; over a failed pipe the job is answered
    // as refused at once and no command is sent (false).
    bool HandToCollector()
    {
        if (PipeFailed(adapter_)) {
            this->ExecutionNotSuccessful();
            return false;
        }
        collectorReference_.Take(*this);
        collector_->AddJobW(this);
        return true;
    }
    // The last step of an answer operation.
    void GiveBackCollectorReference() { collectorReference_.GiveBack(*this); }

private:
    CQVMAdapter* adapter_;
    IJobCollector* collector_;
    std::int32_t remainingTicks_;
    CollectorReference collectorReference_;
};

} // namespace fdt_jobs
