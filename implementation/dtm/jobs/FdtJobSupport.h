#pragma once
// What the FDT-facing device jobs share: the error-code text of their responses, their trace lines,
// the connection properties the connect job stores, and the one reference a job holds while the
// job collector files it.
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/communication/ReferenceCounted.h"
#include "platform/com/BstrT.h"

#include <cstdint>
#include <utility>

class IConnection;

namespace fdt_jobs {

// A DP-V1 error code as six upper-case hexadecimal digits of a 24-bit big-endian value ("000009").
_bstr_t ErrorCodeText(std::uint32_t code);

// One trace line of a job: `kind` is the logger's channel (default or communication).
void Trace(long kind, long level, const char* component, const char* file, const char* method,
           const _bstr_t& message);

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

} // namespace fdt_jobs
