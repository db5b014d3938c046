#pragma once
// One open FDT connection: the caller's events (kept in the global interface table, so any thread
// can answer), the communication reference that names it, and named texts the device's jobs keep.
#include "implementation/dtmbaselibrary/communication/ReferenceCounted.h"
#include "platform/com/BstrT.h"
#include "platform/com/ComPtr.h"

class IFdtCommunicationEvents;

class IConnection : public IReferenceCounted {
public:
    // The caller's events valid in the calling thread, null when there are none.
    virtual com::ComPtr<IFdtCommunicationEvents> GetCallback() = 0;
    virtual _bstr_t GetCommunicationReference() = 0;
    virtual void SetProperty(const _bstr_t& name, const _bstr_t& value) = 0;
    // Empty when the property was never set.
    virtual _bstr_t GetProperty(const _bstr_t& name) = 0;
};

// A connection that can keep the caller's events cached in the thread that answers it.
class IOptimizable {
public:
    virtual ~IOptimizable() = default;
    virtual void Optimize() = 0;
    virtual void Unoptimize() = 0;
};
