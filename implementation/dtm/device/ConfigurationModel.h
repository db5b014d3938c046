#pragma once
// CConfigurationModel: the device core's single entry to the bus-parameter set and the topology.
// After every change of either side it rebuilds the choices the other side depends on: R1, the
// highest-station-address choices from the addresses in use; R2, the master-address choices
// without the children's addresses.
#include "implementation/dtm/device/BusParameters.h"
#include "implementation/dtm/device/Topology.h"

class CConfigurationModel {
public:
    // Neither argument is owned.
    CConfigurationModel(IDeviceContainer* container, CQVMAdapter* adapter);
    virtual ~CConfigurationModel() = default;
    CConfigurationModel(const CConfigurationModel&) = delete;
    CConfigurationModel& operator=(const CConfigurationModel&) = delete;

    void Initialize(bool queryDriver, IUserControlNotifier* uiManager);
    // The bus parameters, the topology and the interface name, in this order.
    void RegisterPersistence(IPersistenceRegistry& persistenceManager);

    void AddChild(IChildDtmProxy& proxy);
    void RemoveChild(const _bstr_t& systemTag);
    void UpdateChild(IChildDtmProxy& proxy);
    void SetChildAddress(const _bstr_t& systemTag, std::uint32_t address);
    // Takes an address the frame assigned and that was just written into the child, for that
    // child alone; the other children's pending addresses stay pending.
    void CommitChildAddress(const _bstr_t& systemTag, std::uint32_t address);
    void ApplyAddressSetting();
    void DiscardAddressSetting();
    void RefreshTopology();
    _bstr_t GetTopologyXML();
    std::uint32_t GetChildCount() const;

    std::uint32_t GetStationAddress() const;
    std::uint32_t GetPossibleStationAddress() const;
    std::uint32_t GetHighestStationAddress() const;
    std::uint32_t GetPossibleChildAddress() const;
    void UpdateHsaChoices();
    _bstr_t GetBusParameterDescription(std::uint32_t id);
    _bstr_t SetBusParameterEngineeringValue(std::uint32_t id, const _bstr_t& text);
    std::uint32_t GetScanRangeBegin() const;
    std::uint32_t GetScanRangeEnd() const;

    // Apply (false when the verification refused the changes: nothing committed, edits kept) and
    // discard of the bus parameters, each followed by both refresh steps. Discarding with apply
    // sends the committed values to the driver again.
    bool ApplyBusParameters();
    void DiscardBusParameters(bool apply);
    bool StartAutoDetect() { return busParameters.StartAutoDetect(); }
    bool StopAutoDetect() { return busParameters.StopAutoDetect(); }
    void AbortAutoDetect() { busParameters.AbortAutoDetect(); }
    void EndAutoDetect() { busParameters.EndAutoDetect(); }

    void LoadDriverDefaults() { busParameters.LoadDriverDefaults(); }
    void CheckStoredBoardName() { busParameters.CheckStoredBoardName(); }
    void DriverReached() { busParameters.DriverReached(); }
    bool IsSelectedBoardKnown() const { return busParameters.IsSelectedBoardKnown(); }
    void Print(IDeviceDocumentation& documentation) { busParameters.Print(documentation); }

    CBusParameters& GetBusParameters() { return busParameters; }
    CTopology& GetTopology() { return topology; }

private:
    void RebuildHsaChoices();
    void RebuildStationAddressChoices();
    void Refresh();
    void Notify(std::int32_t notificationId);

    CBusParameters busParameters;
    CTopology topology;
    IUserControlNotifier* uiManager = nullptr;
    bool usedAddressesPending = true;
};
