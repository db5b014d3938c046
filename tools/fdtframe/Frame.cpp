/*
 * Simulates a frame application driven by a script. An incoming call is recorded by note(), which
 * also looks up a scripted failure; answerFlag() and answerText() build on it to fill an out
 * parameter from the script. The topology calls additionally read or change children_, and the
 * static helpers create DTMs and controls through COM. mutex_ guards the script and the topology
 * and is not recursive, so note(), script(), addChild() and the answer helpers must be called
 * without it, and script hooks run on copies outside it.
 */
#include "tools/fdtframe/Frame.h"

#include "platform/com/ClassRegistry.h"
#include "tools/fdtframe/FrameTexts.h"

#include <algorithm>

namespace fdtframe {

namespace {

// One interface that the script can withhold; name is the key looked up in script_.refused.
struct Offered {
    IID iid;
    const char* name;
    bool fdt121Only;
};

// IFdtContainer has no row, so Query never refuses it, whatever the script lists.
const Offered offered[] = {
    {com::uuidOf<IDtmEvents>(), "IDtmEvents", false},
    {com::uuidOf<IDtmEvents2>(), "IDtmEvents2", true},
    {com::uuidOf<IDtmScanEvents>(), "IDtmScanEvents", true},
    {com::uuidOf<IDtmAuditTrailEvents>(), "IDtmAuditTrailEvents", false},
    {com::uuidOf<IFdtTopology>(), "IFdtTopology", false},
    {com::uuidOf<IFdtActiveX>(), "IFdtActiveX", false},
    {com::uuidOf<IFdtDialog>(), "IFdtDialog", false},
    {com::uuidOf<IFdtFrameExtension>(), "IFdtFrameExtension", false},
};

// The caller owns the result and frees it with SysFreeString or passes it on as an out parameter.
// The explicit length keeps embedded zero characters.
BSTR allocate(const std::u16string& value)
{
    return SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
}

// A null BSTR counts as an empty string, as is the COM convention, so tags and paths can be
// compared without a null check.
std::u16string utf16(BSTR value)
{
    return value == nullptr ? std::u16string() : std::u16string(value, SysStringLen(value));
}

// The frame's FDT 1.2.1 scan events; it keeps the frame alive while it is held.
class ScanEvents : public IDtmScanEvents {
public:
    using Interfaces = com::InterfaceMap<IDtmScanEvents, com::As<IDispatch, IDtmScanEvents>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    explicit ScanEvents(Frame* frame) : frame_(frame) {}
    HRESULT OnScanResponse(BSTR invokeId, BSTR response) override { return frame_->onScanEvent(invokeId, response); }

protected:
    ~ScanEvents() = default;

private:
    Frame* frame_;
    // Initialised from frame_, so it must stay declared after it.
    com::ComPtr<IFdtContainer> keepAlive_{static_cast<IFdtContainer*>(frame_)};
};

} // namespace

// A row refuses if its name is scripted as refused or if it needs FDT 1.2.1 and the script says
// Fdt12. For example, an Fdt12 frame refuses IDtmEvents2 even with an empty refused set, but still
// offers IDtmEvents. S_FALSE means that no decision was made here.
HRESULT Frame::Query(REFIID iid, void** object)
{
    bool refused = false;
    {
        std::lock_guard lock(mutex_);
        for (const Offered& entry : offered) {
            if (entry.iid == iid)
                refused = script_.refused.count(entry.name) != 0 ||
                          (entry.fdt121Only && script_.version == FdtVersion::Fdt12);
        }
    }
    if (refused)
        return E_NOINTERFACE;
    // Frame itself does not implement IDtmScanEvents, so each accepted query makes a new
    // ScanEvents, and detach() passes its reference to the caller.
    if (iid == com::uuidOf<IDtmScanEvents>()) {
        *object = com::makeObject<ScanEvents>(this).detach();
        return S_OK;
    }
    return S_FALSE;
}

// The raw frame pointer holds no reference; it is valid only while container or another reference
// keeps the object.
Frame::Made Frame::create(FrameScript script)
{
    Made made{com::makeObject<Frame>(std::move(script)), nullptr};
    made.frame = static_cast<Frame*>(made.container.get());
    return made;
}

// Returns a copy, so callers can run its hooks or call into a DTM without holding mutex_.
FrameScript Frame::script() const
{
    std::lock_guard lock(mutex_);
    return script_;
}

// Replaces the whole script at once. A call that has already taken its copy finishes with the old
// one.
void Frame::setScript(FrameScript script)
{
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

namespace {

// Clears the out pointer before the lookup, so an unknown ProgID leaves null behind. Only
// in-process servers are accepted.
template <class I>
HRESULT createByProgId(const std::u16string& progId, I** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    CLSID clsid{};
    const HRESULT hr = CLSIDFromProgID(progId.c_str(), &clsid);
    if (FAILED(hr))
        return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, com::uuidOf<I>(), reinterpret_cast<void**>(object));
}

} // namespace

HRESULT Frame::createDtm(const std::u16string& progId, IDtm** dtm)
{
    return createByProgId(progId, dtm);
}

// Both out parameters are cleared before anything can fail. The control is handed over only if
// Init succeeds; otherwise the local ComPtr releases it. Init may succeed and still answer
// VARIANT_FALSE, and the caller then gets the control as well, so it must check both the HRESULT
// and the flag.
HRESULT Frame::openControl(const std::u16string& progId, const std::u16string& invokeId,
                           const std::u16string& functionCall, IUnknown* dtm, IDtmActiveXControl** control,
                           VARIANT_BOOL* initialised)
{
    if (initialised == nullptr || control == nullptr)
        return E_POINTER;
    *initialised = VARIANT_FALSE;
    *control = nullptr;
    com::ComPtr<IDtmActiveXControl> created;
    HRESULT hr = createByProgId(progId, created.put());
    if (FAILED(hr))
        return hr;
    BSTR id = allocate(invokeId), call = allocate(functionCall);
    hr = created->Init(id, call, dtm, initialised);
    // Input strings remain the caller's under COM rules, so they are freed here whether or not
    // Init succeeded.
    SysFreeString(id);
    SysFreeString(call);
    if (SUCCEEDED(hr))
        *control = created.detach();
    return hr;
}

HRESULT Frame::environment(IDtm* dtm, const std::u16string& systemTag, VARIANT_BOOL* result)
{
    if (dtm == nullptr)
        return E_POINTER;
    BSTR tag = allocate(systemTag);
    const HRESULT hr = dtm->Environment(tag, this, result);
    SysFreeString(tag);
    return hr;
}

HRESULT Frame::privateDialogEnabled(IDtm* dtm, VARIANT_BOOL* result)
{
    if (dtm == nullptr)
        return E_POINTER;
    // script() has released mutex_ before the DTM is called, so the DTM may call back into this
    // frame from within PrivateDialogEnabled.
    return dtm->PrivateDialogEnabled(script().privateDialogs, result);
}

// Does not check for duplicates: adding a tag twice lists it twice, and findChild() then returns
// the first entry. dtm may be null for a child that is listed but cannot be handed out.
void Frame::addChild(const std::u16string& channelPath, const std::u16string& systemTag, IUnknown* dtm)
{
    std::lock_guard lock(mutex_);
    Child child;
    child.channelPath = channelPath;
    child.systemTag = systemTag;
    child.dtm = dtm;
    children_.push_back(std::move(child));
}

// The text stays in force for this path when children are added or deleted later. An empty
// document also counts as set and does not bring the generated one back.
void Frame::setChildNodes(const std::u16string& channelPath, std::u16string document)
{
    std::lock_guard lock(mutex_);
    childNodes_[channelPath] = std::move(document);
}

std::vector<std::u16string> Frame::children(const std::u16string& channelPath) const
{
    std::lock_guard lock(mutex_);
    std::vector<std::u16string> tags;
    for (const Child& child : children_)
        if (child.channelPath == channelPath)
            tags.push_back(child.systemTag);
    return tags;
}

// Sums the counts rather than counting children: one child handed out twice and another once give
// 3.
int Frame::childrenHandedOut() const
{
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const Child& child : children_)
        count += child.handedOut;
    return count;
}

