#pragma once
// The frame's side of a connection through a DTM's channel: the IFdtCommunicationEvents object a
// frame hands to IFdtCommunication::ConnectRequest. It records every answer into a call log
// ("IFdtCommunicationEvents::OnTransactionResponse", invoke id and response as UTF-8 texts), where
// the frame waits for it on its own thread (CallLog::serveUntil). A COM object of the apartment that
// makes it; the DTM's threads reach it through proxies. Made with `withConnectResponse2` it answers
// IFdtCommunicationEvents2 too (a frame of the later interface version), recording OnConnectResponse2.
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/fdt/IFdtCommunication.h"
#include "tools/fdtframe/CallLog.h"

namespace fdtframe {

inline constexpr const char* OnConnectResponse = "IFdtCommunicationEvents::OnConnectResponse";
inline constexpr const char* OnTransactionResponse = "IFdtCommunicationEvents::OnTransactionResponse";
inline constexpr const char* OnDisconnectResponse = "IFdtCommunicationEvents::OnDisconnectResponse";
inline constexpr const char* OnAbort = "IFdtCommunicationEvents::OnAbort";
inline constexpr const char* OnConnectResponse2 = "IFdtCommunicationEvents2::OnConnectResponse2";

class CommunicationEvents : public IFdtCommunicationEvents, public IFdtCommunicationEvents2 {
public:
    // IFdtCommunicationEvents2 only when made with it.
    HRESULT Query(REFIID iid, void**);
    using Interfaces = com::InterfaceMap<IFdtCommunicationEvents, com::As<IDispatch, IFdtCommunicationEvents>,
                                         com::QueryFunction<&CommunicationEvents::Query>, IFdtCommunicationEvents2>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    explicit CommunicationEvents(CallLog& log, bool withConnectResponse2 = false)
        : log_(log), withConnectResponse2_(withConnectResponse2)
    {
    }

    HRESULT OnAbort(BSTR communicationReference) override;
    HRESULT OnConnectResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnConnectResponse2(BSTR invokeId, BSTR parentDocument, BSTR response) override;

protected:
    ~CommunicationEvents() = default;

private:
    CallLog& log_;
    bool withConnectResponse2_;
};

} // namespace fdtframe
