// What the DTM asks of its frame application (IContainerServices of CDTMBaseImpl).
#include "implementation/dtmbaselibrary/base/DTMBaseImpl.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/MessageDecoupler.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/XmlNodeValueEnumerator.h"
#include "implementation/dtmbaselibrary/base/MethodGuard.h"
#include "implementation/dtmbaselibrary/documents/FdtVersionExtender.h"
#include "platform/com/ComError.h"
#include "platform/fdt/IDtmDocuments.h"
#include "platform/fdt/IFdtFrameServices.h"

namespace {

using MethodGuard::HResultText;

// The values the selection finds in the text, in document order.
void AppendValues(const _bstr_t& text, const char* xpath, bool validate, const INamespaceManager& namespaces,
                  std::vector<_bstr_t>& values)
{
    // Values are appended one by one, so an exception halfway leaves the earlier ones in the
    // vector. That is why callers pass a local vector and copy it out only after this returns.
    CXmlNodeValueEnumerator enumerator;
    enumerator.Initialize(text, xpath, validate, namespaces);
    // The enumerator stands before the first match until MoveNext is called. A matching node
    // without a value adds an empty text instead of being skipped, so the vector grows by exactly
    // one entry per match.
    while (enumerator.MoveNext())
        values.emplace_back(_bstr_t(enumerator.GetCurrentNode().nodeValue16().value_or(std::u16string())));
}

} // namespace

// True needs three things together: the container offers IFdtActiveX, the call succeeds, and the
// answer is VARIANT_TRUE. The result is assigned last, so an exception stopped by the guard also
// leaves false.
bool CDTMBaseImpl::OpenActiveXRequest(const _bstr_t& functionCall)
{
    bool accepted = false;
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        // The check belongs inside the guard, because an exception from it then ends the request
        // before the frame is called and the caller just gets false. Its return value is not used.
        VerifyOutgoingCondition(FrameCallback::ActiveX);
        const auto activeX = QueryContainer<IFdtActiveX>();
        if (!activeX)
            return;
        VARIANT_BOOL answer = VARIANT_FALSE;
        accepted = SUCCEEDED(activeX->OpenActiveXControlRequest(systemTag, functionCall, &answer)) &&
                   answer == VARIANT_TRUE;
    });
    return accepted;
}

// The meaning of true depends on the route. On the direct route the frame has confirmed the close;
// on the posted route the message has merely been queued, and the frame has not answered yet. An
// asynchronous request without a decoupler falls through to the direct route.
bool CDTMBaseImpl::CloseActiveXRequest(const _bstr_t& invokeId, bool asynchronous)
{
    bool closed = false;
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        VerifyOutgoingCondition(FrameCallback::ActiveX);
        if (asynchronous && messageDecoupler != nullptr) {
            const WPARAM payload = CMessageDecoupler::MakeTextPayload(invokeId);
            // Once the post succeeds, the payload belongs to whoever handles the message and must
            // not be touched here again.
            closed = messageDecoupler->PostCall(payload, 0);
            // A message that was not posted leaves its copy of the invoke id with us.
            if (!closed)
                CMessageDecoupler::TakeTextPayload(payload);
            return;
        }
        const auto activeX = QueryContainer<IFdtActiveX>();
        if (!activeX)
            return;
        VARIANT_BOOL answer = VARIANT_FALSE;
        const HRESULT hr = activeX->CloseActiveXControlRequest(invokeId, &answer);
        closed = SUCCEEDED(hr) && answer == VARIANT_TRUE;
        // A refusal is traced as well as a failed call. With S_OK and VARIANT_FALSE the details
        // therefore show a success code, which tells a frame that declined from one whose call
        // went wrong.
        if (!closed)
            Trace(LOG_LEVEL_WARNING, DTM_IMPL_SITE("CDTMBaseImpl::CloseActiveXRequest"),
                  DTMBaseTexts::CloseControlFailed, HResultText(hr));
    });
    return closed;
}

bool CDTMBaseImpl::LockDataSet()
{
    return ChangeFrameLock(true);
}

bool CDTMBaseImpl::UnlockDataSet()
{
    return ChangeFrameLock(false);
}

