// The DTM's notifications to its frame application (IDTMNotification of CDTMBaseImpl): one frame
// call each, a failing HRESULT logged, nothing thrown to the caller.
#include "implementation/dtmbaselibrary/base/DTMBaseImpl.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/base/MethodGuard.h"
#include "platform/fdt/IFdtFrameExtension.h"

using MethodGuard::HResultText;

namespace {

// VARIANT_TRUE is -1, not 1. A plain cast of true would give 1, which a receiver comparing with
// VARIANT_TRUE would take for something else.
VARIANT_BOOL ToVariantBool(bool value)
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// Whether the response is a TopologyScan document: it parses, and its root declares the scan
// schema's namespace. Anything else (not even XML) is a scan identification; that is no error.
bool IsTopologyScan(const _bstr_t& response)
{
    // Any exception, such as one from a text that does not parse, ends as false, so callers can
    // use this outside a guard.
    try {
        const msxml::XmlDocument document = GetXMLLoader().LoadFromString(response, false, GetNullNamespaceManager());
        const msxml::XmlNode root = document.documentElement();
        if (!root)
            return false;
        const msxml::XmlNodeList attributes = root.attributes();
        for (std::size_t index = 0; index < attributes.length(); ++index) {
            const msxml::XmlNode attribute = attributes.item(index);
            const std::string name = attribute.nodeName();
            // Accepts the default declaration and prefixed ones: xmlns and xmlns:p both count,
            // while a name like xmlnsp does not. Only declarations on the root are examined;
            // neither the root's name nor the namespace it actually uses plays a part.
            if ((name == "xmlns" || name.rfind("xmlns:", 0) == 0) &&
                attribute.nodeValue().value_or(std::string()) == DTMBaseTexts::TopologyScanNamespace)
                return true;
        }
    } catch (...) {
    }
    return false;
}

} // namespace

// The argument is usually the frame call itself, so it is stored first and evaluated exactly once;
// using it twice would notify the frame twice. The do-while form makes the macro a single
// statement that can follow an if without braces. It calls Trace and so works only inside members
// of CDTMBaseImpl.
#define DTM_NOTIFY_FAILED(hr, method, message)                                                                   \
    do {                                                                                                         \
        const HRESULT reported = (hr);                                                                           \
        if (FAILED(reported))                                                                                    \
            Trace(LOG_LEVEL_ERROR, DTM_IMPL_SITE(method), (message), HResultText(reported));                      \
    } while (false)

void CDTMBaseImpl::SignalParameterChanged()
{
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        // An allocated empty text, not a null one.
        const _bstr_t emptyPath(SysAllocString(u""), false);
        // The interface is fetched anew for each notification because it lives in the global
        // interface table and the pointer obtained suits only the calling thread's apartment. Do
        // not keep it in a member. Without a frame the pointer is empty and the notification is
        // dropped silently.
        if (const auto events = GetDtmEvents())
            DTM_NOTIFY_FAILED(events->OnParameterChanged(systemTag, emptyPath),
                              "CDTMBaseImpl::SignalParameterChanged", "OnParameterChanged failed!");
    });
}

// False covers three cases that differ only in the log: without a container no trace is written
// here, a failing call is logged with its HRESULT, and a refusal gets a text of its own.
bool CDTMBaseImpl::SignalSaveRequest()
{
    bool accepted = false;
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        const auto container = GetFdtContainer();
        if (!container)
            return;
        VARIANT_BOOL answer = VARIANT_FALSE;
        const HRESULT hr = container->SaveRequest(systemTag, &answer);
        DTM_NOTIFY_FAILED(hr, "CDTMBaseImpl::SignalSaveRequest", "SaveRequest failed!");
        // Leaves before the acceptance test, so that a failed call is not logged a second time as
        // a refusal.
        if (FAILED(hr))
            return;
        accepted = answer == VARIANT_TRUE;
        if (!accepted)
            Trace(LOG_LEVEL_ERROR, DTM_IMPL_SITE("CDTMBaseImpl::SignalSaveRequest"),
                  DTMBaseTexts::SaveRequestNotAccepted);
    });
    return accepted;
}

void CDTMBaseImpl::SignalFunctionChanged()
{
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        if (const auto events = GetDtmEvents())
            DTM_NOTIFY_FAILED(events->OnFunctionChanged(systemTag), "CDTMBaseImpl::SignalFunctionChanged",
                              "OnFunctionChanged failed!");
    });
}

// The frame gets the invoke id, not the system tag, so callers must hand back the id belonging to
// the function that ended.
void CDTMBaseImpl::SignalFunctionFinished(const _bstr_t& invokeId, bool success)
{
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        if (const auto events = GetDtmEvents())
            DTM_NOTIFY_FAILED(events->OnInvokedFunctionFinished(invokeId, ToVariantBool(success)),
                              "CDTMBaseImpl::SignalFunctionFinished", "OnInvokedFunctionFinished failed!");
    });
}

