#pragma once
// The DTM base as its parameter document and its channel see it: its notifications to the frame,
// the frame's container services, its status, its device callback, its channels, its data set's
// manager and its device type. Not owned by its holders.
#include "implementation/dtmbaselibrary/IChannelAdministration.h"
#include "implementation/dtmbaselibrary/IContainerServices.h"
#include "implementation/dtmbaselibrary/IDTMBaseCallback.h"
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"

class CDeviceType;
class CPersistenceManager;

class CDTMBase : public IDTMNotification,
                 public IContainerServices,
                 public IDTMStatus,
                 public IDTMBaseCallback,
                 public IChannelAdministration {
public:
    // Both bases ask the device for the tag.
    _bstr_t GetTag() override = 0;
    virtual CPersistenceManager& GetPersistenceManager() = 0;
    virtual CDeviceType& GetDeviceType() = 0;
    // Locks the data set, publishes it and unlocks it; its own failures are logged, not raised.
    virtual void LockPublishUnlockSequence() = 0;
};
