// The parameter, information and channel bodies of CDTMBase (IDtmParameter, IDtmInformation,
// IDtmChannel). Documents going out are validated and, only when that fails, adapted to the frame's
// FDT version; a parameter document coming in is taken only from a user above the observer level
// and only under a data-set lock, and what the device changes is published.
#include "implementation/dtmbaselibrary/base/DTMBase.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/base/DTMBaseImpl.h"
#include "implementation/dtmbaselibrary/base/DTMBaseParameterTexts.h"
#include "implementation/dtmbaselibrary/base/DocumentBody.h"
#include "implementation/dtmbaselibrary/base/PersistenceManager.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"
#include "implementation/dtmbaselibrary/documents/DTMInformationDocumentImpl.h"
#include "implementation/dtmbaselibrary/documents/DTMParameterDocumentImpl.h"
#include "implementation/dtmbaselibrary/documents/FdtVersionExtender.h"
#include "implementation/dtmbaselibrary/documents/UserInfo.h"
#include "platform/fdt/IDtmChannel.h"

// Answers the frame's requests to read and write parameters and to fetch device information and
// channels. Each body first checks its call condition, which throws when the state machine
// refuses. The two reading bodies obtain a text and pass it through the adaptation to the frame's
// version. Writing runs in a fixed order: user level, loading, data-set lock, validation, device
// callback, publishing, and finally the unlock, which happens on failure too. Errors while writing
// parameters or fetching channels are reported or logged, and the call still answers S_OK.
bool CDTMBase::IsObserver()
{
    constexpr LONG ObserverLevel = 0;
    // No user information from the frame counts as an observer.
    return GetUserInfo().GetUserLevel() == ObserverLevel;
}

void CDTMBase::RefuseObserver(const CallSite& site)
{
    // Level 0 throws PermissionNotGranted; a user of level 1 passes.
    if (IsObserver())
        throw CBaseException(FormatLocation(site), FrameworkError::PermissionNotGranted, _bstr_t());
}

// The path argument is ignored, so the whole parameter document is returned whichever part the
// frame names.
HRESULT CDTMBase::_GetParameters(BSTR /*parameterPath*/, BSTR* document)
{
    const CallSite site = DTM_BODY_SITE("CDTMBase::_GetParameters");
    return MethodGuard::RunDocumentBody(*this, site, document, DTMBaseParameterTexts::ReturnedParameters,
                                        [&](_bstr_t& text) {
                                            VerifyCondition(DtmCondition::DtmParameter);
                                            CDTMBaseImpl& impl = Implementation("CDTMBase::_GetParameters");
                                            text = impl.GetParameterDocument().GetParameters();
                                            AdaptToFrameVersion(*impl.GetFdtVersionExtender(),
                                                                &CXMLTagFilterBase::FilterParameterDocument, text,
                                                                FormatLocation(site));
                                        });
}

HRESULT CDTMBase::_GetInformation(BSTR* document)
{
    const CallSite site = DTM_BODY_SITE("CDTMBase::_GetInformation");
    return MethodGuard::RunDocumentBody(*this, site, document, DTMBaseParameterTexts::ReturnedInformation,
                                        [&](_bstr_t& text) {
                                            VerifyCondition(DtmCondition::DtmInformation);
                                            CDTMBaseImpl& impl = Implementation("CDTMBase::_GetInformation");
                                            text = GetText5();
                                            // A ready text from GetText5 wins; the device's
                                            // callback is asked to fill a document only when that
                                            // text is empty. Either way the result goes through
                                            // the same adaptation below.
                                            if (text.length() == 0) {
                                                CDTMInformationDocumentImpl information;
                                                information.SetOwner(this);
                                                Callback_GetDTMInformation(information);
                                                text = information.GetXML();
                                            }
                                            AdaptToFrameVersion(*impl.GetFdtVersionExtender(),
                                                                &CXMLTagFilterBase::FilterInformationDocument, text,
                                                                FormatLocation(site));
                                        });
}

