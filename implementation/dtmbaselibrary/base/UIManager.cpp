/*
 * Keeps the registry of the DTM's open user controls, delivers texts to them and has the frame
 * open and close them. A registered control is held as a cookie of the global interface table;
 * notifications carry that cookie through a worker queue, whose thread fetches the interface and
 * calls IUpdateUI. One lock guards the registry and the closing flag, and it is released before
 * the frame or the notification sink is called. Close requests run on threads of their own and
 * share a counter that shutdown waits on. Initialize has to come before any notification, because
 * it starts the queue.
 */
#include "implementation/dtmbaselibrary/base/UIManager.h"

#include "implementation/dtmbaselibrary/AutoLock.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Event.h"
#include "implementation/dtmbaselibrary/GIT.h"
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/InvokeDecoupler.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/MessagePump.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/base/IContainerServices.h"
#include "implementation/dtmbaselibrary/base/IFunction.h"
#include "implementation/dtmbaselibrary/base/UIManagerTexts.h"
#include "platform/com/ComError.h"
#include "platform/com/VariantT.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/fdt/IUpdateUI.h"
#include "platform/win32/Clock.h"

#include <chrono>
#include <mutex>
#include <string>

#define UI_SITE(method) DTM_CALL_SITE_IN(method, ::UIManagerTexts::SourceFile)

// The close requests whose threads have not finished yet; the last one to finish sets `idle`.
struct _CloseRequestsInFlight {
    // Covers the count and the event together, so the two can't disagree: with two requests, 0 to
    // 1 resets idle, 1 to 2 and 2 to 1 leave it alone, and 1 to 0 sets it.
    std::mutex lock;
    int running = 0;
    Threading::CEvent idle{true, true};
};

namespace {

// The frame is asked to close one control, from a thread of its own. It counts as in flight from
// its making until its thread has deleted it, so the manager (and the container services it calls)
// outlives it.
class _CloseActiveXRequestFunctionObject : public IDecoupledFunctionObject {
public:
    _CloseActiveXRequestFunctionObject(const _bstr_t& invokeId, IContainerServices* container,
                                       std::shared_ptr<_CloseRequestsInFlight> inFlight)
        : invokeId(invokeId), container(container), inFlight(std::move(inFlight))
    {
        std::lock_guard guard(this->inFlight->lock);
        if (this->inFlight->running++ == 0)
            this->inFlight->idle.Reset();
    }
    ~_CloseActiveXRequestFunctionObject() override
    {
        // The guard unlocks at the end of this body, before the shared_ptr member lets go, so the
        // mutex still exists even when this request is its last owner.
        std::lock_guard guard(inFlight->lock);
        if (--inFlight->running == 0)
            inFlight->idle.Set();
    }
    void Run() override
    {
        if (container != nullptr)
            container->CloseActiveXRequest(invokeId, false);
    }

private:
    _bstr_t invokeId;
    IContainerServices* container;
    std::shared_ptr<_CloseRequestsInFlight> inFlight;
};

// Serves the calling thread's messages until the condition holds or about 100 ms have passed.
template <class Condition>
void WaitAbout100ms(Condition&& done)
{
    win32::Clock& clock = win32::Clock::system();
    const unsigned int start = clock.tickCount();
    while (!done()) {
        Threading::PumpMessagesWithoutInput();
        clock.sleepFor(std::chrono::milliseconds(10));
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32.
        if (clock.tickCount() - start > UIManagerTexts::WaitMilliseconds)
            return;
    }
}

} // namespace

void _Notification::Run()
{
    // Only the cookie travels with the notification; the interface is fetched here, on the
    // delivering thread, so that the call suits this thread's apartment.
    const auto control = GetGIT().GetInterface<IDtmActiveXControl>(cookie);
    if (!control)
        return;
    com::ComPtr<IUpdateUI> update;
    const HRESULT hr = control.as(update);
    // A control without IUpdateUI is simply not notified. Any other failure is thrown and reaches
    // the guard in ExecuteItem.
    if (hr == E_NOINTERFACE || (SUCCEEDED(hr) && !update))
        return;
    if (FAILED(hr))
        throw _com_error(hr);
    // A byte-exact copy of the text; a text holding no string stays a null BSTR.
    VARIANT data;
    VariantInit(&data);
    data.vt = VT_BSTR;
    data.bstrVal = text.copy();
    update->UpdateUI(id, data);
    VariantClear(&data);
}

CUIManager::CUIManager()
    : queue(true, Threading::CWorkerQueue<CUIManager, _Notification>::SingleThreaded),
      closeRequests(std::make_shared<_CloseRequestsInFlight>())
{
}

CUIManager::~CUIManager()
{
    {
        // Set under the lock that the notify methods hold while they queue, so nothing new can
        // enter the queue after it is emptied below.
        CAutoLock guard(lock);
        closing = true;
    }
    RemoveNotifications(0);
    StopQueue();
    WaitForCloseRequests();
    for (const auto& record : registry)
        if (record->cookie != 0)
            GetGIT().RevokeInterface(record->cookie);
    registry.clear();
}