// Takes the direction as a flag so that locking and unlocking share one check, call and trace
// sequence. Inside this method the name lock means that flag and hides the critical section member
// of the same name, which is not entered here.
bool CDTMBaseImpl::ChangeFrameLock(bool lock)
{
    bool done = false;
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        VerifyOutgoingCondition(lock ? FrameCallback::LockDataSet : FrameCallback::UnlockDataSet);
        // Without a container nothing is called and done stays false, so the caller sees the same
        // result as for a refused lock.
        if (const auto container = GetFdtContainer()) {
            VARIANT_BOOL answer = VARIANT_FALSE;
            const HRESULT hr =
                lock ? container->LockDataSet(systemTag, &answer) : container->UnlockDataSet(systemTag, &answer);
            done = SUCCEEDED(hr) && answer == VARIANT_TRUE;
        }
    });
    // The outcome is traced after the guard, so every way to fail (no container, a failing
    // HRESULT, a refusal, an exception) ends in the same warning. An exception has then been
    // handled by the guard as well.
    const CallSite site =
        lock ? DTM_IMPL_SITE("CDTMBaseImpl::LockDataSet") : DTM_IMPL_SITE("CDTMBaseImpl::UnlockDataSet");
    if (done)
        Trace(LOG_LEVEL_LIBRARY_TRACE, site, lock ? DTMBaseTexts::DataSetLocked : DTMBaseTexts::DataSetUnlocked);
    else
        Trace(LOG_LEVEL_WARNING, site, lock ? DTMBaseTexts::CannotLock : DTMBaseTexts::UnlockFailed);
    return done;
}

// Each child returned is counted in the process-wide frameReferenceCount, so a caller that gets a
// non-empty pointer must give it back through ReleaseDTMForSystemTag with the same tag. An empty
// result was not counted and needs no release.
com::ComPtr<IUnknown> CDTMBaseImpl::GetDTMForSystemTag(const _bstr_t& childSystemTag)
{
    Trace(LOG_LEVEL_LIBRARY_TRACE, DTM_IMPL_SITE("CDTMBaseImpl::GetDTMForSystemTag"), _bstr_t());
    com::ComPtr<IUnknown> child;
    try {
        VerifyOutgoingCondition(FrameCallback::Topology);
        if (const auto topology = QueryContainer<IFdtTopology>()) {
            // A success without an object is treated like a failure. The pointer is cleared in
            // both cases, so nothing a failing call may have stored reaches the caller uncounted.
            if (FAILED(topology->GetDtmForSystemTag(childSystemTag, child.put())) || !child) {
                child = nullptr;
                Trace(LOG_LEVEL_WARNING, DTM_IMPL_SITE("CDTMBaseImpl::GetDTMForSystemTag"),
                      DTMBaseTexts::SystemTagNotFound);
            } else {
                ++frameReferenceCount;
            }
        }
    } catch (...) {
        // Exceptions end here and the caller sees only an empty pointer, the same as for a frame
        // without IFdtTopology.
        child = nullptr;
    }
    return child;
}

// Counterpart of GetDTMForSystemTag. The count goes down only when the frame confirms with
// VARIANT_TRUE: after two successful gets, one confirmed and one refused release, one reference is
// still counted.
bool CDTMBaseImpl::ReleaseDTMForSystemTag(const _bstr_t& childSystemTag)
{
    Trace(LOG_LEVEL_LIBRARY_TRACE, DTM_IMPL_SITE("CDTMBaseImpl::ReleaseDTMForSystemTag"), _bstr_t());
    bool released = false;
    try {
        VerifyOutgoingCondition(FrameCallback::Topology);
        if (const auto topology = QueryContainer<IFdtTopology>()) {
            VARIANT_BOOL answer = VARIANT_FALSE;
            if (SUCCEEDED(topology->ReleaseDtmForSystemTag(childSystemTag, &answer)) && answer == VARIANT_TRUE) {
                --frameReferenceCount;
                released = true;
            }
        }
    } catch (...) {
    }
    if (!released)
        Trace(LOG_LEVEL_WARNING, DTM_IMPL_SITE("CDTMBaseImpl::ReleaseDTMForSystemTag"), DTMBaseTexts::ReleaseDtmFailed);
    return released;
}

