/*
 * Decides whether the DTM may call back to the frame in its current state, and fits outgoing
 * documents to the frame's schemas. One table, indexed by callback id, holds the name of each call
 * and a mask of the states that allow it. IsCallbackAllowed tests the owner's state against that
 * mask, and GetCallbackName takes the text from the same row. AdaptToFrameVersion does not use the
 * table: it validates, filters and validates again.
 */
#include "implementation/dtmbaselibrary/documents/FdtVersionExtender.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace {

// The states of the DTM state machine, as bits of a table row.
enum : std::uint16_t {
    // Each state becomes the bit at its own number, so a state numbered 3 would be 1 << 3 = 8 and
    // sets of states join with |. The 16-bit type has room for state numbers 0 to 15.
    NewEnabled = 1u << DtmState::NewEnabled,
    ExistingCreated = 1u << DtmState::ExistingCreated,
    Running = 1u << DtmState::Running,
    Configured = 1u << DtmState::Configured,
    GoingOffline = 1u << DtmState::GoingOffline,
    Online = 1u << DtmState::Online,
    GoingOnline = 1u << DtmState::GoingOnline,
    CommunicationSet = 1u << DtmState::CommunicationSet,
    Zombie = 1u << DtmState::Zombie,
};
// The groups nest: a state added here is also allowed wherever kConfigured, kRunning or kCreated
// is used. Zombie belongs to none of them and has to be named in a row by itself.
constexpr std::uint16_t kConnected = GoingOffline | Online | GoingOnline | CommunicationSet;
constexpr std::uint16_t kConfigured = Configured | kConnected;
constexpr std::uint16_t kRunning = Running | kConfigured;
constexpr std::uint16_t kCreated = NewEnabled | ExistingCreated | kRunning;
constexpr long kStateCount = DtmState::Count;

struct Callback {
    const char* name;
    std::uint16_t allowedStates;
};

// Rows must stand in the order of FrameCallback::Id, because the id is the index. IFdtBulkData
// spells out its mask because it takes kCreated without ExistingCreated.
constexpr std::array<Callback, FrameCallback::Count> kCallbacks{{
    {"IFdtContainer::GetXMLSchemaPath", kCreated},
    {"IFdtContainer::LockDataSet", kRunning},
    {"IFdtContainer::SaveRequest", kRunning},
    {"IFdtContainer::UnlockDataSet", kRunning},
    {"IDtmEvents::OnApplicationClosed", kRunning},
    {"IDtmEvents::OnDownloadFinished", Online},
    {"IDtmEvents::OnErrorMessage", kCreated},
    {"IDtmEvents::OnFunctionChanged", kRunning},
    {"IDtmEvents::OnChannelFunctionChanged", kRunning},
    {"IDtmEvents::OnInvokedFunctionFinished", kRunning},
    {"IDtmEvents::OnNavigation", kConfigured},
    {"IDtmEvents::OnOnlineStateChanged", kConnected},
    {"IDtmEvents::OnParameterChanged", kRunning},
    {"IDtmEvents::OnPreparedToRelease", Zombie},
    {"IDtmEvents::OnPreparedToReleaseCommunication", kConnected},
    {"IDtmEvents::OnPrint", kRunning},
    {"IDtmEvents::OnProgress", kConfigured},
    {"IDtmEvents::OnScanResponse", Online},
    {"IDtmEvents::OnUploadFinished", Online},
    {"IDtmAuditTrailEvents", kConfigured},
    {"IFdtActiveX", kRunning},
    {"IFdtActiveX2", kRunning},
    {"IFdtBulkData", NewEnabled | kRunning},
    {"IFdtDialog", kRunning},
    {"IFdtTopology", kConfigured},
    {"IDtmSingleDeviceDataAccessEvents::OnItemListResponse", kConfigured},
    {"IDtmSingleDeviceDataAccessEvents::OnDeviceItemListChanged", kConfigured},
    {"IDtmSingleDeviceDataAccessEvents::OnReadResponse", Online | GoingOnline | CommunicationSet},
    {"IDtmSingleDeviceDataAccessEvents::OnWriteResponse", Online | GoingOnline | CommunicationSet},
    {"IDtmSingleInstanceDataAccessEvents", kConfigured},
}};
// Checks rows 24 and 29 by name, so a row inserted or dropped ahead of them stops the build. Two
// rows swapped elsewhere would go unnoticed.
static_assert(std::string_view(kCallbacks[FrameCallback::Topology].name) == "IFdtTopology");
static_assert(std::string_view(kCallbacks[FrameCallback::InstanceDataAccessEvents].name) ==
              "IDtmSingleInstanceDataAccessEvents");

} // namespace

_bstr_t CFdtVersionExtenderBase::GetCallbackName(std::uint32_t callbackId)
{
    if (callbackId >= kCallbacks.size())
        return _bstr_t("? Unknown Condition ?");
    return _bstr_t(kCallbacks[callbackId].name);
}

bool CFdtVersionExtender_1_2_1::IsCallbackAllowed(std::uint32_t callbackId)
{
    // Without an owner there is no state to ask for, so the call is refused, whereas the base
    // class allows every callback.
    if (callbackId >= kCallbacks.size() || owner == nullptr)
        return false;
    const long state = owner->GetState();
    // Must precede the shift below, which is undefined for a negative or too large count.
    if (state < 0 || state >= kStateCount)
        return false;
    // OnDownloadFinished has only the Online bit: in Online the result is nonzero and allowed, in
    // Running it is 0 and refused.
    return (kCallbacks[callbackId].allowedStates & (1u << state)) != 0;
}

void AdaptToFrameVersion(CFdtVersionExtenderBase& extender, void (CXMLTagFilterBase::*filter)(_bstr_t&),
                         _bstr_t& text, const _bstr_t& location)
{
    try {
        // A CBaseException here only means that filtering is needed, so no location is given.
        // Exceptions of other types leave the function without filtering.
        GetXMLLoader().Validate(_bstr_t(), text, true);
        return;
    } catch (const CBaseException&) {
        // Not valid for the frame's schemas as written: adapted below.
    }
    (extender.GetTagFilter()->*filter)(text);
    // The filter has already changed the caller's text in place, so it stays filtered even when
    // this call throws.
    GetXMLLoader().Validate(location, text, true);
}
