/*
 * Obtains a child DTM on first need and exchanges its parameter document through IDtmParameter.
 * Reads and writes of the document go through ParameterInterface, which loads the child and asks
 * it for that interface each time. Bus information is not written on its own: SetBusInformation
 * reads the whole document, changes that part, writes it and reads it again to compare.
 */
#include "implementation/dtmbaselibrary/communication/DTMProxy.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IContainerServices.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/documents/BusInformation.h"
#include "implementation/dtmbaselibrary/documents/DTMParameterDocumentImpl.h"
#include "platform/com/ComError.h"
#include "platform/fdt/IDtmDocuments.h"

namespace {

constexpr const char* ParameterPath = "FDT";
constexpr const char* ParameterInterfaceName = "IDtmParameter";

} // namespace

CDTMProxy::CDTMProxy(IContainerServices* containerServices, const _bstr_t& systemTag)
    : systemTag(systemTag), containerServices(containerServices)
{
}

CDTMProxy::~CDTMProxy()
{
    try {
        ReleaseDTM();
    } catch (...) {
        // The container services absorb their own failures; nothing may leave a destructor.
    }
}

com::ComPtr<IUnknown> CDTMProxy::LoadDTM()
{
    // Missing container services end in the same exception as a tag without a child. A failed
    // attempt leaves child null, so the next call asks again.
    if (!child && containerServices != nullptr)
        child = containerServices->GetDTMForSystemTag(systemTag);
    if (!child)
        throw CBaseException(DTM_LOCATION("CDTMProxy::LoadDTM"), FrameworkError::DtmNotInTopology, systemTag);
    return child;
}

void CDTMProxy::ReleaseDTM()
{
    if (!child)
        return;
    // A held child implies container services, since LoadDTM gets one only through them. The
    // pointer is cleared after the call, so if the call throws the proxy still counts the child as
    // held.
    containerServices->ReleaseDTMForSystemTag(systemTag);
    child = nullptr;
}

com::ComPtr<IDtmParameter> CDTMProxy::ParameterInterface(const char* method)
{
    LoadDTM();
    com::ComPtr<IDtmParameter> parameter;
    const HRESULT hr = child.as(parameter);
    // A query that succeeds but yields null is treated like a missing interface; other failures
    // keep their own COM error. The location carries the name of the calling operation, not of
    // this helper.
    if (hr == E_NOINTERFACE || (SUCCEEDED(hr) && !parameter))
        throw CBaseException(DTM_LOCATION(method), FrameworkError::InterfaceNotSupported,
                             _bstr_t(ParameterInterfaceName));
    com::check(hr);
    return parameter;
}

void CDTMProxy::GetBusInformation(CDTMParameterDocument& document)
{
    const auto parameter = ParameterInterface("CDTMProxy::GetBusInformation");
    _bstr_t text;
    // A child that cannot answer gives no document: whatever it left in the text is not read.
    com::check(parameter->GetParameters(_bstr_t(ParameterPath), text.GetAddress()));
    document.LoadTemplate(text);
}

void CDTMProxy::GetBusInformation(CBusInformation& busInformation)
{
    GuardRethrowing(DTM_CALL_SITE("CDTMProxy::GetBusInformation"), [&] {
        LoadDTM();
        CDTMParameterDocumentImpl document;
        document.Initialize(nullptr, _bstr_t());
        GetBusInformation(document);
        document.PassXMLTo(busInformation);
    });
}

void CDTMProxy::SetParameterDocument(CDTMParameterDocument& document)
{
    const auto parameter = ParameterInterface("CDTMProxy::SetParameterDocument");
    VARIANT_BOOL accepted = VARIANT_FALSE;
    const HRESULT hr = parameter->SetParameters(_bstr_t(ParameterPath), document.GetXML(), &accepted);
    // VARIANT_TRUE is -1, so a child that answers 1 counts as refusing. A failed call ends in the
    // same exception, without its HRESULT.
    if (FAILED(hr) || accepted != VARIANT_TRUE)
        throw CBaseException(DTM_LOCATION("CDTMProxy::SetParameterDocument"),
                             FrameworkError::ParameterDocumentNotAccepted, _bstr_t());
}

void CDTMProxy::SetBusInformation(CBusInformation& busInformation)
{
    GuardRethrowing(DTM_CALL_SITE("CDTMProxy::SetBusInformation"), [&] {
        CDTMParameterDocumentImpl document;
        document.Initialize(nullptr, _bstr_t());
        // Starts from the child's current document, so that its other parameters are written back
        // along with the new bus information.
        GetBusInformation(document);
        document.SetBusInformation(busInformation);
        SetParameterDocument(document);
        GetBusInformation(document);
        // The clone takes what is read back, so busInformation keeps the requested values for the
        // comparison. A child may accept the document and still store something else.
        const std::unique_ptr<CBusInformation> stored = busInformation.Clone();
        document.PassXMLTo(*stored);
        if (!stored->Equals(busInformation))
            throw CBaseException(DTM_LOCATION("CDTMProxy::SetBusInformation"),
                                 FrameworkError::ParameterDocumentNotAccepted, _bstr_t());
    });
}
