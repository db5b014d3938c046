#include "tools/fdtframe/CommunicationEvents.h"

#include "tools/fdtframe/FrameTexts.h"

namespace fdtframe {

HRESULT CommunicationEvents::OnAbort(BSTR communicationReference)
{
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

} // namespace fdtframe