// The caller must hold mutex_ and keep it while using the result, which points into children_ and
// is invalidated when a child is added or erased. The search goes by tag alone, whatever the
// channel path, and returns null if there is no match.
Frame::Child* Frame::findChild(BSTR systemTag)
{
    const std::u16string tag = utf16(systemTag);
    auto found = std::find_if(children_.begin(), children_.end(), [&](const Child& c) { return c.systemTag == tag; });
    return found == children_.end() ? nullptr : &*found;
}

// The call is logged before the failure is looked up, so calls that are scripted to fail appear in
// the log too. Both use the same full name, such as "IFdtContainer::SaveRequest", so a key in
// script_.failures must match it exactly.
HRESULT Frame::note(const std::string& method, std::vector<std::string> arguments)
{
    log_.record(method, std::move(arguments));
    std::lock_guard lock(mutex_);
    const auto failure = script_.failures.find(method);
    return failure == script_.failures.end() ? S_OK : failure->second;
}

// A null out pointer wins over a scripted failure, and on a failure *out is left untouched. The
// answer is read through a member pointer under a fresh lock, after note() has released its own,
// so it comes from the script in force at that moment.
HRESULT Frame::answerFlag(const std::string& method, std::vector<std::string> arguments,
                          VARIANT_BOOL FrameScript::*answer, VARIANT_BOOL* out)
{
    const HRESULT hr = note(method, std::move(arguments));
    if (out == nullptr)
        return E_POINTER;
    if (FAILED(hr))
        return hr;
    std::lock_guard lock(mutex_);
    *out = script_.*answer;
    return S_OK;
}

