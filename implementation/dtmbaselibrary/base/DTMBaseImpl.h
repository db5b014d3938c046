#pragma once
// The object behind CDTMBase that holds the state of one DTM and talks to its frame application:
// its status (IDTMStatus), the container services (IContainerServices), the notifications to the
// frame (IDTMNotification) and the frame's interfaces (IFdtInterfaceAccess, kept in the global
// interface table so any thread gets them for its own apartment). It owns the data-set manager, the
// device type, the parameter document, the state machine, the user-interface manager, the user
// information and the FDT version extender, and registers the framework satellite server when its
// channel dictionary cannot be created.
#include "implementation/dtmbaselibrary/CriticalSection.h"
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/base/FunctionManagerImpl.h"
#include "implementation/dtmbaselibrary/base/IContainerServices.h"
#include "implementation/dtmbaselibrary/base/IFdtInterfaceAccess.h"
#include "implementation/dtmbaselibrary/base/InternalPersistenceAdapter.h"
#include "implementation/dtmbaselibrary/base/LinkedDTMListImpl.h"
#include "implementation/dtmbaselibrary/base/OnlineStateObserver.h"
#include "implementation/dtmbaselibrary/base/PersistenceManager.h"
#include "implementation/dtmbaselibrary/base/UIManager.h"
#include "implementation/dtmbaselibrary/communication/DTMStateMachine.h"
#include "implementation/dtmbaselibrary/documents/DTMParameterDocumentImpl.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"
#include "implementation/dtmbaselibrary/documents/UserInfo.h"
#include "platform/fdt/IDtmChannel.h"
#include "platform/fdt/IFdtFrameServices.h"
#include "platform/com/ComError.h"
#include "platform/win32/Clock.h"

#include <atomic>
#include <memory>

class CFdtVersionExtenderBase;
class CMessageDecoupler;
class IDTMBaseCallback;
class IDTMBaseCustomization;

class CDTMBaseImpl : public IDTMNotification, public IContainerServices, public IFdtInterfaceAccess, public IDTMStatus {
public:
    CDTMBaseImpl();
    ~CDTMBaseImpl() override;
    CDTMBaseImpl(const CDTMBaseImpl&) = delete;
    CDTMBaseImpl& operator=(const CDTMBaseImpl&) = delete;

    // Once. Registers the satellite server when needed (534 when that fails), takes the channel
    // collection, initialises the managers and chooses FDT 1.2. Counted among the process's
    // initialised DTMs only when it succeeds.
    void Initialize(IDTMBaseCallback* callback, IDTMBaseCustomization* customization, const void* module,
                    CMessageDecoupler* decoupler);
    // Releases the frame, the triggers and the channel collection; the last DTM of the process to
    // terminate releases the XML schema cache and the language texts.
    void Terminate();

    CUIManager& GetUIManager() { return uiManager; }
    CDTMParameterDocumentImpl& GetParameterDocument() { return parameterDocument; }
    CFunctionManagerImpl& GetFunctionManager() { return functionManager; }
    CDTMStateMachine& GetStateMachine() { return stateMachine; }
    CPersistenceManager& GetPersistenceManager() { return persistenceManager; }
    CDeviceType& GetDeviceType() { return deviceType; }
    CUserInfo& GetUserInfo() { return userInfo; }
    CFdtVersionExtenderBase* GetFdtVersionExtender() { return versionExtender.get(); }
    IInternalPersistenceAdapter& GetPersistenceAdapter() { return persistenceAdapter; }
    // The frame's child DTMs below a channel path, as ILinkedDTMList's clients refresh them.
    CLinkedDTMListImpl& GetLinkedDTMList() { return linkedDTMList; }

    void SetSystemTag(const _bstr_t& systemTag) { this->systemTag = systemTag; }
    // Registers the frame's container (none: revokes it) and asks it for its schema folder.
    void SetFdtContainer(IFdtContainer* container);
    _bstr_t GetXmlSchemaPath() const { return xmlSchemaPath; }
    void SetLanguageId(const _bstr_t& language) { languageId = language; }
    // Registers the parent channel's communication (none: revokes it).
    void SetParentCommunication(IFdtCommunication* communication);
    void SetUserInfo(const _bstr_t& userInformation);
    void SetDeviceType(CDeviceType& type);
    void SetFdtVersion(long version);
    // The hidden window's decoupler is gone (it deletes itself): asynchronous close requests are
    // then made directly.
    void SetMessageDecoupler(CMessageDecoupler* decoupler) { messageDecoupler = decoupler; }
    // The clock of the activity pulses.
    void SetClock(win32::Clock& pulseClock) { clock = &pulseClock; }