void CUIManager::Initialize(IContainerServices* containerServices, IDTMNotification* sink)
{
    container = containerServices;
    notification = sink;
    // Until this runs the queue has no thread, so notifications are refused and dropped.
    queue.Start(this, &CUIManager::ExecuteItem);
}

void CUIManager::RegisterUserControl(const _bstr_t& key, const _bstr_t& invokeId, IDtmActiveXControl* control)
{
    auto record = std::make_unique<_RegisteredUserControl>();
    // The interface goes into the table before the record is published and outside the lock; if
    // this throws, the registry is unchanged. A null control is still registered, but gets no
    // cookie from the table.
    GuardRethrowing(UI_SITE("_RegisteredUserControl::Initialize"), [&] {
        record->key = key;
        record->invokeId = invokeId;
        if (control != nullptr)
            record->cookie = GetGIT().RegisterInterface(control, com::uuidOf<IDtmActiveXControl>());
    });
    {
        CAutoLock guard(lock);
        registry.push_back(std::move(record));
    }
    if (notification != nullptr)
        notification->SignalFunctionChanged();
}

void CUIManager::MarkDataSetLock(const _bstr_t& invokeId)
{
    CAutoLock guard(lock);
    // Searched from the newest record, so when two share an invoke id the later one is marked.
    for (auto record = registry.rbegin(); record != registry.rend(); ++record) {
        if (CStringUtilities::IsEqual((*record)->invokeId, invokeId, true)) {
            (*record)->holdsDataSetLock = true;
            return;
        }
    }
}

// The result tells whether the removed control was marked as holding a data-set lock, not whether
// it was found: an unknown id and an unmarked control both give false.
bool CUIManager::UnregisterUserControl(const _bstr_t& invokeId)
{
    std::unique_ptr<_RegisteredUserControl> record;
    {
        CAutoLock guard(lock);
        for (auto found = registry.begin(); found != registry.end(); ++found) {
            if (CStringUtilities::IsEqual((*found)->invokeId, invokeId, true)) {
                // Ownership leaves the registry under the lock, so a second call can't take the
                // same record, and the teardown below runs without holding the lock.
                record = std::move(*found);
                registry.erase(found);
                break;
            }
        }
    }
    if (!record)
        return false;
    const bool heldLock = record->holdsDataSetLock;
    RemoveNotifications(record->cookie);
    DestroyControl(std::move(record));
    bool closed;
    {
        // While the manager is closing, the change is no longer signalled; the flag is copied so
        // that the sink is called outside the lock.
        CAutoLock guard(lock);
        closed = closing;
    }
    if (notification != nullptr && !closed)
        notification->SignalFunctionChanged();
    return heldLock;
}

// A cookie of 0 matches every queued item. UnregisterUserControl calls this after erasing its
// record, so removing the last control empties the whole queue.
void CUIManager::RemoveNotifications(DWORD cookie)
{
    bool none;
    {
        CAutoLock guard(lock);
        none = registry.empty();
    }
    // With no control left every queued notification goes.
    const DWORD matched = none ? 0 : cookie;
    queue.RemoveIf([matched](_Notification* item) { return matched == 0 || item->cookie == matched; });
}

void CUIManager::DestroyControl(std::unique_ptr<_RegisteredUserControl> record)
{
    // The thread stops between two deliveries, so none is under way when the cookie goes.
    queue.Suspend(true);
    // Copied because the record is gone by the time the closing is signalled.
    const _bstr_t invokeId = record->invokeId;
    GuardLogging(_bstr_t(), UI_SITE("CUIManager::DestroyControl"), [&] {
        // The exchange clears the cookie before the revoke runs, so a failing revoke isn't tried
        // again with the same cookie.
        if (record->cookie != 0)
            GetGIT().RevokeInterface(std::exchange(record->cookie, 0));
        record.reset();
    });
    queue.Resume();
    if (notification != nullptr)
        notification->SignalApplicationClosed(invokeId);
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, _bstr_t(), FormatLocation(UI_SITE("CUIManager::DestroyControl")),
                    _bstr_t(UIManagerTexts::ActiveXReleased), _bstr_t());
}

// True means only that the request was handed to a thread, not that the control has closed. When
// the hand-over fails, the unique_ptr deletes the request, and its destructor takes it out of the
// in-flight count.
bool CUIManager::CloseRequest(const _bstr_t& invokeId)
{
    if (container == nullptr)
        return false;
    auto call = std::make_unique<_CloseActiveXRequestFunctionObject>(invokeId, container, closeRequests);
    if (!CInvokeDecoupler().Invoke(call.get()))
        return false;
    call.release(); // the decoupler's thread deletes it
    return true;
}

