/*
 * Asks a job inside a logging guard whether it belongs to the stored reference, and releases it
 * there if it does.
 */
#include "implementation/dtmbaselibrary/communication/PredicateConnectionClosed.h"

#include "implementation/dtmbaselibrary/CallGuard.h"

bool PredicateConnectionClosed::operator()(CCommonJobBase* job)
{
    bool belongs = false;
    GuardLogging(_bstr_t(), DTM_CALL_SITE("PredicateConnectionClosed"), [&] {
        job->BelongsToConnection(communicationReference_, belongs);
        if (belongs)
            job->Release();
    });
    return belongs;
}
