#pragma once
// The framework's base class of a DTM. The device part derives from it and overrides the hooks of
// IDTMBaseCallback; the DTM's COM class forwards the FDT methods to its bodies. It holds almost no
// state: its framework interfaces forward to the implementation object (CDTMBaseImpl) that
// Initialize creates and Terminate destroys.
//
// Initialize comes in two forms, which decide how the DTM announces that it is prepared to be
// released: with a self reference (mode 1: through the hidden window of the apartment thread), or
// without (mode 2: from a thread of its own); 0 until then (directly).
#include "implementation/dtmbaselibrary/DecoupledMessages.h"
#include "implementation/dtmbaselibrary/IChannelAdministration.h"
#include "implementation/dtmbaselibrary/IDTMBaseAccess.h"
#include "implementation/dtmbaselibrary/IDTMBaseCallback.h"
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/base/IContainerServices.h"
#include "implementation/dtmbaselibrary/base/IDTMBaseCustomization.h"
#include "implementation/dtmbaselibrary/base/IFdtInterfaceAccess.h"
#include "platform/com/Stream.h"
#include "platform/fdt/IDtm.h"

#include <memory>

struct CallSite;
class CDTMBaseImpl;
class CDTMStateMachine;
class CDeviceType;
class CFunctionManagerImpl;
class CMessageDecoupler;
class CPersistenceManager;
class CUIManager;
class CUserInfo;

