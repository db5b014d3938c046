/*
 * Forwards the data-set manager's questions about the DTM base's own state to the status and
 * device type given in Bind, which must run before any call that forwards.
 */
#include "implementation/dtmbaselibrary/base/InternalPersistenceAdapter.h"

#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"

void CInternalPersistenceAdapter::Bind(IDTMStatus* owner, CDeviceType* type)
{
    status = owner;
    deviceType = type;
}

bool CInternalPersistenceAdapter::IsModified()
{
    // The adapter's own flag starts as true, so a new adapter counts as modified until its first
    // ResetModified, whatever the device type says.
    return modified || (deviceType != nullptr && deviceType->IsModified());
}

void CInternalPersistenceAdapter::ResetModified()
{
    modified = false;
    if (deviceType != nullptr)
        deviceType->ResetModified();
}

_bstr_t CInternalPersistenceAdapter::GetDeviceTypeXml()
{
    return deviceType->WriteToXML();
}

long CInternalPersistenceAdapter::GetDataSetState()
{
    return status->GetDataSetState();
}

bool CInternalPersistenceAdapter::GetIsModifiedInDevice()
{
    return status->GetIsModifiedInDevice();
}

void CInternalPersistenceAdapter::SetIsModifiedInDevice(bool value)
{
    status->SetIsModifiedInDevice(value);
}

void CInternalPersistenceAdapter::SetDataSetState(long state)
{
    status->SetDataSetState(state);
}

void CInternalPersistenceAdapter::SetDeviceType(CDeviceType& type)
{
    // Copies the content into the bound object and leaves the pointer alone, so the object given
    // to Bind stays the one in use.
    type.CopyTo(*deviceType);
}

bool CInternalPersistenceAdapter::IsDeviceTypeEmpty()
{
    return !deviceType->HasNode();
}
