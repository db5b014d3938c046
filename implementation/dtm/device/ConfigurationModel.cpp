/*
 * Joins the bus parameters and the child topology, whose address rules depend on each other. Calls
 * are passed to one of the two, and after a change that affects addresses the choices for the
 * highest station address and for the master's own address are rebuilt from both. Committed and
 * edited values are considered together, so that a result holds whether an open edit is later
 * applied or discarded.
 */
#include "implementation/dtm/device/ConfigurationModel.h"

#include "implementation/dtm/adapter/UIConstants.h"
#include "implementation/dtm/device/BusParametersTexts.h"
#include "implementation/dtm/typelib/DeviceNotifications.h"

#include <algorithm>

CConfigurationModel::CConfigurationModel(IDeviceContainer* container, CQVMAdapter* adapter)
    : busParameters(container, adapter), topology(container)
{
}

// The manager is kept for later notifications and may be null, in which case Notify does nothing.
void CConfigurationModel::Initialize(bool queryDriver, IUserControlNotifier* manager)
{
    uiManager = manager;
    busParameters.Initialize(queryDriver, manager);
}

// The interface name is registered as an entry of its own, because the bus-parameter bytes hold
// only its number in a list that can differ at the next start.
void CConfigurationModel::RegisterPersistence(IPersistenceRegistry& persistenceManager)
{
    persistenceManager.AddPersistence(busParameters);
    persistenceManager.AddPersistence(topology);
    persistenceManager.AddPersistence(busParameters.GetBoardNameObject());
}

// The larger of the committed and the edited master address is used: with 1 committed and 5 in the
// edit, 5 goes into the search. The result is narrowed to 8 bits, so it has to stay within 255.
void CConfigurationModel::RebuildHsaChoices()
{
    const std::uint32_t master = std::max(GetStationAddress(), GetPossibleStationAddress());
    const std::uint32_t start = topology.GetHighestUsedAddress(master, busParameters.GetHsaUpperBound());
    busParameters.RebuildHsaChoices(static_cast<std::uint8_t>(start));
}

void CConfigurationModel::RebuildStationAddressChoices()
{
    // Clearing the flag here means that any rebuild, not only the deferred one in
    // GetBusParameterDescription, settles the pending work.
    usedAddressesPending = false;
    busParameters.RebuildStationAddressChoices(topology.GetUsedAddresses());
}

// The highest address comes first because the station address choices depend on it, as the setter
// below also shows.
void CConfigurationModel::Refresh()
{
    RebuildHsaChoices();
    RebuildStationAddressChoices();
}

void CConfigurationModel::Notify(std::int32_t notificationId)
{
    if (uiManager != nullptr)
        uiManager->NotifyUserControl(_bstr_t(ui_constants::ProgIdBremiton), static_cast<std::uint32_t>(notificationId),
                                     _bstr_t());
}

void CConfigurationModel::AddChild(IChildDtmProxy& proxy)
{
    topology.AddChild(proxy);
    Refresh();
}

void CConfigurationModel::RemoveChild(const _bstr_t& systemTag)
{
    topology.RemoveChild(systemTag);
    Refresh();
}

// Unlike adding or removing a child, this leaves the choice lists as they are.
void CConfigurationModel::UpdateChild(IChildDtmProxy& proxy)
{
    topology.UpdateChild(proxy);
}

void CConfigurationModel::SetChildAddress(const _bstr_t& systemTag, std::uint32_t address)
{
    topology.SetChildAddress(systemTag, address);
    Refresh();
}

void CConfigurationModel::CommitChildAddress(const _bstr_t& systemTag, std::uint32_t address)
{
    topology.CommitChildAddress(systemTag, address);
    Refresh();
}

void CConfigurationModel::ApplyAddressSetting()
{
    topology.ApplyAddresses();
    Refresh();
}

// Dropping pending child addresses changes which addresses are in use, so the choices are rebuilt
// just as after applying them.
void CConfigurationModel::DiscardAddressSetting()
{
    topology.DiscardAddresses();
    Refresh();
}

void CConfigurationModel::RefreshTopology()
{
    topology.Refresh();
}

_bstr_t CConfigurationModel::GetTopologyXML()
{
    return topology.WriteToXML();
}

std::uint32_t CConfigurationModel::GetChildCount() const
{
    return topology.GetChildCount();
}

std::uint32_t CConfigurationModel::GetStationAddress() const
{
    return busParameters.GetStationAddress();
}

std::uint32_t CConfigurationModel::GetPossibleStationAddress() const
{
    return busParameters.GetWorkingStationAddress();
}

// The smaller value fits both outcomes of an edit: with 126 committed and 30 being edited, the
// limit is 30.
std::uint32_t CConfigurationModel::GetHighestStationAddress() const
{
    return std::min(busParameters.GetHighestStationAddress(), busParameters.GetWorkingHighestStationAddress());
}

// Both master addresses are handed over, so the search can take account of the one in use and the
// one being edited. Callers must test for kNoFreeAddress.
std::uint32_t CConfigurationModel::GetPossibleChildAddress() const
{
    return topology.GetLowestFreeAddress(GetStationAddress(), GetPossibleStationAddress(), GetHighestStationAddress());
}

void CConfigurationModel::UpdateHsaChoices()
{
    RebuildHsaChoices();
}

_bstr_t CConfigurationModel::GetBusParameterDescription(std::uint32_t id)
{
    // The rebuild is put off until the station address is actually described; other ids do not
    // trigger it.
    if (id == busparameters::kStationAddress && usedAddressesPending)
        RebuildStationAddressChoices();
    return busParameters.GetDescription(id);
}

// An error text is returned before anything is rebuilt or notified; an empty text means success.
// Each of the two addresses limits the other, so setting one rebuilds the choices of the other and
// then tells the user control.
_bstr_t CConfigurationModel::SetBusParameterEngineeringValue(std::uint32_t id, const _bstr_t& text)
{
    const _bstr_t error = busParameters.SetEngineeringValue(id, text);
    if (error.length() != 0)
        return error;
    if (id == busparameters::kStationAddress) {
        RebuildHsaChoices();
        Notify(osmarel::g_notifyStationAddressSet);
    } else if (id == busparameters::kHighestStationAddress) {
        RebuildStationAddressChoices();
        Notify(osmarel::g_notifyHighestStationAddressSet);
    }
    return error;
}

std::uint32_t CConfigurationModel::GetScanRangeBegin() const
{
    return busParameters.GetScanRangeBegin();
}

std::uint32_t CConfigurationModel::GetScanRangeEnd() const
{
    return busParameters.GetScanRangeEnd();
}

// The choices are rebuilt even when the commit was refused; the caller learns the outcome from the
// result.
bool CConfigurationModel::ApplyBusParameters()
{
    const bool committed = busParameters.Apply();
    Refresh();
    return committed;
}

// The edit is dropped before the optional apply, so that apply works on the restored values. Its
// result is not passed on.
void CConfigurationModel::DiscardBusParameters(bool apply)
{
    busParameters.Discard();
    if (apply)
        busParameters.Apply();
    Refresh();
}