class CDTMBase : public IDTMNotification,
                 public IContainerServices,
                 public IDTMStatus,
                 public IDTMBaseCallback,
                 public IFdtInterfaceAccess,
                 public IChannelAdministration,
                 public IDecoupledMessages,
                 public IDTMBaseCustomization,
                 public IDTMBaseAccess {
public:
    CDTMBase();
    // Traces with an empty logger name and lets the self reference go; Terminate must have run.
    ~CDTMBase() override;
    CDTMBase(const CDTMBase&) = delete;
    CDTMBase& operator=(const CDTMBase&) = delete;

    // IDTMNotification: to the implementation object; nothing without one.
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

    // The module is any address inside the DTM's library: the folder the satellite server is looked
    // for in. True when the implementation object was made and initialised, even when the language
    // step after it failed. When it fails, the first form destroys the hidden window it made and
    // lets the self reference go: the creator gives the DTM up.
    virtual bool Initialize(const void* module, IDtm* self);
    virtual bool Initialize(const void* module);
    // The hidden window of the calling (apartment) thread, with this object as its receiver.
    virtual void CreateMessageDecoupler();
    // Terminates and deletes the implementation object; a second call only traces. (Named apart from
    // the device's Terminate hook, which answers whether the device ended.)
    virtual void TerminateBase();
    // 0 FDT 1.2, 1 FDT 1.2.1; any other value falls back to FDT 1.2.
    virtual void SetFdtVersion(long version);
    // The deviceDescription of the DTMInfo document.
    virtual _bstr_t GetDeviceDescription() { return _bstr_t(); }
    // Adds the frame's schema folder to the XML loader's schema cache.
    virtual void AddFrameSchemaPath();
    // Posts the close message to the hidden window.
    virtual void CloseMessageDecoupler();
    // The release of mode 2: terminates and announces the release from a thread of its own. What
    // can fail is prepared first; when it fails, the release is announced within the call.
    virtual void RunPreparedToReleaseStrategyThread();
    // Locks the data set, publishes it (asking the frame to save) and unlocks it, also when
    // publishing failed; its own failures are logged, not raised.
    void LockPublishUnlockSequence() override;
    // LockPublishUnlockSequence in state Configured; nothing in any other state.
    virtual void PublishIfConfigured();

    // The bodies of IPersistStreamInit (DTMBasePersistence.cpp), which the DTM's COM class forwards.
    virtual HRESULT _GetClassID(CLSID* classId);
    virtual HRESULT _IsDirty();
    virtual HRESULT _Load(IStream* stream);
    virtual HRESULT _Save(IStream* stream, BOOL clearDirty);
    virtual HRESULT _GetSizeMax(ULARGE_INTEGER* size);
    virtual HRESULT _InitNew();

    // The life-cycle bodies of IDtm (DTMBaseLifeCycle.cpp): S_OK, the answer in the out flag.
    virtual HRESULT _Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result);
    // IDtm::InitNew (the other _InitNew is IPersistStreamInit's).
    virtual HRESULT _InitNew(BSTR deviceType, VARIANT_BOOL* result);
    virtual HRESULT _Config(BSTR userInformation, VARIANT_BOOL* result);
    virtual HRESULT _SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result);
    virtual HRESULT _PrepareToReleaseCommunication(VARIANT_BOOL* result);
    virtual HRESULT _ReleaseCommunication(VARIANT_BOOL* result);
    virtual HRESULT _PrepareToDelete(VARIANT_BOOL* result);
    virtual HRESULT _SetLanguage(long languageId, VARIANT_BOOL* result);
    // Terminates the DTM and announces it as its release mode says: mode 1 once the hidden window
    // is gone, mode 2 from a thread of its own, otherwise within the call.
    virtual HRESULT _PrepareToRelease(VARIANT_BOOL* result);

    // The parameter, information and channel bodies (DTMBaseParameters.cpp). The documents answer
    // S_OK with the text built so far also after a failure; a refused parameter document is told to
    // the frame as two error messages.
    virtual HRESULT _GetParameters(BSTR parameterPath, BSTR* document);
    virtual HRESULT _SetParameters(BSTR parameterPath, BSTR document, VARIANT_BOOL* accepted);
    virtual HRESULT _GetInformation(BSTR* document);
    virtual HRESULT _GetChannels(IFdtChannelCollection** channels);

    // The bodies of IDTMBaseServices (DTMBaseServices.cpp), served in every state.
    virtual HRESULT _CloseRequest(BSTR invokeId);
    virtual HRESULT _GetText(BSTR key, BSTR* text);
    virtual HRESULT _LockDataSet(VARIANT_BOOL* result);
    virtual HRESULT _UnlockDataSet(VARIANT_BOOL* result);
    virtual HRESULT _GetVersionInfo(BSTR* text);
    virtual HRESULT _GetDTMInfo(BSTR* info);
    virtual HRESULT _GetItem(BSTR key, VARIANT* value);
    virtual HRESULT _SetItem(BSTR key, VARIANT value, VARIANT_BOOL* result);
    // A data-set lock taken here belongs to the control's registration: only the unregistration of
    // that registration gives it back.
    virtual HRESULT _RegisterActiveXControl(BSTR key, BSTR invokeId, IUnknown* control, VARIANT_BOOL lockDataSet,
                                            VARIANT_BOOL* result);
    virtual HRESULT _UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result);

    // The bodies of IFdtEvents and ILinkedDTMList (DTMBaseFrameEvents.cpp), served in every state.
    virtual HRESULT _OnChildParameterChanged(BSTR childSystemTag);
    virtual HRESULT _OnParameterChanged(BSTR systemTag, BSTR parameterPath);
    // A lock event that names another DTM's system tag leaves this DTM's data set alone.
    virtual HRESULT _OnLockDataSet(BSTR systemTag, BSTR parameterPath);
    // Answers VARIANT_FALSE in every case.
    virtual HRESULT _OnUnlockDataSet(BSTR systemTag, BSTR parameterPath, VARIANT_BOOL* result);
    virtual HRESULT _Refresh(BSTR channelPath, BSTR busCategoryId);
    virtual HRESULT _Clear();
    // The text out is the empty text (never null) after an error.
    virtual HRESULT _GetTag(LONG index, BSTR* tag);
    virtual HRESULT _GetName(LONG index, BSTR* name);
    virtual HRESULT _GetBusInformation(LONG index, BSTR* busInformation);
    virtual HRESULT _SetBusInformation(LONG index, BSTR busInformation);
    virtual HRESULT _GetCount(LONG* count);

    // The function and documentation bodies (DTMBaseFunctions.cpp). The text bodies answer S_OK with
    // the text made so far (empty after a refusal or a failure, which is logged).
    virtual HRESULT _GetFunctions(BSTR operationPhase, BSTR* functions);
    // Runs a device function; an observer may not (585).
    virtual HRESULT _InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result);
    // Only VARIANT_TRUE enables private dialogs.
    virtual HRESULT _PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result);
    virtual HRESULT _GetActiveXGuid(BSTR functionCall, BSTR* classId);
    virtual HRESULT _GetActiveXProgId(BSTR functionCall, BSTR* progId);
    virtual HRESULT _GetDocumentation(BSTR functionCall, BSTR* document);

    // Valid between Initialize and Terminate.
    CUIManager& GetUIManager();
    CFunctionManagerImpl& GetFunctionManager();
    virtual CPersistenceManager& GetPersistenceManager();
    CDTMStateMachine& GetStateMachine();
    CDeviceType& GetDeviceType() override;
    CUserInfo& GetUserInfo();
    // Null before Initialize and after Terminate.
    CDTMBaseImpl* GetImplementation() const { return implementation.get(); }
    long GetReleaseMode() const { return releaseMode; }
    // True from CreateMessageDecoupler until the hidden window is gone.
    bool HasMessageWindow() const { return messageDecoupler != nullptr; }

    // IContainerServices: to the implementation object (CBaseException 528 without one).
    bool OpenActiveXRequest(const _bstr_t& functionCall) override;
    bool CloseActiveXRequest(const _bstr_t& invokeId, bool asynchronous) override;
    bool LockDataSet() override;
    bool UnlockDataSet() override;
    com::ComPtr<IUnknown> GetDTMForSystemTag(const _bstr_t& systemTag) override;
    bool ReleaseDTMForSystemTag(const _bstr_t& systemTag) override;
    bool IsProtocolRequired(const _bstr_t& childSystemTag, const _bstr_t& protocolId) override;
    void GetLinkedDTMs(const _bstr_t& first, const _bstr_t& second, std::vector<_bstr_t>& systemTags) override;
    _bstr_t UserDialog(const _bstr_t& userMessage) override;
    // Also IFdtInterfaceAccess's. Null without an implementation object.
    com::ComPtr<IFdtContainer> GetFdtContainer() override;
    void GetChildren(const _bstr_t& channelName, std::vector<_bstr_t>& systemTags) override;
    void DeleteChild(const _bstr_t& channelName, const _bstr_t& childSystemTag) override;
    _bstr_t CreateChild(const _bstr_t& channelName, const _bstr_t& description) override;

    // IDTMStatus: to the implementation object (CBaseException 528 without one), except the tag
    // (the device's), the system tag (empty without one) and the version text (the device's).
    void SetState(long state, bool forced, const _bstr_t& extra) override;
    void SetDataSetState(long state) override;
    void SetIsCommunicating(int mode) override;
    void SetIsCommunicating(bool communicating) override;
    long GetState() override;
    long GetDataSetState() override;
    bool VerifyOutgoingCondition(int callbackId) override;
    bool VerifyCondition(int conditionId) override;
    bool IsBusy() override;
    void SetBusy(bool busy) override;
    // Every trace of the framework carries the tag the device reports.
    _bstr_t GetTag() override { return IDTMBaseCallback::GetTag(); }
    _bstr_t GetSystemTag() override;
    _bstr_t GetVersionInfo() override { return GetText3(); }
    bool IsPrivateDialogEnabled() override;
    void CanOpenPrivateDialog(bool enabled) override;
    bool IsFdt121() override;
    _bstr_t GetDeviceText() override;
    void SetDeviceText(const _bstr_t& text) override;
    void SetIsModifiedInDevice(bool modified) override;
    bool GetIsModifiedInDevice() override;
    _bstr_t GetLanguageId() override;

    // IFdtInterfaceAccess: to the implementation object; empty without one.
    com::ComPtr<IFdtCommunication> GetFdtCommunication() override;
    com::ComPtr<IDtmEvents> GetDtmEvents() override;
    com::ComPtr<IDtmEvents2> GetDtmEvents2() override;
    com::ComPtr<IDtmScanEvents> GetFrameInterface() override;
    com::ComPtr<IDtmAuditTrailEvents> GetDtmAuditTrailEvents() override;

    // IChannelAdministration
    void AddChannel(const _bstr_t& name, IUnknown* channel) override;
    void CreateChannel(IFdtChannel** channel, long properties, CDTMBase* dtmBase, IJobHandlerBase* jobHandler,
                       CChannelCallbackBase* callback, long jobHandlerArgument) override;
    com::ComPtr<IFdtChannelCollection> GetChannelCollection() override;
    void RemoveAllChannels() override;

    // IDecoupledMessages: 0x8064 carries the invoke id of a control to close (in wParam).
    void OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The release of mode 1, once the hidden window is gone.
    void OnDecoupledWindowDestroyed() override;

    // IDTMBaseAccess: this object under its interfaces; the data set is the persistence manager's.
    IDTMStatus& GetStatus() override { return *this; }
    IDTMNotification& GetNotification() override { return *this; }
    IDTMBaseCallback& GetDeviceCallback() override { return *this; }
    IContainerServices& GetContainerServices() override { return *this; }
    IChannelAdministration& GetChannelAdministration() override { return *this; }
    bool IsDataSetDirty() override;
    IRepository& GetDataSetRepository() override;
    bool LockDataSetForChange() override;
    void UnlockDataSetAfterChange() override;

    // IDTMBaseCustomization: the satellite server's channel dictionary, created and run;
    // CBaseException 534 "CChannelDictionary" when it cannot be had.
    com::ComPtr<IFdtChannelCollection> OnCreateChannelCollection() override;