// Unlike answerFlag(), this clears *out before returning a scripted failure, so the caller never
// sees a stale pointer. On success the caller owns the new BSTR.
HRESULT Frame::answerText(const std::string& method, std::vector<std::string> arguments, const std::u16string& answer,
                          BSTR* out)
{
    const HRESULT hr = note(method, std::move(arguments));
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (FAILED(hr))
        return hr;
    *out = allocate(answer);
    return S_OK;
}

// IFdtContainer

HRESULT Frame::SaveRequest(BSTR systemTag, VARIANT_BOOL* accepted)
{
    return answerFlag("IFdtContainer::SaveRequest", {text(systemTag)}, &FrameScript::saveAnswer, accepted);
}

HRESULT Frame::GetXMLSchemaPath(BSTR* path)
{
    // The temporary script copy lives until the end of this full expression, so the reference to
    // its schemaPath stays valid throughout answerText().
    return answerText("IFdtContainer::GetXMLSchemaPath", {}, script().schemaPath, path);
}

HRESULT Frame::LockDataSet(BSTR systemTag, VARIANT_BOOL* locked)
{
    // Runs before the call is recorded and answered, so a hook that calls setScript() decides the
    // answer to this very lock request.
    if (const auto hook = script().onLockDataSet)
        hook();
    return answerFlag("IFdtContainer::LockDataSet", {text(systemTag)}, &FrameScript::lockAnswer, locked);
}

HRESULT Frame::UnlockDataSet(BSTR systemTag, VARIANT_BOOL* unlocked)
{
    return answerFlag("IFdtContainer::UnlockDataSet", {text(systemTag)}, &FrameScript::unlockAnswer, unlocked);
}

// IDtmEvents, IDtmEvents2, IDtmScanEvents

HRESULT Frame::OnParameterChanged(BSTR systemTag, BSTR parameterPath)
{
    return note("IDtmEvents::OnParameterChanged", {text(systemTag), text(parameterPath)});
}

HRESULT Frame::OnErrorMessage(BSTR systemTag, BSTR message)
{
    // The hook runs after the message has been logged, and is skipped if the script makes this
    // method fail.
    const HRESULT hr = note("IDtmEvents::OnErrorMessage", {text(systemTag), text(message)});
    if (const auto hook = script().onErrorMessage; hook && SUCCEEDED(hr))
        hook(utf16(message));
    return hr;
}

HRESULT Frame::OnProgress(BSTR systemTag, BSTR title, SHORT percent, VARIANT_BOOL show)
{
    // percent is logged as decimal text without a range check, so 50 becomes "50" and -1 becomes
    // "-1".
    return note("IDtmEvents::OnProgress", {text(systemTag), text(title), std::to_string(percent), flag(show)});
}

HRESULT Frame::OnUploadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return note("IDtmEvents::OnUploadFinished", {text(invokeId), flag(success)});
}

HRESULT Frame::OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return note("IDtmEvents::OnDownloadFinished", {text(invokeId), flag(success)});
}

HRESULT Frame::OnApplicationClosed(BSTR invokeId)
{
    return note("IDtmEvents::OnApplicationClosed", {text(invokeId)});
}