    void AddChannel(const _bstr_t& name, IUnknown* channel);
    void RemoveAllChannels();
    // 582 for a name the collection does not know.
    com::ComPtr<IFdtChannel> FindChannelByName(const _bstr_t& name);
    com::ComPtr<IFdtChannelCollection> GetChannelCollection() { return channelCollection; }

    // Process-wide: DTMs initialised and not terminated; children obtained from the frame and not
    // given back.
    static int GetInitializationCount() { return initializationCount.load(); }
    static int GetFrameReferenceCount() { return frameReferenceCount.load(); }

    // IDTMNotification (DTMBaseImplNotification.cpp)
    void SignalParameterChanged() override;
    bool SignalSaveRequest() override;
    void SignalFunctionChanged() override;
    void SignalFunctionFinished(const _bstr_t& invokeId, bool success) override;
    void SignalApplicationClosed(const _bstr_t& invokeId) override;
    void SignalPreparedToRelease() override;
    void SignalScanResponse(const _bstr_t& invokeId, const _bstr_t& response) override;
    void SignalError(const _bstr_t& message) override;
    void SignalOnlineStateChanged(bool online) override;
    void SignalPreparedToReleaseCommunication() override;
    void SignalProgress(const _bstr_t& title, std::uint16_t percent, bool show) override;
    void SignalUploadFinished(const _bstr_t& invokeId, bool success) override;
    void SignalDownloadFinished(const _bstr_t& invokeId, bool success) override;
    void SignalPrint(long functionId, bool checkPrintable) override;
    bool SignalAuditTrailTransaction(bool start) override;
    void SignalAuditTrailEvent(const _bstr_t& auditTrail) override;
    void SignalExtensionEvent1(const _bstr_t& first, const _bstr_t& second) override;
    void SignalExtensionEvent4(const _bstr_t& first, const _bstr_t& second) override;
    void SignalExtensionEvent3(const _bstr_t& first, const _bstr_t& second) override;

    // IContainerServices (DTMBaseImplContainerServices.cpp)
    bool OpenActiveXRequest(const _bstr_t& functionCall) override;
    bool CloseActiveXRequest(const _bstr_t& invokeId, bool asynchronous) override;
    bool LockDataSet() override;
    bool UnlockDataSet() override;
    com::ComPtr<IUnknown> GetDTMForSystemTag(const _bstr_t& systemTag) override;
    bool ReleaseDTMForSystemTag(const _bstr_t& systemTag) override;
    bool IsProtocolRequired(const _bstr_t& childSystemTag, const _bstr_t& protocolId) override;
    void GetLinkedDTMs(const _bstr_t& first, const _bstr_t& second, std::vector<_bstr_t>& systemTags) override;
    _bstr_t UserDialog(const _bstr_t& userMessage) override;
    com::ComPtr<IFdtContainer> GetFdtContainer() override;
    void GetChildren(const _bstr_t& channelName, std::vector<_bstr_t>& systemTags) override;
    void DeleteChild(const _bstr_t& channelName, const _bstr_t& childSystemTag) override;
    _bstr_t CreateChild(const _bstr_t& channelName, const _bstr_t& description) override;

    // IFdtInterfaceAccess
    com::ComPtr<IFdtCommunication> GetFdtCommunication() override;
    com::ComPtr<IDtmEvents> GetDtmEvents() override;
    com::ComPtr<IDtmEvents2> GetDtmEvents2() override;
    com::ComPtr<IDtmScanEvents> GetFrameInterface() override;
    com::ComPtr<IDtmAuditTrailEvents> GetDtmAuditTrailEvents() override;

