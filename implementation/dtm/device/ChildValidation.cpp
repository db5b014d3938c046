/*
 * Decides whether a child may join the bus, gives it a free station address, and carries later
 * additions, removals and address assignments into the configuration model. An accepted child
 * first gets its address in its own parameter document; the model learns of the child only in the
 * later added call. Changes to the model are followed by publishing the data set. Refusals and
 * failed address writes are signalled as translated errors.
 */
#include "implementation/dtm/device/ChildValidation.h"

#include "implementation/dtm/adapter/UIConstants.h"
#include "implementation/dtm/device/ConfigurationModel.h"
#include "implementation/dtm/device/TopologyTexts.h"
#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/dtm/typelib/StationAddresses.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "platform/com/ComError.h"

CChildValidation::CChildValidation(CConfigurationModel& model, IDeviceContainer& container,
                                   IDTMNotification& notification, IDataSetPublisher& publisher,
                                   IUserControlNotifier* uiManager)
    : model(model), container(container), notification(notification), publisher(publisher), uiManager(uiManager)
{
}

void CChildValidation::Report(const char* key)
{
    notification.SignalError(GetLanguageText(_bstr_t(key)));
}

// Removal is always allowed. For an addition, true means that the address is already in the
// child's document; any failure to write it becomes a signalled error and false.
bool CChildValidation::Callback_ValidateChild(const _bstr_t&, IChildDtmProxy& child, bool adding)
{
    if (!adding)
        return true;
    const std::uint32_t highest = model.GetHighestStationAddress();
    // The count limit is tested before an address is searched: with a highest address of 5, a
    // sixth child is refused when five exist. A free address can still be lacking below the limit,
    // hence the second test.
    if (model.GetChildCount() >= highest) {
        Report(topology::kMaxDevicesKey);
        return false;
    }
    const std::uint32_t address = model.GetPossibleChildAddress();
    if (address == topology::kNoFreeAddress) {
        Report(topology::kMaxDevicesKey);
        return false;
    }
    try {
        CTopology::WriteChildBusAddress(child, address);
    } catch (...) {
        Report(topology::kParameterDocumentKey);
        return false;
    }
    return true;
}

// The model changes first, then the data set is published, then the user control is told, so a
// control that reacts finds the new state published. An exception from the model skips both later
// steps.
void CChildValidation::OnChildAddedOrRemoved(const _bstr_t&, IChildDtmProxy& child, bool added)
{
    if (added)
        model.AddChild(child);
    else
        model.RemoveChild(child.GetSystemTag());
    publisher.LockPublishUnlockSequence();
    if (uiManager != nullptr)
        uiManager->NotifyUserControl(_bstr_t(ui_constants::ProgIdBremiton),
                                     static_cast<std::uint32_t>(osmarel::g_notifyTopologyChanged), _bstr_t());
}

void CChildValidation::Callback_SetChildrenAddresses(const _bstr_t& channelId,
                                                     const std::vector<ChildAddressEntry>& devices)
{
    bool committed = false;
    for (const ChildAddressEntry& device : devices) {
        // Tested per entry, so three devices on a foreign channel give three errors, and an empty
        // list gives none.
        if (channelId != _bstr_t(topology::kChannelId)) {
            notification.SignalError(CStringUtilities::JoinWithSeparator(
                GetLanguageText(_bstr_t(topology::kChannelIdKey)), channelId, _bstr_t(topology::kChannelIdSeparator)));
            continue;
        }
        try {
            // Only the first bus address of an entry counts.
            const _bstr_t text = device.busAddresses.empty() ? _bstr_t() : device.busAddresses.front();
            const std::uint32_t address = CConversions::to_unsigned_char(text);
            // The throw lands in the handler below: an address above the limit is reported like a
            // failed write, and neither the document nor the model is touched.
            if (address > static_cast<std::uint32_t>(osmarel::g_highestStationAddress))
                throw _com_error(E_INVALIDARG);
            std::unique_ptr<IChildDtmProxy> proxy = container.CreateProxy(device.systemTag);
            // The child's document is written before the model is committed, so a failed write
            // leaves the model with the earlier address. Entries already handled keep their new
            // ones.
            CTopology::WriteChildBusAddress(*proxy, address);
            // Only this child's entry: offline edits of other children stay pending.
            model.CommitChildAddress(device.systemTag, address);
            committed = true;
        } catch (...) {
            Report(topology::kParameterDocumentKey);
        }
    }
    // The committed addresses belong to the data set: unpublished, a project saved now would keep
    // each child's earlier address while the child's own document holds the new one.
    if (committed)
        publisher.LockPublishUnlockSequence();
}