protected:
    // Whether the frame's user is an observer (or the frame named no user): an observer may read,
    // not change the data set or run device functions.
    bool IsObserver();
    // CBaseException 585 at the site for an observer.
    void RefuseObserver(const CallSite& site);
    // A new channel object initialised with the five values; null when none can be made. The
    // framework's channel (CChannel) unless a DTM makes its own.
    virtual com::ComPtr<IUnknown> MakeChannel(long properties, CDTMBase* dtmBase, IJobHandlerBase* jobHandler,
                                              CChannelCallbackBase* callback, long jobHandlerArgument);
    // Drops the self reference (the end of a release sequence).
    void ReleaseSelfReference();
    // The release of mode 1: closes the hidden window, whose end completes the release.
    void ReleaseThroughMessageWindow();
    // The end of the release of mode 1: tells the frame, terminates and drops the self reference
    // (which may delete this object).
    void AsynchronousReleaseDTM();

private:
    // Steps 2 and 3 of both forms of Initialize.
    bool InitializeImplementation(const void* module);
    // After a failed Initialize with a self reference: destroys the hidden window it made and lets
    // the self reference go.
    void DropReleaseMeans();
    CDTMBaseImpl& Implementation(const char* method) const;

    std::unique_ptr<CDTMBaseImpl> implementation;
    com::ComPtr<IDtm> selfReference;
    long releaseMode = 0;
    CMessageDecoupler* messageDecoupler = nullptr;
    // Set by PrepareToRelease in mode 1: the hidden window's end completes the release.
    bool releasePending = false;
};
