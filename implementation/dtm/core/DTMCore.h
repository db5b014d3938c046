#pragma once
// CDTMCore: the COM class of the DTM Osmarel ("Osmarel.DTMCore.1"), which an FDT frame creates once
// per DTM of its project. A thin shell: it carries the COM identity (interface map, class factory)
// and forwards every method either to the framework body of CDTMBase or to the device body of
// CDTMCoreImpl, which it holds by value. The DTM's own worker threads never call these tables.
#include "implementation/dtm/core/DTMCoreImpl.h"
#include "implementation/dtm/core/OsmarelIds.h"
#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Persist.h"
#include "platform/fdt/IDTMBaseServices.h"
#include "platform/fdt/IDtm.h"
#include "platform/fdt/IDtmChannel.h"
#include "platform/fdt/IDtmDocuments.h"
#include "platform/fdt/IFdtEvents.h"
#include "platform/fdt/ILinkedDTMList.h"

// The primary (dual) interface of the class; no methods of its own.
class IDTMCore : public IDispatch {
protected:
    ~IDTMCore() = default;
};
ZX_COM_INTERFACE_ID(IDTMCore, "{0877E5E9-6C52-4D53-84C4-B4A0F59FDC11}");

ZX_COM_PROXY_BEGIN(IDTMCore)
    ZX_COM_PROXY_DISPATCH
ZX_COM_PROXY_END(IDTMCore)

