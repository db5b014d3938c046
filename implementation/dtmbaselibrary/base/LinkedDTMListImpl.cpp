/*
 * Rebuilds the child entries from the system tags that the frame names for one channel path.
 * SetContainerServices has to come before Refresh, which passes the same services on to each entry
 * so that the entry can read its own child. Entries stand in the order of the frame's answer.
 */
#include "implementation/dtmbaselibrary/base/LinkedDTMListImpl.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IContainerServices.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/base/CreateBusInformation.h"
#include "implementation/dtmbaselibrary/base/LinkedDTMImpl.h"
#include "implementation/dtmbaselibrary/documents/BusInformation.h"

CLinkedDTMListImpl::CLinkedDTMListImpl() = default;
CLinkedDTMListImpl::~CLinkedDTMListImpl() = default;

CLinkedDTM* CLinkedDTMListImpl::GetAt(int index)
{
    // Negative values are refused before the cast below, which would turn -1 into a huge index.
    if (index < 0 || index >= GetCount())
        throw CBaseException(DTM_LOCATION("CLinkedDTMListImpl::GetAt"), FrameworkError::InvalidIndex, _bstr_t());
    return entries[static_cast<std::size_t>(index)].get();
}

void CLinkedDTMListImpl::Clear()
{
    entries.clear();
}

void CLinkedDTMListImpl::Refresh(const _bstr_t& ownSystemTag, const _bstr_t& channelPath,
                                 const _bstr_t& busCategoryId)
{
    // Checked before Clear, so this failure costs no entries; an exception from GetLinkedDTMs
    // further down leaves the list empty.
    if (containerServices == nullptr)
        throw CBaseException(DTM_LOCATION("CLinkedDTMListImpl::Refresh"), FrameworkError::ClassNotInitialized,
                             _bstr_t());
    Clear();
    std::vector<_bstr_t> systemTags;
    containerServices->GetLinkedDTMs(ownSystemTag, channelPath, systemTags);
    for (const _bstr_t& systemTag : systemTags) {
        // With children A, B and C of which B cannot be read, the list ends as A and C: GetCount
        // answers 2 and GetAt(1) answers C.
        auto entry = std::make_unique<CLinkedDTMImpl>();
        // Made only for a child that exists: an unknown category over no children is no error.
        std::unique_ptr<CBusInformation> busInformation = CreateBusInformation(busCategoryId);
        if (!busInformation)
            throw CBaseException(DTM_LOCATION("CLinkedDTMListImpl::Refresh"), FrameworkError::ProtocolNotSupported,
                                 busCategoryId);
        // A child that cannot be read is left out (its entry logged why).
        if (entry->Initialize(systemTag, std::move(busInformation), containerServices))
            entries.push_back(std::move(entry));
    }
}
