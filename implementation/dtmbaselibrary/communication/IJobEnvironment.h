#pragma once
// What a job reaches of the job handler that made it. The handler outlives its jobs.
#include "platform/com/BstrT.h"

class CCommonJobBase;
class IConnectionList;
class IDTMStatus;

class IJobEnvironment {
public:
    virtual ~IJobEnvironment() = default;
    // Owned by the handler; no reference is taken.
    virtual IConnectionList* GetConnectionList() = 0;
    // The container given to the handler (the DTM's status).
    virtual IDTMStatus* GetContainer() = 0;
    // Puts the job on the send queue with a reference for the queue; false (and no reference kept)
    // when the queue refuses it.
    virtual bool PostToSendQueue(CCommonJobBase* job) = 0;
    // The DTM's tag: component of log entries and tag of failure answers.
    virtual _bstr_t GetTag() = 0;
    virtual void AbortConnection(const _bstr_t& communicationReference) = 0;
};