class CDTMCore : public IDTMCore,
                 public IDtm,
                 public IDtmActiveXInformation,
                 public IDTMBaseServices,
                 public IDtmInformation,
                 public IDtmParameter,
                 public IFdtEvents,
                 public ILinkedDTMList,
                 public IDtmChannel,
                 public IDtmDocumentation,
                 public IPersistStreamInit,
                 public IHelpSupport,
                 public IOfflineAddressSetting,
                 public IBusParameterAdministration,
                 public IOnlineAddressSetting,
                 public ILiveList {
public:
    // The order in which QueryInterface compares; IUnknown is answered with IDTMCore, IDispatch with
    // the IDtm table.
    using Interfaces =
        com::InterfaceMap<IDTMCore, com::As<IDispatch, IDtm>, IDtm, IDtmActiveXInformation, IDTMBaseServices,
                          IDtmInformation, IDtmParameter, IFdtEvents, IPersistStreamInit, ILinkedDTMList,
                          IDtmChannel, IDtmDocumentation, IHelpSupport, IOfflineAddressSetting,
                          IBusParameterAdministration, IOnlineAddressSetting, ILiveList>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    CDTMCore() = default;
    // Tests: the device reads the settings of this library file.
    explicit CDTMCore(const _bstr_t& libraryFile) : core(libraryFile) {}

    // Initialises the DTM base with the object's own IDtm: E_FAIL when it refuses.
    HRESULT FinalConstruct();

    // IDtm
    HRESULT Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) override;
    HRESULT InitNew(BSTR deviceType, VARIANT_BOOL* result) override;
    HRESULT Config(BSTR userInformation, VARIANT_BOOL* result) override;
    HRESULT SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) override;
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* result) override;
    HRESULT ReleaseCommunication(VARIANT_BOOL* result) override;
    HRESULT PrepareToDelete(VARIANT_BOOL* result) override;
    HRESULT SetLanguage(LONG languageId, VARIANT_BOOL* result) override;
    HRESULT GetFunctions(BSTR operationPhase, BSTR* functions) override;
    HRESULT InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result) override;
    HRESULT PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) override;
    // IDtmActiveXInformation
    HRESULT GetActiveXGuid(BSTR functionCall, BSTR* classId) override;
    HRESULT GetActiveXProgId(BSTR functionCall, BSTR* progId) override;
    // IDTMBaseServices
    HRESULT CloseRequest(BSTR invokeId) override;
    HRESULT GetText(BSTR key, BSTR* text) override;
    HRESULT LockDataSet(VARIANT_BOOL* result) override;
    HRESULT UnlockDataSet(VARIANT_BOOL* result) override;
    HRESULT GetVersionInfo(BSTR* text) override;
    HRESULT GetDTMInfo(BSTR* info) override;
    HRESULT GetItem(BSTR key, VARIANT* value) override;
    HRESULT SetItem(BSTR key, VARIANT value, VARIANT_BOOL* result) override;
    HRESULT RegisterActiveXControl(BSTR progId, BSTR invokeId, IUnknown* control, VARIANT_BOOL lockDataSet,
                                   VARIANT_BOOL* result) override;
    HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result) override;
    // IDtmInformation
    HRESULT GetInformation(BSTR* document) override;
    // IDtmParameter
    HRESULT GetParameters(BSTR parameterPath, BSTR* document) override;
    HRESULT SetParameters(BSTR parameterPath, BSTR document, VARIANT_BOOL* accepted) override;
    // IFdtEvents
    HRESULT OnChildParameterChanged(BSTR childSystemTag) override;
    HRESULT OnParameterChanged(BSTR systemTag, BSTR parameterPath) override;
    HRESULT OnLockDataSet(BSTR systemTag, BSTR parameterPath) override;
    HRESULT OnUnlockDataSet(BSTR systemTag, BSTR parameterPath, VARIANT_BOOL* result) override;
    // ILinkedDTMList
    HRESULT Refresh(BSTR channelPath, BSTR busCategory) override;
    HRESULT Clear() override;
    HRESULT GetTag(LONG index, BSTR* tag) override;
    HRESULT GetName(LONG index, BSTR* name) override;
    HRESULT GetBusInformation(LONG index, BSTR* busInformation) override;
    HRESULT SetBusInformation(LONG index, BSTR busInformation) override;
    HRESULT GetCount(LONG* count) override;
    // IDtmChannel
    HRESULT GetChannels(IFdtChannelCollection** channels) override;
    // IDtmDocumentation
    HRESULT GetDocumentation(BSTR functionCall, BSTR* document) override;
    // IPersistStreamInit
    HRESULT GetClassID(CLSID* classId) override;
    HRESULT IsDirty() override;
    // Refreshes the highest-station-address choices after the body, whatever it answered.
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
    HRESULT InitNew() override;
    // IHelpSupport
    HRESULT OpenOnlineHelp(BSTR topic) override;
    // IOfflineAddressSetting
    HRESULT ApplyAddressSetting() override;
    HRESULT DiscardAddressSetting() override;
    HRESULT GetChildList(BSTR* topologyDocument) override;
    HRESULT SetOfflineStationAddress(BSTR systemTag, LONG address) override;
    // IOfflineAddressSetting, IOnlineAddressSetting and ILiveList: one body.
    HRESULT GetHighestStationAddress(LONG* address) override;
    HRESULT GetStationAddress(LONG* address) override;
    HRESULT GetPossibleStationAddress(LONG* address) override;
    // IBusParameterAdministration
    HRESULT ApplyBusParameters() override;
    HRESULT DiscardBusParameters(VARIANT_BOOL apply) override;
    HRESULT GetBusParameterDescription(LONG parameterId, BSTR* controlData) override;
    HRESULT SetBusParameterEngineeringValue(LONG parameterId, BSTR value, BSTR* errorText) override;
    HRESULT RefreshBusParameter() override;
    HRESULT StartAutoDetectBusParameter() override;
    HRESULT StopAutoDetectBusParameter() override;
    // IOnlineAddressSetting
    HRESULT SetOnlineAddress(LONG oldAddress, LONG newAddress) override;
    // ILiveList
    HRESULT StartScan(LONG firstAddress, LONG lastAddress, VARIANT_BOOL* started) override;
    HRESULT StopScan(VARIANT_BOOL* stopped) override;
    HRESULT OpenAdvancedLiveListInfo() override;

    CDTMCoreImpl& GetCore() { return core; }

protected:
    ~CDTMCore() = default;

private:
    CDTMCoreImpl core;
};

// The class factory of CDTMCore: creation fails with E_OUTOFMEMORY when the device cannot be
// constructed (no readable settings file), with the final construction step's failure otherwise.
class CDTMCoreClassFactory : public IClassFactory {
public:
    using Interfaces = com::InterfaceMap<IClassFactory>;
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT LockServer(BOOL lock) override;
    // DllGetClassObject's creator of the factory.
    static HRESULT create(REFIID iid, void** object);

protected:
    virtual ~CDTMCoreClassFactory() = default;
};