// The returned pointer belongs to the registry and is good only while the record stays there, so a
// caller that reads through it must hold the lock across the call, as NotifyUserControl does.
CUIManager::_RegisteredUserControl* CUIManager::FindUserControl(const _bstr_t& key, long functionId)
{
    CAutoLock guard(lock);
    // For key "A" and function 5 this is "A.5" plus the suffix. A record whose own key ends with
    // the suffix must equal that full text; one without it matches on "A" alone, whatever the
    // function id.
    const _bstr_t functionKey =
        key + "." + _bstr_t(std::to_string(functionId).c_str()) + UIManagerTexts::FunctionIdSuffix;
    for (const auto& record : registry) {
        bool matches = false;
        GuardLogging(_bstr_t(), UI_SITE("CUIManager::FindUserControl"), [&] {
            matches = CStringUtilities::EndsWith(record->key, _bstr_t(UIManagerTexts::FunctionIdSuffix))
                          ? record->key == functionKey
                          : record->key == key;
        });
        if (matches)
            return record.get();
    }
    return nullptr;
}

bool CUIManager::IsUserControlRegistered(const _bstr_t& key, long functionId)
{
    return FindUserControl(key, functionId) != nullptr;
}

void CUIManager::NotifyUserControl(const _bstr_t& key, long id, const _bstr_t& text)
{
    // Held until the item is queued, so the record can't vanish between lookup and use.
    // FindUserControl takes the same lock again, which therefore has to be re-entrant.
    CAutoLock guard(lock);
    if (closing)
        return;
    // With -1 as the function id, in practice just records with a plain key are found.
    if (const _RegisteredUserControl* record = FindUserControl(key, -1))
        QueueNotification(record->cookie, id, text);
}

void CUIManager::NotifyAllUserControls(long id, const _bstr_t& text)
{
    CAutoLock guard(lock);
    if (closing)
        return;
    for (const auto& record : registry)
        QueueNotification(record->cookie, id, text);
}

void CUIManager::QueueNotification(DWORD cookie, long id, const _bstr_t& text)
{
    // The queue becomes the owner only when it accepts the item, hence the release after a
    // successful Enqueue.
    auto item = std::make_unique<_Notification>(cookie, id, text);
    // A queue without a running thread refuses it; it is then dropped here.
    if (queue.Enqueue(item.get()))
        item.release();
}

void CUIManager::ExecuteItem(_Notification* item)
{
    // Guarded for each item, so that one control's failure is handled here rather than in the
    // queue's loop.
    GuardLogging(_bstr_t(), UI_SITE("CUIManager::ExecuteItem"), [&] { item->Run(); });
}

bool CUIManager::OpenUserControl(IFunction* function)
{
    // Assigned only by the last step, so a null function or a missing container gives false;
    // otherwise it is the frame's answer to the filled-in function call.
    bool opened = false;
    GuardLogging(_bstr_t(), UI_SITE("CUIManager::OpenUserControl"), [&] {
        if (function == nullptr)
            return;
        const long functionId = function->GetId();
        const msxml::XmlDocument call =
            GetXMLLoader().LoadFromString(_bstr_t(UIManagerTexts::FunctionCallTemplate), false, GetNullNamespaceManager());
        CXMLUtilities::SetNodeValueByXPath(call.documentElement(), _bstr_t(UIManagerTexts::FunctionIdQuery),
                                           _bstr_t(std::to_string(functionId).c_str()));
        if (container != nullptr)
            opened = container->OpenActiveXRequest(_bstr_t(std::u16string_view(call.xml16())));
    });
    return opened;
}

bool CUIManager::HasUserControls()
{
    CAutoLock guard(lock);
    return !registry.empty();
}

// Asks the frame to close every control, then waits briefly. It can return with controls still
// registered; their cookies are revoked in the destructor at the latest.
void CUIManager::CloseAll()
{
    if (!HasUserControls()) {
        GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, _bstr_t(), FormatLocation(UI_SITE("CUIManager::CloseAll")),
                        _bstr_t(UIManagerTexts::NoControlLeft), _bstr_t());
        return;
    }
    // The ids are copied so that the frame is called without the lock and a control that
    // unregisters meanwhile doesn't disturb the loop.
    std::vector<_bstr_t> invokeIds;
    {
        CAutoLock guard(lock);
        for (const auto& record : registry)
            invokeIds.push_back(record->invokeId);
    }
    for (const _bstr_t& invokeId : invokeIds)
        if (container != nullptr)
            container->CloseActiveXRequest(invokeId, false);
    // The controls live on this thread: they leave while it serves its messages.
    WaitAbout100ms([&] { return !HasUserControls(); });
}

void CUIManager::Shutdown()
{
    {
        CAutoLock guard(lock);
        if (closing)
            return;
        // Makes a second Shutdown return at once and turns away later notifications.
        closing = true;
    }
    RemoveNotifications(0);
    // Comes before StopQueue because a control leaving during the wait goes through
    // DestroyControl, which suspends and resumes the queue.
    CloseAll();
    StopQueue();
    WaitForCloseRequests();
}

void CUIManager::WaitForCloseRequests()
{
    // With no request in flight the message pump isn't entered at all.
    if (!closeRequests->idle.IsSignaled())
        Threading::WaitWithMessagePump(closeRequests->idle.GetHandle(), UIManagerTexts::CloseRequestWaitMilliseconds);
}

void CUIManager::StopQueue()
{
    // A delivery under way may be a call into this very thread: serve messages while waiting.
    queue.Stop(true);
}
