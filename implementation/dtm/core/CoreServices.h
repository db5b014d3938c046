#pragma once
// The framework services of the DTM base in the shape the device part (bus parameters, topology,
// child validation) calls them (implementation/dtm/device/DeviceServices.h): the container services
// with the child DTM proxies, the UI manager's notifications, the persistence manager and the
// publication of the data set.
#include "implementation/dtm/device/DeviceServices.h"
#include "implementation/dtmbaselibrary/IPersistence.h"

#include <memory>
#include <vector>

class CDTMBase;

// The child DTMs and the user dialog through the DTM base's container services.
class CoreContainer : public IDeviceContainer {
public:
    explicit CoreContainer(CDTMBase& dtm) : dtm(dtm) {}
    void ShowDialog(long messageType, const _bstr_t& title, const _bstr_t& text) override;
    void GetChildren(const _bstr_t& channelId, std::vector<_bstr_t>& systemTags) override;
    std::unique_ptr<IChildDtmProxy> CreateProxy(const _bstr_t& systemTag) override;

private:
    CDTMBase& dtm;
};

// Numbered notifications to the open controls through the UI manager; nothing before the DTM base
// is initialised or after it ended.
class CoreNotifier : public IUserControlNotifier {
public:
    explicit CoreNotifier(CDTMBase& dtm) : dtm(dtm) {}
    void NotifyUserControl(const _bstr_t& progId, std::uint32_t notificationId, const _bstr_t& text) override;
    // True when a control with this ProgID is open (for any function).
    bool IsOpen(const _bstr_t& progId);

private:
    CDTMBase& dtm;
};

// Registers the device's persistent objects with the DTM base's persistence manager, each behind a
// bridge that this object owns for the life of the DTM.
class CorePersistence : public IPersistenceRegistry, public IDataSetPublisher {
public:
    explicit CorePersistence(CDTMBase& dtm) : dtm(dtm) {}
    void AddPersistence(IDevicePersistence& object) override;
    // The framework's own persistent object (the tag).
    void AddFrameworkPersistence(IPersistence& object);
    void LockPublishUnlockSequence() override;

private:
    CDTMBase& dtm;
    std::vector<std::unique_ptr<IPersistence>> bridges;
};