    // IDTMStatus (DTMBaseImplStatus.cpp)
    void SetState(long state, bool forced, const _bstr_t& extra) override;
    void SetDataSetState(long state) override;
    void SetIsCommunicating(int mode) override;
    void SetIsCommunicating(bool communicating) override;
    long GetState() override { return stateMachine.GetState(); }
    long GetDataSetState() override;
    bool VerifyOutgoingCondition(int callbackId) override;
    bool VerifyCondition(int conditionId) override;
    bool IsBusy() override { return busy; }
    void SetBusy(bool value) override { busy = value; }
    _bstr_t GetTag() override;
    _bstr_t GetSystemTag() override { return systemTag; }
    _bstr_t GetVersionInfo() override;
    bool IsPrivateDialogEnabled() override { return privateDialogsEnabled; }
    void CanOpenPrivateDialog(bool enabled) override;
    bool IsFdt121() override;
    _bstr_t GetDeviceText() override { return deviceText; }
    void SetDeviceText(const _bstr_t& text) override { deviceText = text; }
    void SetIsModifiedInDevice(bool modified) override;
    bool GetIsModifiedInDevice() override;
    _bstr_t GetLanguageId() override { return languageId; }

private:
    void SelfRegistration(const void* module);
    // The container queried for an interface: empty when there is no container or it answers
    // E_NOINTERFACE; a COM error for any other failure.
    template <class I>
    com::ComPtr<I> QueryContainer();
    // IFdtTopology for the translating operations (540 "IFdtTopology" without it) and the path of
    // the named channel (582 for an unknown name).
    com::ComPtr<IFdtTopology> RequireTopology();
    // The frame's data-set lock taken (true) or given back, with its trace.
    bool ChangeFrameLock(bool lock);
    _bstr_t ChannelPath(const _bstr_t& channelName);
    // Writes one trace with the DTM's tag as logger name.
    void Trace(long level, const CallSite& site, const _bstr_t& message, const _bstr_t& details = _bstr_t());
    void PublishFragment(const char* fragment, const _bstr_t& value);
    // Stores a value under the lock; whether it changed.
    template <class T>
    bool StoreUnderLock(T& member, T value);
    // A changed data-set value: its fragment to the controls, and the data set made dirty.
    void PublishDataSetChange(const char* fragment, const _bstr_t& value);
    // The data-set step of the upload and download notifications.
    void PrepareLoadedDataSet();
    void SignalLoadFinished(HRESULT (IDtmEvents::*event)(BSTR, VARIANT_BOOL), const char* method,
                            const char* failure, const _bstr_t& invokeId, bool success);

    DWORD containerCookie = 0;
    DWORD communicationCookie = 0;
    CPersistenceManager persistenceManager;
    CInternalPersistenceAdapter persistenceAdapter;
    CDeviceType deviceType;
    CDTMParameterDocumentImpl parameterDocument;
    CFunctionManagerImpl functionManager;
    CDTMStateMachine stateMachine;
    _bstr_t systemTag;
    bool privateDialogsEnabled = false;
    CUIManager uiManager;
    COnlineStateObserver onlineStateObserver;
    CUserInfo userInfo;
    com::ComPtr<IFdtChannelCollection> channelCollection;
    bool busy = false;
    IDTMBaseCallback* callback = nullptr;
    IDTMBaseCustomization* customization = nullptr;
    _bstr_t xmlSchemaPath;
    long dataSetState = 0;
    bool communicating = false;
    std::unique_ptr<CFdtVersionExtenderBase> versionExtender;
    _bstr_t deviceText;
    bool modifiedInDevice = false;
    _bstr_t languageId;
    CMessageDecoupler* messageDecoupler = nullptr;
    Threading::CCriticalSection lock;
    unsigned int lastActivityTick = 0;
    win32::Clock* clock = &win32::Clock::system();
    bool initialized = false;
    CLinkedDTMListImpl linkedDTMList;

    static std::atomic<int> initializationCount;
    static std::atomic<int> frameReferenceCount;
};

template <class I>
inline com::ComPtr<I> CDTMBaseImpl::QueryContainer()
{
    const auto container = GetFdtContainer();
    if (!container)
        return nullptr;
    com::ComPtr<I> wanted;
    const HRESULT hr = container.as(wanted);
    if (hr == E_NOINTERFACE)
        return nullptr;
    if (FAILED(hr))
        throw _com_error(hr);
    return wanted;
}
