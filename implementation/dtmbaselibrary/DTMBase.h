#pragma once
// The DTM base as its parameter document sees it: its status, its device callback, its channels,
// its data set's manager and its device type. Not owned by its holders.
#include "implementation/dtmbaselibrary/IChannelAdministration.h"
#include "implementation/dtmbaselibrary/IDTMBaseCallback.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"

class CDeviceType;
class CPersistenceManager;

class CDTMBase : public IDTMStatus, public IDTMBaseCallback, public IChannelAdministration {
public:
    // Both bases ask the device for the tag.
    _bstr_t GetTag() override = 0;
    virtual CPersistenceManager& GetPersistenceManager() = 0;
    virtual CDeviceType& GetDeviceType() = 0;
};