// Borrows the child DTM from the frame, reads its parameter document, extracts the required
// protocols from it and looks for protocolId among their bus categories. If any step fails the
// answer is false, so false can also mean that the question could not be settled.
bool CDTMBaseImpl::IsProtocolRequired(const _bstr_t& childSystemTag, const _bstr_t& protocolId)
{
    bool required = false;
    // Declared outside the guarded block so that the child can still be given back when reading or
    // parsing its document throws.
    com::ComPtr<IUnknown> child;
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        child = GetDTMForSystemTag(childSystemTag);
        const auto parameters = child.as<IDtmParameter>();
        if (!parameters)
            return;
        BSTR answer = nullptr;
        const HRESULT hr = parameters->GetParameters(_bstr_t(DTMBaseTexts::ParameterPath), &answer);
        // Takes ownership of the BSTR without copying, before the HRESULT is looked at, so the
        // text is freed on the early return too. The other calls here that return a BSTR follow
        // the same order.
        const _bstr_t document(answer, false);
        if (FAILED(hr))
            return;
        // A temporary device type built from the child's document; the deviceType member, which
        // describes this DTM, stays untouched.
        CDeviceType childType(document, this);
        const _bstr_t protocols = childType.ExtractRequiredProtocols();
        std::vector<_bstr_t> categories;
        AppendValues(protocols, DTMBaseTexts::BusCategoryQuery, true, GetFdtCommonNamespaceManager(), categories);
        Trace(LOG_LEVEL_LIBRARY_TRACE, DTM_IMPL_SITE("CDTMBaseImpl::IsProtocolRequired"),
              DTMBaseTexts::RequiredProtocols, protocols);
        for (const _bstr_t& category : categories) {
            if (CStringUtilities::IsEqual(category, protocolId, true)) {
                required = true;
                break;
            }
        }
    });
    // The child is non-empty exactly when GetDTMForSystemTag counted it, so this release keeps the
    // count balanced.
    if (child)
        ReleaseDTMForSystemTag(childSystemTag);
    return required;
}

// Never reports failure to the caller: without topology, or after a failed call, systemTags is
// simply left as it was. GetChildren is the variant that throws. Found tags are added behind
// existing entries, and duplicates are kept.
void CDTMBaseImpl::GetLinkedDTMs(const _bstr_t& first, const _bstr_t& second, std::vector<_bstr_t>& systemTags)
{
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        const auto topology = QueryContainer<IFdtTopology>();
        VerifyOutgoingCondition(FrameCallback::Topology);
        if (!topology) {
            Trace(LOG_LEVEL_WARNING, DTM_IMPL_SITE("CDTMBaseImpl::GetLinkedDTMs"), DTMBaseTexts::NoTopology);
            return;
        }
        BSTR answer = nullptr;
        const HRESULT hr = topology->GetChildNodes(first, second, &answer);
        const _bstr_t nodes(answer, false);
        if (FAILED(hr)) {
            Trace(LOG_LEVEL_WARNING, DTM_IMPL_SITE("CDTMBaseImpl::GetLinkedDTMs"), DTMBaseTexts::GetChildNodesFailed,
                  HResultText(hr));
            return;
        }
        // Only a complete answer reaches the list.
        std::vector<_bstr_t> found;
        // Validation is switched on here, whereas GetChildren runs the same selection on the
        // frame's answer with it off.
        AppendValues(nodes, DTMBaseTexts::SystemTagQuery, true, GetNullNamespaceManager(), found);
        systemTags.insert(systemTags.end(), found.begin(), found.end());
    });
}

_bstr_t CDTMBaseImpl::UserDialog(const _bstr_t& userMessage)
{
    _bstr_t answer;
    // Kept apart from the text because a user's reply may be empty. An empty reply from a
    // successful call is a valid answer; only a missing one leads to the warning below.
    bool answered = false;
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        VerifyOutgoingCondition(FrameCallback::Dialog);
        const auto dialog = QueryContainer<IFdtDialog>();
        if (!dialog)
            return;
        BSTR text = nullptr;
        const HRESULT hr = dialog->UserDialog(systemTag, userMessage, &text);
        const _bstr_t reply(text, false);
        if (SUCCEEDED(hr)) {
            answer = reply;
            answered = true;
        }
    });
    if (!answered)
        Trace(LOG_LEVEL_WARNING, DTM_IMPL_SITE("CDTMBaseImpl::UserDialog"), DTMBaseTexts::UserDialogFailed);
    return answer;
}

