#include "implementation/dtmbaselibrary/communication/DTMProxy.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IContainerServices.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/documents/DTMParameterDocument.h"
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
    containerServices->ReleaseDTMForSystemTag(systemTag);
    child = nullptr;
}

void CDTMProxy::GetBusInformation(CDTMParameterDocument& document)
{
    LoadDTM();
    com::ComPtr<IDtmParameter> parameter;
    const HRESULT hr = child.as(parameter);
    if (hr == E_NOINTERFACE || (SUCCEEDED(hr) && !parameter))
        throw CBaseException(DTM_LOCATION("CDTMProxy::GetBusInformation"), FrameworkError::InterfaceNotSupported,
                             _bstr_t(ParameterInterfaceName));
    com::check(hr);
    _bstr_t text;
    parameter->GetParameters(_bstr_t(ParameterPath), text.GetAddress());
    document.LoadTemplate(text);
}