HRESULT Frame::OnFunctionChanged(BSTR systemTag)
{
    return note("IDtmEvents::OnFunctionChanged", {text(systemTag)});
}

HRESULT Frame::OnChannelFunctionChanged(BSTR systemTag, BSTR channelPath)
{
    return note("IDtmEvents::OnChannelFunctionChanged", {text(systemTag), text(channelPath)});
}

HRESULT Frame::OnPrint(BSTR systemTag, BSTR functionCall)
{
    return note("IDtmEvents::OnPrint", {text(systemTag), text(functionCall)});
}

HRESULT Frame::OnNavigation(BSTR systemTag, BSTR navigation)
{
    return note("IDtmEvents::OnNavigation", {text(systemTag), text(navigation)});
}

HRESULT Frame::OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online)
{
    return note("IDtmEvents::OnOnlineStateChanged", {text(systemTag), flag(online)});
}

HRESULT Frame::OnPreparedToRelease(BSTR systemTag)
{
    return note("IDtmEvents::OnPreparedToRelease", {text(systemTag)});
}

HRESULT Frame::OnPreparedToReleaseCommunication(BSTR systemTag)
{
    return note("IDtmEvents::OnPreparedToReleaseCommunication", {text(systemTag)});
}

HRESULT Frame::OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return note("IDtmEvents::OnInvokedFunctionFinished", {text(invokeId), flag(success)});
}

HRESULT Frame::OnScanResponse(BSTR invokeId, BSTR response)
{
    return note("IDtmEvents::OnScanResponse", {text(invokeId), text(response)});
}

HRESULT Frame::onScanEvent(BSTR invokeId, BSTR response)
{
    return note("IDtmScanEvents::OnScanResponse", {text(invokeId), text(response)});
}

HRESULT Frame::OnStateChanged(BSTR systemTag, BSTR transition)
{
    return note("IDtmEvents2::OnStateChanged", {text(systemTag), text(transition)});
}

// IDtmAuditTrailEvents

HRESULT Frame::OnStartTransaction(BSTR systemTag, VARIANT_BOOL* accepted)
{
    // Start and end have separate answers and nothing pairs them, so a script can accept the start
    // of a transaction and refuse its end.
    return answerFlag("IDtmAuditTrailEvents::OnStartTransaction", {text(systemTag)},
                      &FrameScript::startTransactionAnswer, accepted);
}

HRESULT Frame::OnAuditTrailEvent(BSTR systemTag, BSTR auditTrail)
{
    return note("IDtmAuditTrailEvents::OnAuditTrailEvent", {text(systemTag), text(auditTrail)});
}

HRESULT Frame::OnEndTransaction(BSTR systemTag, VARIANT_BOOL* accepted)
{
    return answerFlag("IDtmAuditTrailEvents::OnEndTransaction", {text(systemTag)}, &FrameScript::endTransactionAnswer,
                      accepted);
}

// IFdtTopology

HRESULT Frame::GetChildNodes(BSTR systemTag, BSTR channelPath, BSTR* childNodes)
{
    // The document is completed inside the lock and answered outside it, because answerText()
    // reaches note(), which takes mutex_ again. The parent's systemTag is only logged; the channel
    // path alone selects the children, and a text from setChildNodes() takes precedence over the
    // generated list.
    const std::u16string path = utf16(channelPath);
    std::u16string document;
    {
        std::lock_guard lock(mutex_);
        const auto own = childNodes_.find(path);
        if (own != childNodes_.end()) {
            document = own->second;
        } else {
            std::vector<std::u16string> tags;
            for (const Child& child : children_)
                if (child.channelPath == path)
                    tags.push_back(child.systemTag);
            document = childNodesDocument(tags);
        }
    }
    return answerText("IFdtTopology::GetChildNodes", {text(systemTag), text(channelPath)}, document, childNodes);
}

HRESULT Frame::CreateChild(BSTR description, BSTR channelPath, BSTR* childSystemTag)
{
    // The tag is copied once, so the tag returned and the tag added are the same even if the
    // script is replaced meanwhile. An empty tag succeeds without adding a child. The new child
    // has no DTM, so GetDtmForSystemTag answers E_INVALIDARG for it.
    const std::u16string tag = script().createdChildTag;
    const HRESULT hr = answerText("IFdtTopology::CreateChild", {text(description), text(channelPath)}, tag,
                                  childSystemTag);
    if (SUCCEEDED(hr) && !tag.empty())
        addChild(utf16(channelPath), tag, nullptr);
    return hr;
}

