#pragma once
// The DTM base as the parts built below it reach it. The documents and the channel are libraries
// the DTM base's library is built on; they keep a pointer to this interface, never to the DTM base's
// class, so they need nothing of the DTM base's library (not even its type information). The DTM
// base implements it; a part never owns it.
class CDeviceType;
class IChannelAdministration;
class IContainerServices;
class IDTMBaseCallback;
class IDTMNotification;
class IDTMStatus;
class IRepository;

class IDTMBaseAccess {
public:
    virtual ~IDTMBaseAccess() = default;

    // States, condition checks, tags and the FDT version.
    virtual IDTMStatus& GetStatus() = 0;
    // Events and errors to the frame.
    virtual IDTMNotification& GetNotification() = 0;
    // The device's hooks (its tag, its bus information in the parameter document).
    virtual IDTMBaseCallback& GetDeviceCallback() = 0;
    virtual IContainerServices& GetContainerServices() = 0;
    virtual IChannelAdministration& GetChannelAdministration() = 0;
    virtual CDeviceType& GetDeviceType() = 0;

    // The data set: changed since it was saved, its repository, one lock of it for a change (false
    // when the frame refuses) and the lock given back.
    virtual bool IsDataSetDirty() = 0;
    virtual IRepository& GetDataSetRepository() = 0;
    virtual bool LockDataSetForChange() = 0;
    virtual void UnlockDataSetAfterChange() = 0;
    // Locks the data set, publishes it (asking the frame to save) and unlocks it.
    virtual void LockPublishUnlockSequence() = 0;
};
