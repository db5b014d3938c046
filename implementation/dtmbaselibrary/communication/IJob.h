#pragma once
// A communication request as the job handler runs it: Execute on the worker queue's thread,
// Complete (the answer to the caller) on the send queue's thread.
#include "implementation/dtmbaselibrary/communication/ReferenceCounted.h"
#include "platform/com/BstrT.h"

class IJob : public IReferenceCounted {
public:
    virtual void Execute() = 0;
    virtual void Complete() = 0;
    // Whether the job works for the connection of `communicationReference`; the caller starts
    // `belongs` at false, and a job that never belongs leaves it so.
    virtual void BelongsToConnection(const _bstr_t& communicationReference, bool& belongs) = 0;
};
