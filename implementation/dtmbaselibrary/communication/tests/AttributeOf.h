#pragma once
// The frame side of a connection: a COM object of the apartment that makes it, answering
// IFdtCommunicationEvents (and IFdtCommunicationEvents2 when asked to), recording every answer with
// the thread it arrived on.
#include "platform/com/ComObject.h"
#include "platform/fdt/IFdtCommunication.h"
#include "tools/fdtframe/CallLog.h"

#include <string>

namespace dtmtest {

class FakeCaller : public IFdtCommunicationEvents, public IFdtCommunicationEvents2 {
public:
    HRESULT Query(REFIID iid, void**)
    {
        if (iid == com::uuidOf<IFdtCommunicationEvents2>() && !extended_)
            return E_NOINTERFACE;
        return S_FALSE;
    }
    using Interfaces = com::InterfaceMap<IFdtCommunicationEvents, com::As<IDispatch, IFdtCommunicationEvents>,
                                         com::QueryFunction<&FakeCaller::Query>, IFdtCommunicationEvents2>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    explicit FakeCaller(fdtframe::CallLog& log, bool extended = false) : log_(log), extended_(extended) {}

    HRESULT OnAbort(BSTR communicationReference) override
    {
        log_.record("IFdtCommunicationEvents::OnAbort", {text(communicationReference)});
        return S_OK;
    }
    HRESULT OnConnectResponse(BSTR invokeId, BSTR response) override
    {
        log_.record("IFdtCommunicationEvents::OnConnectResponse", {text(invokeId), text(response)});
        return S_OK;
    }
    HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) override
    {
        log_.record("IFdtCommunicationEvents::OnDisconnectResponse", {text(invokeId), text(response)});
        return S_OK;
    }
    HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) override
    {
        log_.record("IFdtCommunicationEvents::OnTransactionResponse", {text(invokeId), text(response)});
        return S_OK;
    }
    HRESULT OnConnectResponse2(BSTR invokeId, BSTR parentDocument, BSTR response) override
    {
        log_.record("IFdtCommunicationEvents2::OnConnectResponse2", {text(invokeId), text(parentDocument), text(response)});
        return S_OK;
    }

private:
    static std::string text(BSTR value) { return com::utf16ToUtf8(_bstr_t(value).str()); }

    fdtframe::CallLog& log_;
    bool extended_;
};

// The value of the attribute `name` in an answer text, empty when it has none.
inline std::string AttributeOf(const std::string& text, const std::string& name)
{
    const auto start = text.find(name + "=\"");
    if (start == std::string::npos)
        return {};
    const auto begin = start + name.size() + 2;
    return text.substr(begin, text.find('"', begin) - begin);
}

} // namespace dtmtest
