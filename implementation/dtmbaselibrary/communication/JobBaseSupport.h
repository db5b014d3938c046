#pragma once
// The body of Execute shared by the transaction and disconnect bases.
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/communication/IConnection.h"
#include "implementation/dtmbaselibrary/communication/IConnectionList.h"
#include "implementation/dtmbaselibrary/communication/IJobEnvironment.h"
#include "implementation/dtmbaselibrary/communication/JobTransactionBase.h"

namespace JobBaseSupport {

// A connection no longer listed: no work, no answer. Otherwise the work runs in a keeping guard and
// a failure is answered through `post` (the prepared document of 563, else "unknownError").
template <class Work, class Post>
void ExecuteOnConnection(IJobEnvironment* environment, const _bstr_t& communicationReference, const char* method,
                         const char* file, Work&& work, Post&& post)
{
    auto connection = RefPtr<IConnection>::attach(environment->GetConnectionList()->Find(communicationReference));
    if (!connection)
        return;
    const CBaseException kept = GuardKeeping(CallSite{method, file, __LINE__}, [&] { work(connection.get()); });
    connection.reset();
    if (kept.IsSet())
        post(AnswerWithCommunicationError(kept, environment->GetTag()));
}

} // namespace JobBaseSupport
