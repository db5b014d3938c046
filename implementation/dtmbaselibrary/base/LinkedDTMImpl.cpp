/*
 * Keeps a local copy of what one child DTM reports and renews it through a short-lived proxy when
 * the entry is initialized or its bus information is written.
 */
#include "implementation/dtmbaselibrary/base/LinkedDTMImpl.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/base/LinkedDTMTexts.h"
#include "implementation/dtmbaselibrary/communication/DTMProxy.h"
#include "implementation/dtmbaselibrary/documents/BusInformation.h"
#include "implementation/dtmbaselibrary/documents/DTMParameterDocumentImpl.h"

CLinkedDTMImpl::CLinkedDTMImpl() = default;
CLinkedDTMImpl::~CLinkedDTMImpl() = default;

// The member is null until Initialize has handed one over; the method name serves only the
// location in the exception.
CBusInformation& CLinkedDTMImpl::BusInformation(const char* method) const
{
    if (!busInformation)
        throw CBaseException(DTM_LOCATION_IN(method, LinkedDTMTexts::ListFile), FrameworkError::ClassNotInitialized,
                             _bstr_t());
    return *busInformation;
}

bool CLinkedDTMImpl::Initialize(const _bstr_t& childSystemTag, std::unique_ptr<CBusInformation> childBusInformation,
                                IContainerServices* services)
{
    // All three must be in place before Load, which builds its proxy from the services and the
    // system tag and fills the bus information in place.
    systemTag = childSystemTag;
    busInformation = std::move(childBusInformation);
    containerServices = services;
    return Load();
}

bool CLinkedDTMImpl::Load()
{
    // The values are stored one after another, so a failure while the bus information is passed on
    // leaves the new tag and name already in the entry.
    return GuardLogging(_bstr_t(), DTM_CALL_SITE_IN("", LinkedDTMTexts::ListFile), [&] {
        // The proxy gives the child back to the frame when it goes, also after a failure.
        CDTMProxy proxy(containerServices, systemTag);
        CDTMParameterDocumentImpl document;
        proxy.GetBusInformation(document);
        const msxml::XmlNode root = document.GetDocument().asNode();
        tag = CXMLUtilities::GetNodeValue(root, _bstr_t(LinkedDTMTexts::TagSelection), false);
        name = CXMLUtilities::GetNodeValue(root, _bstr_t(LinkedDTMTexts::NameSelection), false);
        document.PassXMLTo(BusInformation("CLinkedDTMImpl::Load"));
    });
}

void CLinkedDTMImpl::SetBusInformation(const _bstr_t& text)
{
    {
        // The inner block ends this proxy before Load makes its own for the same child.
        CDTMProxy proxy(containerServices, systemTag);
        // The text is parsed into a clone, so neither a parse error nor a write that the child
        // refuses touches the entry's own bus information.
        const std::unique_ptr<CBusInformation> changed = BusInformation("CLinkedDTMImpl::SetBusInformation").Clone();
        changed->Parse(text);
        proxy.SetBusInformation(*changed);
    }
    // Whatever the child now reports: its tag and name may have changed with the write too.
    Load();
}

_bstr_t CLinkedDTMImpl::GetBusInformation()
{
    return BusInformation("CLinkedDTMImpl::GetBusInformation").WriteNode();
}
