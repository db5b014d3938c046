#pragma once
// The frame's communication interface as a DTM receives it with IDtm::SetCommunication, for tests
// where only its identity matters: every request answers E_NOTIMPL.
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/fdt/IFdtCommunication.h"

namespace fdtframe {

class FakeCommunication : public IFdtCommunication {
public:
    using Interfaces = com::InterfaceMap<IFdtCommunication, com::As<IDispatch, IFdtCommunication>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO
    HRESULT Abort(BSTR) override { return E_NOTIMPL; }
    HRESULT ConnectRequest(IFdtCommunicationEvents*, BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT DisconnectRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT TransactionRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetSupportedProtocols(BSTR*) override { return E_NOTIMPL; }
    HRESULT SequenceBegin(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SequenceStart(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SequenceEnd(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }

protected:
    ~FakeCommunication() = default;
};

} // namespace fdtframe
