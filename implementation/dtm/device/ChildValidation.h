#pragma once
// CChildValidation: the device core's answers to the channel's sub-topology calls: whether a new
// child may be added (and the free station address it gets, written into its own parameter
// document), keeping the topology in step when the frame added or removed a child, and taking the
// station addresses the frame assigns to children.
#include "implementation/dtm/device/DeviceServices.h"

#include <cstdint>
#include <vector>

class CConfigurationModel;
class IDTMNotification;

// One device entry of the frame's device list: a child's system tag and its bus addresses.
struct ChildAddressEntry {
    _bstr_t systemTag;
    std::vector<_bstr_t> busAddresses;
};

class CChildValidation {
public:
    // None of the arguments is owned; the UI manager may be null.
    CChildValidation(CConfigurationModel& model, IDeviceContainer& container, IDTMNotification& notification,
                     IDataSetPublisher& publisher, IUserControlNotifier* uiManager);

    bool Callback_ValidateChild(const _bstr_t& channelId, IChildDtmProxy& child, bool adding);
    // Failures propagate to the channel's guard.
    void OnChildAddedOrRemoved(const _bstr_t& channelId, IChildDtmProxy& child, bool added);
    // Each entry on its own; the data set is published once when any child's address was committed.
    void Callback_SetChildrenAddresses(const _bstr_t& channelId, const std::vector<ChildAddressEntry>& devices);

private:
    void Report(const char* key);

    CConfigurationModel& model;
    IDeviceContainer& container;
    IDTMNotification& notification;
    IDataSetPublisher& publisher;
    IUserControlNotifier* uiManager;
};
