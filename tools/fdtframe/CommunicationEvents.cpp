/*
 * Turns each answer on a connection into one call-log entry, its BSTR arguments converted by
 * text() and kept in parameter order. The handlers hold no state of their own and return S_OK
 * whatever the answer says.
 */
#include "tools/fdtframe/CommunicationEvents.h"

#include "tools/fdtframe/FrameTexts.h"

namespace fdtframe {

// Leaves the out pointer alone: S_FALSE stands for no decision here, E_NOINTERFACE for a refusal.
HRESULT CommunicationEvents::Query(REFIID iid, void**)
{
    if (iid == com::uuidOf<IFdtCommunicationEvents2>() && !withConnectResponse2_)
        return E_NOINTERFACE;
    return S_FALSE;
}

HRESULT CommunicationEvents::OnAbort(BSTR communicationReference)
{
    // The qualifier selects the namespace's string constant; plain OnAbort would name this method.
    log_.record(fdtframe::OnAbort, {text(communicationReference)});
    return S_OK;
}

HRESULT CommunicationEvents::OnConnectResponse(BSTR invokeId, BSTR response)
{
    log_.record(fdtframe::OnConnectResponse, {text(invokeId), text(response)});
    return S_OK;
}

HRESULT CommunicationEvents::OnDisconnectResponse(BSTR invokeId, BSTR response)
{
    log_.record(fdtframe::OnDisconnectResponse, {text(invokeId), text(response)});
    return S_OK;
}

HRESULT CommunicationEvents::OnTransactionResponse(BSTR invokeId, BSTR response)
{
    log_.record(fdtframe::OnTransactionResponse, {text(invokeId), text(response)});
    return S_OK;
}

HRESULT CommunicationEvents::OnConnectResponse2(BSTR invokeId, BSTR parentDocument, BSTR response)
{
    log_.record(fdtframe::OnConnectResponse2, {text(invokeId), text(parentDocument), text(response)});
    return S_OK;
}

} // namespace fdtframe
