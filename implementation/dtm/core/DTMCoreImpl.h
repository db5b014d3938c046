#pragma once
// CDTMCoreImpl: the device half of the DTM Osmarel. It fills in the DTM base's device hooks (what the
// DTM is called, which device types it takes, start-up, communication, termination, the data set),
// is the callback of the DTM's one channel and observes the DTM's state machine. It owns the tag,
// the settings, the configuration model (bus parameters and topology), the job handler and the
// driver adapter, and holds the bodies of the five device interfaces that the DTM's own
// user-interface controls call through the COM class CDTMCore.
//
// Threads: every hook and body runs on the frame's apartment thread, except OnStateChanged (the
// thread that changes the state) and the communication shutdown (a thread of its own, joined before
// the DTM ends).
#include "implementation/dtm/core/CoreServices.h"
#include "implementation/dtm/device/ConfigurationModel.h"
#include "implementation/dtm/device/DTMSettings.h"
#include "implementation/dtm/jobs/JobHandler.h"
#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtmbaselibrary/base/DTMBase.h"
#include "implementation/dtmbaselibrary/base/StringObject.h"
#include "implementation/dtmbaselibrary/communication/ChannelCallbackBase.h"
#include "implementation/dtmbaselibrary/communication/IStateObserver.h"
#include "platform/win32/Event.h"

#include <memory>
#include <thread>

class CChildValidation;

class CDTMCoreImpl : public CDTMBase, public CChannelCallbackBase, public IStateObserver {
public:
    // Reads the settings file beside the library (its time-outs size the adapter and the job
    // handler); a settings file that cannot be read raises, so the DTM cannot be created.
    CDTMCoreImpl();
    // The same with the settings of the given library file (tests).
    explicit CDTMCoreImpl(const _bstr_t& libraryFile);
    // Stops every thread of the device (shutdown, job handler, reader) before the members go.
    ~CDTMCoreImpl() override;

    // ---- IDTMBaseCallback (DTMCoreImpl.cpp)
    void LoadConfiguration(const _bstr_t& language) override;
    bool AcceptDeviceType(CDeviceType& deviceType) override;
    void Callback_GetDTMInformation(CDTMInformationDocumentImpl& document) override;
    void GetClassId(GUID* classId) override;
    void GetLoggerConfiguration() override;
    void OnInitialize(CDeviceType& deviceType) override;
    _bstr_t GetTag() override;
    bool Terminate() override;
    void SetBusInformation(CDTMParameterDocument& document) override;
    bool Callback_SetParameterDocument(CDTMParameterDocument& document) override;
    void FillDTMInformation(const _bstr_t& key, VARIANT* value) override;
    void OnChildChanged(const _bstr_t& childSystemTag) override;

    // ---- Communication (DTMCoreImplCommunication.cpp)
    bool Callback_PrepareCommunication() override;
    bool ReleaseCommunication(bool& willSignal) override;
    // The body of the shutdown thread; runs once per release.
    unsigned long ShutdownCommunicationThread();

    // ---- Functions, help and print (DTMCoreImplFunctions.cpp)
    bool ExecuteFunction(long functionId, const _bstr_t& invokeId, _bstr_t& text, bool& handled) override;
    void Print(long functionId, long operationPhase, CDocumentation& documentation) override;
    void UpdateFunctionStates(const msxml::XmlDocument& functions, long operationPhase) override;
    void RegisterFunctions();

    // ---- IStateObserver
    void OnStateChanged(long oldState, long newState, const _bstr_t& extra) override;

    // ---- CChannelCallbackBase: the children below the channel (CChildValidation)
    void OnChildAddedOrRemoved(const _bstr_t& channelId, CDTMProxy& child, bool added) override;
    bool Callback_ValidateChild(const _bstr_t& channelId, CDTMProxy& child, bool adding) override;
    void Callback_SetChildrenAddresses(const _bstr_t& channelId, CDtmDeviceList& devices) override;

    // ---- IHelpSupport (DTMCoreImplFunctions.cpp): the topic's page opened by the desktop's opener;
    // E_INVALIDARG for a topic that could leave the help or names another file or scheme.
    HRESULT _OpenOnlineHelp(BSTR topic);
    // ---- IOfflineAddressSetting
    HRESULT _ApplyAddressSetting();
    HRESULT _DiscardAddressSetting();
    HRESULT _GetChildList(BSTR* topologyDocument);
    HRESULT _SetOfflineStationAddress(BSTR systemTag, LONG address);
    // Also the body of IOnlineAddressSetting's and ILiveList's GetHighestStationAddress.
    HRESULT _GetHighestStationAddress(LONG* address);
    HRESULT _GetStationAddress(LONG* address);
    HRESULT _GetPossibleStationAddress(LONG* address);
    // ---- IBusParameterAdministration
    HRESULT _ApplyBusParameters();
    HRESULT _DiscardBusParameters(VARIANT_BOOL apply);
    HRESULT _GetBusParameterDescription(LONG parameterId, BSTR* controlData);
    HRESULT _SetBusParameterEngineeringValue(LONG parameterId, BSTR value, BSTR* errorText);
    HRESULT _RefreshBusParameter();
    HRESULT _StartAutoDetectBusParameter();
    HRESULT _StopAutoDetectBusParameter();
    // After every load of a data set through IPersistStreamInit.
    HRESULT _UpdateHsaEnum();
    // ---- ILiveList and IOnlineAddressSetting
    HRESULT _StartScan(LONG firstAddress, LONG lastAddress, VARIANT_BOOL* started);
    HRESULT _StopScan(VARIANT_BOOL* stopped);
    HRESULT _OpenAdvancedLiveListInfo();
    HRESULT _SetOnlineAddress(LONG oldAddress, LONG newAddress);

    // The device's objects (valid for the whole life of the object).
    CDTMSettings& GetSettings() { return settings; }
    CConfigurationModel& GetConfigurationModel() { return configurationModel; }
    CJobHandler& GetJobHandler() { return jobHandler; }
    CQVMAdapter& GetAdapter() { return adapter; }
    const CStringObject& GetTagObject() const { return tag; }

private:
    // Constructor steps shared by both forms.
    CDTMCoreImpl(std::unique_ptr<CDTMSettings> ownSettings);
    // Asks the framework for the channel object, names its protocol and adds it as "PROFIBUS DPV1".
    void CreateChannel();
    // Ends the driver traffic and the device's own worker threads that a body started: a running
    // detection is told to end, the adapter's reader stops and the pipe closes (which ends every wait
    // for a driver answer, also one the driver never gives), then the detection's worker is joined.
    void StopDeviceThreadsAndPipe();
    // Joins a shutdown thread that has ended or is about to.
    void JoinShutdownThread();
    // 0xFF0000D4/D5 to each of the controls that is open, in the order given.
    void NotifyControls(std::int32_t notificationId, std::initializer_list<const char*> progIds);

    // Framework services in the shape the device part calls them (CoreServices.h).
    CoreContainer container;
    CoreNotifier notifier;

    // Members in their construction order; the destructor stops the threads that use the later
    // ones before any of them goes.
    CStringObject tag;
    std::unique_ptr<CDTMSettings> settingsOwner;
    CDTMSettings& settings;
    CConfigurationModel configurationModel;
    CJobHandler jobHandler;
    CQVMAdapter adapter;
    std::unique_ptr<CChildValidation> childValidation;
    CorePersistence persistence;

    // The communication shutdown's thread, and its end (set as its last step, so a join on the
    // apartment thread can serve the frame's calls until then).
    std::thread shutdownThread;
    std::unique_ptr<win32::Event> shutdownEnded;
};
