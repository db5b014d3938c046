/*
 * Starts one thread per call object and returns without waiting for the object to run.
 */
#include "implementation/dtmbaselibrary/InvokeDecoupler.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/ThreadInfo.h"
#include "platform/com/Apartment.h"

#include <memory>

bool CInvokeDecoupler::Invoke(IDecoupledFunctionObject* object)
{
    if (object == nullptr)
        return false;
    Threading::ThreadInfo thread = Threading::detail::StartThread([object]() -> std::uint32_t {
        // Ownership is taken on the new thread, not before the start, so a failed start leaves the
        // object with the caller.
        std::unique_ptr<IDecoupledFunctionObject> owned(object);
        com::ApartmentScope apartment(COINIT_APARTMENTTHREADED);
        GuardLogging(_bstr_t(), DTM_CALL_SITE(""), [&] { owned->Run(); });
        return 0;
    });
    if (!thread.IsValid())
        return false;
    thread.Close();
    return true;
}