void CDTMBaseImpl::SignalApplicationClosed(const _bstr_t& invokeId)
{
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        if (const auto events = GetDtmEvents())
            DTM_NOTIFY_FAILED(events->OnApplicationClosed(invokeId), "CDTMBaseImpl::SignalApplicationClosed",
                              "OnApplicationClosed failed!");
    });
}

void CDTMBaseImpl::SignalPreparedToRelease()
{
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        if (const auto events = GetDtmEvents())
            DTM_NOTIFY_FAILED(events->OnPreparedToRelease(systemTag), "CDTMBaseImpl::SignalPreparedToRelease",
                              "OnPreparedToRelease failed!");
    });
}

// Chooses one of three routes. A TopologyScan document goes to the general events; any other
// response goes to the scan events when the frame offers them; otherwise an FDT 1.2 frame gets an
// empty document in its place. For an FDT 1.2.1 frame without scan events, nothing is sent.
void CDTMBaseImpl::SignalScanResponse(const _bstr_t& invokeId, const _bstr_t& response)
{
    const bool topologyScan = IsTopologyScan(response);
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        if (topologyScan) {
            if (const auto events = GetDtmEvents())
                DTM_NOTIFY_FAILED(events->OnScanResponse(invokeId, response), "CDTMBaseImpl::SignalScanResponse",
                                  DTMBaseTexts::ScanResponseFailed);
            return;
        }
        // Having the interface settles the route: if this call fails, the failure is logged and no
        // empty document is sent afterwards.
        if (const auto scanEvents = GetFrameInterface()) {
            DTM_NOTIFY_FAILED(scanEvents->OnScanResponse(invokeId, response), "CDTMBaseImpl::SignalScanResponse",
                              DTMBaseTexts::ScanResponseFailed);
            return;
        }
        // An FDT 1.2 frame takes only TopologyScan documents: it gets an empty one.
        if (!IsFdt121())
            if (const auto events = GetDtmEvents())
                events->OnScanResponse(invokeId, _bstr_t(DTMBaseTexts::EmptyTopologyScan));
    });
}

void CDTMBaseImpl::SignalError(const _bstr_t& message)
{
    // Set only after the frame has taken the message, so a missing frame, a failing HRESULT and an
    // exception all lead to the log entry below. After a failing HRESULT the log holds two
    // entries, one with the error code and one with the message itself. The second guard is
    // separate because an exception may have ended the first.
    bool told = false;
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        if (const auto events = GetDtmEvents()) {
            const HRESULT hr = events->OnErrorMessage(systemTag, message);
            DTM_NOTIFY_FAILED(hr, "CDTMBaseImpl::SignalError", "OnErrorMessage failed!");
            told = SUCCEEDED(hr);
        }
    });
    // A text the frame could not be told (no frame yet, or one gone) is kept in the log at least.
    if (!told)
        GuardLogging(GetTag(), DTM_IMPL_SITE(""),
                     [&] { Trace(LOG_LEVEL_ERROR, DTM_IMPL_SITE("CDTMBaseImpl::SignalError"), message); });
}

void CDTMBaseImpl::SignalOnlineStateChanged(bool online)
{
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        if (const auto events = GetDtmEvents())
            DTM_NOTIFY_FAILED(events->OnOnlineStateChanged(GetSystemTag(), ToVariantBool(online)),
                              "CDTMBaseImpl::SignalOnlineStateChanged", "OnOnlineStateChanged failed!");
    });
}

void CDTMBaseImpl::SignalPreparedToReleaseCommunication()
{
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        if (const auto events = GetDtmEvents())
            DTM_NOTIFY_FAILED(events->OnPreparedToReleaseCommunication(GetSystemTag()),
                              "CDTMBaseImpl::SignalPreparedToReleaseCommunication",
                              "OnPreparedToReleaseCommunication failed!");
    });
}

// Percent is passed on without a range check. SHORT is signed, so callers must stay at or below
// 32767: 100 arrives as 100, but 40000 would arrive as -25536.
void CDTMBaseImpl::SignalProgress(const _bstr_t& title, std::uint16_t percent, bool show)
{
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        if (const auto events = GetDtmEvents())
            DTM_NOTIFY_FAILED(events->OnProgress(systemTag, title, static_cast<SHORT>(percent), ToVariantBool(show)),
                              "CDTMBaseImpl::SignalProgress", "OnProgress failed!");
    });
}

// Runs only after a successful load. An exception in one step skips the following ones and undoes
// nothing already done; SignalLoadFinished then reports the load as failed.
void CDTMBaseImpl::PrepareLoadedDataSet()
{
    SetIsModifiedInDevice(false);
    SetDataSetState(DataSetState::AllDataLoaded);
    persistenceManager.Publish(true, false);
}

// Shared by upload and download; the member pointer selects the frame event, while method and
// failure serve only the trace. The data set is prepared before the event is sent, so a frame that
// reacts at once finds it in its loaded state. If Publish throws after a successful upload, for
// example, the frame receives OnUploadFinished with VARIANT_FALSE. A load reported as failed skips
// the preparation entirely.
void CDTMBaseImpl::SignalLoadFinished(HRESULT (IDtmEvents::*event)(BSTR, VARIANT_BOOL), const char* method,
                                      const char* failure, const _bstr_t& invokeId, bool success)
{
    // A data set that cannot be prepared is logged, and the frame still hears that the load ended,
    // as failed, so it never waits for the notice.
    if (success && !GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] { PrepareLoadedDataSet(); }))
        success = false;
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        if (const auto events = GetDtmEvents())
            DTM_NOTIFY_FAILED(((*events).*event)(invokeId, ToVariantBool(success)), method, failure);
    });
}