HRESULT Frame::DeleteChild(BSTR childSystemTag, BSTR channelPath, VARIANT_BOOL* deleted)
{
    const HRESULT hr = answerFlag("IFdtTopology::DeleteChild", {text(childSystemTag), text(channelPath)},
                                  &FrameScript::deleteChildAnswer, deleted);
    // A success code implies that deleted was not null, so it can be read here. Tag and path must
    // both match: deleting "A" under path "1" keeps an "A" under path "2". The scripted answer
    // does not depend on whether anything matched.
    if (SUCCEEDED(hr) && *deleted != VARIANT_FALSE) {
        std::lock_guard lock(mutex_);
        const std::u16string tag = utf16(childSystemTag), path = utf16(channelPath);
        std::erase_if(children_, [&](const Child& c) { return c.systemTag == tag && c.channelPath == path; });
    }
    return hr;
}

HRESULT Frame::GetDtmForSystemTag(BSTR systemTag, IUnknown** dtm)
{
    HRESULT hr = note("IFdtTopology::GetDtmForSystemTag", {text(systemTag)});
    if (dtm == nullptr)
        return E_POINTER;
    *dtm = nullptr;
    if (FAILED(hr))
        return hr;
    std::lock_guard lock(mutex_);
    Child* child = findChild(systemTag);
    // An unknown tag and a child without a DTM get the same answer, and neither is counted.
    if (child == nullptr || !child->dtm)
        return E_INVALIDARG;
    ++child->handedOut;
    return child->dtm.copyTo(dtm);
}

HRESULT Frame::ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* released)
{
    const HRESULT hr = answerFlag("IFdtTopology::ReleaseDtmForSystemTag", {text(systemTag)},
                                  &FrameScript::releaseDtmAnswer, released);
    // Only an exact VARIANT_TRUE gives the child back, and the count stops at zero: after two
    // hand-outs, three releases take it through 1, 0 and 0. Releasing an unknown tag still returns
    // the scripted answer.
    if (SUCCEEDED(hr) && *released == VARIANT_TRUE) {
        std::lock_guard lock(mutex_);
        Child* child = findChild(systemTag);
        if (child != nullptr && child->handedOut > 0)
            --child->handedOut;
    }
    return hr;
}

// IFdtActiveX, IFdtDialog, the extension

HRESULT Frame::OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* accepted)
{
    return answerFlag("IFdtActiveX::OpenActiveXControlRequest", {text(systemTag), text(functionCall)},
                      &FrameScript::openControlAnswer, accepted);
}

HRESULT Frame::CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* accepted)
{
    return answerFlag("IFdtActiveX::CloseActiveXControlRequest", {text(invokeId)}, &FrameScript::closeControlAnswer,
                      accepted);
}

HRESULT Frame::UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer)
{
    // One copy supplies both the answer and the hook, so they belong to the same script. The hook
    // runs before this call returns but after the answer has been allocated, so it can delay the
    // reply or act meanwhile, but a setScript() in it affects only later calls.
    const FrameScript current = script();
    const HRESULT hr =
        answerText("IFdtDialog::UserDialog", {text(systemTag), text(userMessage)}, current.dialogAnswer, answer);
    if (current.onUserDialog && SUCCEEDED(hr))
        current.onUserDialog(utf16(userMessage));
    return hr;
}

// Each extension event is logged under its own name, so a script can make one of them fail while
// the others succeed.
HRESULT Frame::OnExtensionEvent1(BSTR first, BSTR second)
{
    return note("IFdtFrameExtension::OnExtensionEvent1", {text(first), text(second)});
}

HRESULT Frame::OnExtensionEvent2(BSTR first, BSTR second)
{
    return note("IFdtFrameExtension::OnExtensionEvent2", {text(first), text(second)});
}

HRESULT Frame::OnExtensionEvent3(BSTR first, BSTR second)
{
    return note("IFdtFrameExtension::OnExtensionEvent3", {text(first), text(second)});
}

HRESULT Frame::OnExtensionEvent4(BSTR first, BSTR second)
{
    return note("IFdtFrameExtension::OnExtensionEvent4", {text(first), text(second)});
}

} // namespace fdtframe