// Turns a missing interface into an exception, so callers can use the result without a null check.
// They run inside GuardRethrowing, which lets the error reach their own caller.
com::ComPtr<IFdtTopology> CDTMBaseImpl::RequireTopology()
{
    VerifyOutgoingCondition(FrameCallback::Topology);
    auto topology = QueryContainer<IFdtTopology>();
    if (!topology)
        throw CBaseException(FormatLocation(DTM_IMPL_SITE("CDTMBaseImpl::RequireTopology")),
                             FrameworkError::InterfaceNotSupported, DTMBaseTexts::TopologyInterface);
    return topology;
}

_bstr_t CDTMBaseImpl::ChannelPath(const _bstr_t& channelName)
{
    // An unknown name throws here, so channel is used without a check.
    const auto channel = FindChannelByName(channelName);
    BSTR path = nullptr;
    const HRESULT hr = channel->GetChannelPath(&path);
    const _bstr_t channelPath(path, false);
    if (FAILED(hr))
        throw _com_error(hr);
    return channelPath;
}

void CDTMBaseImpl::GetChildren(const _bstr_t& channelName, std::vector<_bstr_t>& systemTags)
{
    GuardRethrowing(DTM_IMPL_SITE("CDTMBaseImpl::GetChildren"), [&] {
        // Topology is required before the channel is looked up, so when both are missing the
        // caller gets the error for the interface, not the one for the name.
        const auto topology = RequireTopology();
        const _bstr_t path = ChannelPath(channelName);
        BSTR answer = nullptr;
        const HRESULT hr = topology->GetChildNodes(systemTag, path, &answer);
        const _bstr_t nodes(answer, false);
        if (FAILED(hr))
            throw CBaseException(FormatLocation(DTM_IMPL_SITE("CDTMBaseImpl::GetChildren")),
                                 FrameworkError::FrameApplicationCallFailed,
                                 _bstr_t(DTMBaseTexts::GetChildrenFailed) + HResultText(hr));
        std::vector<_bstr_t> found;
        AppendValues(nodes, DTMBaseTexts::SystemTagQuery, false, GetNullNamespaceManager(), found);
        systemTags.insert(systemTags.end(), found.begin(), found.end());
    });
}

void CDTMBaseImpl::DeleteChild(const _bstr_t& channelName, const _bstr_t& childSystemTag)
{
    GuardRethrowing(DTM_IMPL_SITE("CDTMBaseImpl::DeleteChild"), [&] {
        const auto topology = RequireTopology();
        const _bstr_t path = ChannelPath(channelName);
        // Starts as VARIANT_FALSE so that a frame which returns success without writing an answer
        // is treated as having refused.
        VARIANT_BOOL deleted = VARIANT_FALSE;
        const HRESULT hr = topology->DeleteChild(childSystemTag, path, &deleted);
        // Any answer but VARIANT_FALSE counts as deleted.
        if (FAILED(hr) || deleted == VARIANT_FALSE)
            throw CBaseException(FormatLocation(DTM_IMPL_SITE("CDTMBaseImpl::DeleteChild")),
                                 FrameworkError::FrameApplicationCallFailed,
                                 _bstr_t(DTMBaseTexts::DeleteChildFailed) + HResultText(hr));
    });
}

_bstr_t CDTMBaseImpl::CreateChild(const _bstr_t& channelName, const _bstr_t& description)
{
    return GuardRethrowing(DTM_IMPL_SITE("CDTMBaseImpl::CreateChild"), [&] {
        const auto topology = RequireTopology();
        const _bstr_t path = ChannelPath(channelName);
        BSTR answer = nullptr;
        const HRESULT hr = topology->CreateChild(description, path, &answer);
        const _bstr_t childSystemTag(answer, false);
        // A success without a tag is an error as well, since the caller would have no means of
        // addressing the new child.
        if (FAILED(hr) || !childSystemTag)
            throw CBaseException(FormatLocation(DTM_IMPL_SITE("CDTMBaseImpl::CreateChild")),
                                 FrameworkError::FrameApplicationCallFailed,
                                 _bstr_t(DTMBaseTexts::CreateChildFailed) + HResultText(hr));
        return childSystemTag;
    });
}