void CDTMBaseImpl::SignalUploadFinished(const _bstr_t& invokeId, bool success)
{
    // Both load events have the same signature, so the compiler would accept the wrong one; the
    // member pointer and the texts must be changed together.
    SignalLoadFinished(&IDtmEvents::OnUploadFinished, "CDTMBaseImpl::SignalUploadFinished", "OnUploadFinished failed!",
                       invokeId, success);
}

void CDTMBaseImpl::SignalDownloadFinished(const _bstr_t& invokeId, bool success)
{
    SignalLoadFinished(&IDtmEvents::OnDownloadFinished, "CDTMBaseImpl::SignalDownloadFinished",
                       "OnDownloadFinished failed!", invokeId, success);
}

// The function call is built before the events are fetched, so an error while building it means
// that the frame hears nothing. The guard keeps that error from the caller, who gets no result
// either way.
void CDTMBaseImpl::SignalPrint(long functionId, bool checkPrintable)
{
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        // An unknown or unprintable function stops the request (530) when the caller asks for the check.
        const _bstr_t functionCall = functionManager.CreatePrintFunctionCall(functionId, checkPrintable, 0, 0);
        if (const auto events = GetDtmEvents())
            DTM_NOTIFY_FAILED(events->OnPrint(systemTag, functionCall), "CDTMBaseImpl::SignalPrint", "OnPrint failed!");
    });
}

// One method opens and closes the transaction, depending on start. False may mean that the frame
// offers no audit trail, which is not traced here, or that it failed or refused, which is logged
// as an error with the HRESULT.
bool CDTMBaseImpl::SignalAuditTrailTransaction(bool start)
{
    bool accepted = false;
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        const auto auditTrail = GetDtmAuditTrailEvents();
        if (!auditTrail)
            return;
        VARIANT_BOOL answer = VARIANT_FALSE;
        const HRESULT hr = start ? auditTrail->OnStartTransaction(systemTag, &answer)
                                 : auditTrail->OnEndTransaction(systemTag, &answer);
        accepted = SUCCEEDED(hr) && answer == VARIANT_TRUE;
        if (!accepted)
            Trace(LOG_LEVEL_ERROR, DTM_IMPL_SITE("CDTMBaseImpl::SignalAuditTrailTransaction"),
                  start ? DTMBaseTexts::StartTransactionFailed : DTMBaseTexts::EndTransactionFailed, HResultText(hr));
    });
    return accepted;
}

void CDTMBaseImpl::SignalAuditTrailEvent(const _bstr_t& auditTrail)
{
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        // Validated before the interface is fetched, so a document that makes Validate throw never
        // reaches the frame, and the error shows up even when the frame has no audit trail.
        GetXMLLoader().Validate("CDTMBaseImpl::SignalAuditTrailEvent", auditTrail, true);
        if (const auto events = GetDtmAuditTrailEvents())
            events->OnAuditTrailEvent(systemTag, auditTrail);
    });
}

namespace {

// Common path of the three extension events. It is a free function and so uses only public members
// of impl. A frame without IFdtFrameExtension ends it early, and then the user control is not
// notified either.
void SignalExtension(CDTMBaseImpl& impl, HRESULT (IFdtFrameExtension::*event)(BSTR, BSTR), const _bstr_t& first,
                     const _bstr_t& second)
{
    GuardLogging(impl.GetTag(), DTM_IMPL_SITE(""), [&] {
        const auto container = impl.GetFdtContainer();
        const auto extension = container.as<IFdtFrameExtension>();
        if (!extension)
            return;
        ((*extension).*event)(first, second);
        // The control is told after the frame and receives only the second text; the first goes to
        // the frame alone.
        impl.GetUIManager().NotifyUserControl(DTMBaseTexts::ExtensionViewProgId, DTMBaseTexts::ExtensionNotificationId,
                                              second);
    });
}

} // namespace

void CDTMBaseImpl::SignalExtensionEvent1(const _bstr_t& first, const _bstr_t& second)
{
    // The extension events share one signature, so nothing but the name ties each wrapper to its
    // event. A new wrapper must pass the member that matches its own number.
    SignalExtension(*this, &IFdtFrameExtension::OnExtensionEvent1, first, second);
}

void CDTMBaseImpl::SignalExtensionEvent4(const _bstr_t& first, const _bstr_t& second)
{
    SignalExtension(*this, &IFdtFrameExtension::OnExtensionEvent4, first, second);
}

void CDTMBaseImpl::SignalExtensionEvent3(const _bstr_t& first, const _bstr_t& second)
{
    SignalExtension(*this, &IFdtFrameExtension::OnExtensionEvent3, first, second);
}
