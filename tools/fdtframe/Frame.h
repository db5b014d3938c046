#pragma once
// The frame-application stand-in: the container a DTM gets with IDtm::Environment. It offers the
// frame's interfaces (IFdtContainer, IDtmEvents, IDtmEvents2, the FDT 1.2.1 scan events,
// IDtmAuditTrailEvents, IFdtTopology, IFdtActiveX, IFdtDialog and, when asked for, a private
// extension interface), records every call with the thread it ran on, answers as its script says,
// keeps a topology of child DTMs, and creates DTMs by ProgID through the registry store.
//
// It belongs to the apartment of the thread that made it: calls from a DTM's other threads reach
// it through proxies and run on that thread, which must keep serving its messages meanwhile.
#include "platform/com/ComObject.h"
#include "platform/fdt/IDtm.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/fdt/IDtmAuditTrailEvents.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IFdtFrameExtension.h"
#include "platform/fdt/IFdtFrameServices.h"
#include "tools/fdtframe/CallLog.h"
#include "tools/fdtframe/FrameScript.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fdtframe {

class Frame : public IFdtContainer,
              public IDtmEvents,
              public IDtmEvents2,
              public IDtmAuditTrailEvents,
              public IFdtTopology,
              public IFdtActiveX,
              public IFdtDialog,
              public IFdtFrameExtension {
public:
    // Refuses what the script refuses, and the FDT 1.2.1 interfaces to an FDT 1.2 frame. The FDT
    // 1.2.1 scan events are a small object of their own, so that their OnScanResponse is recorded
    // apart from IDtmEvents::OnScanResponse.
    HRESULT Query(REFIID iid, void** object);
    using Interfaces = com::InterfaceMap<IFdtContainer, com::As<IDispatch, IFdtContainer>,
                                         com::QueryFunction<&Frame::Query>, IDtmEvents, IDtmEvents2,
                                         IDtmAuditTrailEvents, IFdtTopology, IFdtActiveX, IFdtDialog,
                                         IFdtFrameExtension>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    explicit Frame(FrameScript script = {}) : script_(std::move(script)) {}
    // A new frame: the reference that keeps it (its container interface) and the object itself,
    // for the test's script, log and topology.
    struct Made {
        com::ComPtr<IFdtContainer> container;
        Frame* frame;
    };
    static Made create(FrameScript script = {});

    CallLog& log() { return log_; }
    FrameScript script() const;
    void setScript(FrameScript script);

    // Creates the DTM class registered under progId (CoCreateInstance in the calling apartment).
    static HRESULT createDtm(const std::u16string& progId, IDtm** dtm);
    // Creates the user-interface control registered under progId and initialises it for the DTM
    // with IDtmActiveXControl::Init (invoke id, FDTFunctionCall document); `initialised` is Init's
    // answer. The control belongs to the calling apartment.
    static HRESULT openControl(const std::u16string& progId, const std::u16string& invokeId,
                               const std::u16string& functionCall, IUnknown* dtm, IDtmActiveXControl** control,
                               VARIANT_BOOL* initialised);
    // IDtm::Environment with this frame as the container.
    HRESULT environment(IDtm* dtm, const std::u16string& systemTag, VARIANT_BOOL* result);
    // IDtm::PrivateDialogEnabled with the script's answer: whether this frame lets the DTM open
    // dialogs of its own; `result` is the DTM's acceptance.
    HRESULT privateDialogEnabled(IDtm* dtm, VARIANT_BOOL* result);

    // The topology: a child DTM below a parent's channel path. GetChildNodes lists the children of
    // a channel path in the order they were added; GetDtmForSystemTag hands a child out and counts
    // it until ReleaseDtmForSystemTag.
    void addChild(const std::u16string& channelPath, const std::u16string& systemTag, IUnknown* dtm);
    // Replaces the generated GetChildNodes answer for a channel path by a text of the test's own.
    void setChildNodes(const std::u16string& channelPath, std::u16string document);
    std::vector<std::u16string> children(const std::u16string& channelPath) const;
    // Children handed out and not given back yet.
    int childrenHandedOut() const;

    // IFdtContainer
    HRESULT SaveRequest(BSTR systemTag, VARIANT_BOOL* accepted) override;
    HRESULT GetXMLSchemaPath(BSTR* path) override;
    HRESULT LockDataSet(BSTR systemTag, VARIANT_BOOL* locked) override;
    HRESULT UnlockDataSet(BSTR systemTag, VARIANT_BOOL* unlocked) override;
    // IDtmScanEvents::OnScanResponse, on behalf of the scan-events object.
    HRESULT onScanEvent(BSTR invokeId, BSTR response);
    // IDtmEvents, IDtmEvents2
    HRESULT OnParameterChanged(BSTR systemTag, BSTR parameterPath) override;
    HRESULT OnErrorMessage(BSTR systemTag, BSTR message) override;
    HRESULT OnProgress(BSTR systemTag, BSTR title, SHORT percent, VARIANT_BOOL show) override;
    HRESULT OnUploadFinished(BSTR invokeId, VARIANT_BOOL success) override;
    HRESULT OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success) override;
    HRESULT OnApplicationClosed(BSTR invokeId) override;
    HRESULT OnFunctionChanged(BSTR systemTag) override;
    HRESULT OnChannelFunctionChanged(BSTR systemTag, BSTR channelPath) override;
    HRESULT OnPrint(BSTR systemTag, BSTR functionCall) override;
    HRESULT OnNavigation(BSTR systemTag, BSTR navigation) override;
    HRESULT OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) override;
    HRESULT OnPreparedToRelease(BSTR systemTag) override;
    HRESULT OnPreparedToReleaseCommunication(BSTR systemTag) override;
    HRESULT OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success) override;
    HRESULT OnScanResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnStateChanged(BSTR systemTag, BSTR transition) override;
    // IDtmAuditTrailEvents
    HRESULT OnStartTransaction(BSTR systemTag, VARIANT_BOOL* accepted) override;
    HRESULT OnAuditTrailEvent(BSTR systemTag, BSTR auditTrail) override;
    HRESULT OnEndTransaction(BSTR systemTag, VARIANT_BOOL* accepted) override;
    // IFdtTopology
    HRESULT GetChildNodes(BSTR systemTag, BSTR channelPath, BSTR* childNodes) override;
    HRESULT CreateChild(BSTR description, BSTR channelPath, BSTR* childSystemTag) override;
    HRESULT DeleteChild(BSTR childSystemTag, BSTR channelPath, VARIANT_BOOL* deleted) override;
    HRESULT GetDtmForSystemTag(BSTR systemTag, IUnknown** dtm) override;
    HRESULT ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* released) override;
    // IFdtActiveX, IFdtDialog, the extension
    HRESULT OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* accepted) override;
    HRESULT CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* accepted) override;
    HRESULT UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer) override;
    HRESULT OnExtensionEvent1(BSTR first, BSTR second) override;
    HRESULT OnExtensionEvent2(BSTR first, BSTR second) override;
    HRESULT OnExtensionEvent3(BSTR first, BSTR second) override;
    HRESULT OnExtensionEvent4(BSTR first, BSTR second) override;

protected:
    ~Frame() = default;

private:
    struct Child {
        std::u16string channelPath;
        std::u16string systemTag;
        com::ComPtr<IUnknown> dtm;
        int handedOut = 0;
    };

    // Records the call; the scripted failure of the method, if any, else S_OK.
    HRESULT note(const std::string& method, std::vector<std::string> arguments);
    HRESULT answerFlag(const std::string& method, std::vector<std::string> arguments, VARIANT_BOOL FrameScript::*answer,
                       VARIANT_BOOL* out);
    HRESULT answerText(const std::string& method, std::vector<std::string> arguments, const std::u16string& answer,
                       BSTR* out);
    Child* findChild(BSTR systemTag);

    mutable std::mutex mutex_;
    FrameScript script_;
    CallLog log_;
    std::vector<Child> children_;
    std::map<std::u16string, std::u16string> childNodes_;
};

} // namespace fdtframe