// S_OK says only that the call was handled; whether the document was taken is told by the accepted
// flag. E_POINTER is returned only when that flag has nowhere to go.
HRESULT CDTMBase::_SetParameters(BSTR /*parameterPath*/, BSTR document, VARIANT_BOOL* accepted)
{
    const CallSite site = DTM_BODY_SITE("CDTMBase::_SetParameters");
    MethodGuard::TraceEntry(*this, site);
    if (accepted == nullptr)
        return E_POINTER;
    *accepted = VARIANT_FALSE;
    const _bstr_t text(document, true);
    // Both variables live outside the guarded block because the unlock after it needs them, also
    // when the block ended with an exception.
    CPersistenceManager* manager = nullptr;
    bool locked = false;
    const CBaseException kept = GuardKeeping(site, [&] {
        VerifyCondition(DtmCondition::DtmParameter);
        manager = &GetPersistenceManager();
        // Comes before the lock, so an observer's attempt never touches the data set.
        RefuseObserver(site);
        // Loaded as it is; a text that is no XML at all fails here, before anything is locked.
        CDTMParameterDocumentImpl parameters;
        parameters.Initialize(nullptr, text);
        if (!manager->LockDataSet())
            return; // a refused lock is no failure: nothing to report
        // Set only after the lock was granted, so a lock that was refused is never released below.
        locked = true;
        // Valid, and a parameter document: anything else is 526.
        const msxml::XmlDocument checked = GetXMLLoader().LoadFromString(text, true, GetFdtCommonNamespaceManager());
        GetXMLLoader().CheckNamespace(checked, _bstr_t(DTMBaseParameterTexts::ParameterNamespace));
        // The device receives the document loaded before the lock; the second load from the same
        // text served only the checks. The result tells whether anything changed: false still
        // means accepted, but then neither the state nor the cache is touched.
        const bool changed = Callback_SetParameterDocument(parameters);
        *accepted = VARIANT_TRUE;
        if (changed) {
            // The state is set before publishing and both happen under the lock. An exception from
            // either lands in the branch below, which takes the acceptance back.
            SetDataSetState(DataSetState::ValidModified);
            manager->Publish(true, false);
        }
    });
    if (kept.IsSet()) {
        *accepted = VARIANT_FALSE;
        // The frame gets two messages, first the actual cause and then the general refusal of the
        // document. The log entry carries the cause alone.
        SignalError(kept.GetDescription());
        SignalError(CBaseException(_bstr_t(), FrameworkError::ParameterDocumentNotAccepted, _bstr_t()).GetDescription());
        GetLogger().Log(LOG_LEVEL_ERROR, GetTag(), kept.GetLocation(), kept.GetDescription(), kept.GetMessage());
    }
    // Runs after success and failure alike. It has a guard of its own, so an exception while
    // unlocking is logged and does not alter the flag already given to the frame.
    if (locked)
        GuardLogging(GetTag(), MethodGuard::HandlerSite(site), [&] { manager->UnlockDataSet(); });
    return S_OK;
}

HRESULT CDTMBase::_GetChannels(IFdtChannelCollection** channels)
{
    const CallSite site = DTM_BODY_SITE("CDTMBase::_GetChannels");
    MethodGuard::TraceEntry(*this, site);
    if (channels == nullptr)
        return E_POINTER;
    // Filled inside the guard and handed over after it: on failure it is still empty, so the
    // caller gets a null pointer together with S_OK and must test for it. On success detach passes
    // the reference to the caller, who has to release it.
    com::ComPtr<IFdtChannelCollection> collection;
    GuardLogging(GetTag(), MethodGuard::HandlerSite(site), [&] {
        VerifyCondition(DtmCondition::DtmChannel);
        collection = Implementation("CDTMBase::_GetChannels").GetChannelCollection();
    });
    *channels = collection.detach();
    return S_OK;
}
