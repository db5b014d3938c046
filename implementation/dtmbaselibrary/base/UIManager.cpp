#include "implementation/dtmbaselibrary/base/UIManager.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/GIT.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "platform/com/VariantT.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/fdt/IUpdateUI.h"

CUIManager::CUIManager() : queue(true, Threading::CWorkerQueue<CUIManager, Notification>::SingleThreaded) {}

CUIManager::~CUIManager()
{
    Shutdown();
}

void CUIManager::Initialize(IContainerServices*, IDTMNotification*)
{
    queue.Start(this, &CUIManager::Deliver);
}

void CUIManager::RegisterUserControl(const _bstr_t& key, const _bstr_t& invokeId, IDtmActiveXControl* control)
{
    Record record{key, invokeId, 0};
    if (control != nullptr)
        record.cookie = GetGIT().RegisterInterface(control, com::uuidOf<IDtmActiveXControl>());
    std::lock_guard guard(lock);
    controls.push_back(record);
}

void CUIManager::UnregisterUserControl(const _bstr_t& invokeId)
{
    DWORD cookie = 0;
    {
        std::lock_guard guard(lock);
        for (auto record = controls.begin(); record != controls.end(); ++record) {
            if (CStringUtilities::IsEqual(record->invokeId, invokeId, true)) {
                cookie = record->cookie;
                controls.erase(record);
                break;
            }
        }
    }
    GetGIT().RevokeInterface(cookie);
}

void CUIManager::NotifyUserControl(const _bstr_t& key, long id, const _bstr_t& text)
{
    std::lock_guard guard(lock);
    for (const Record& record : controls) {
        if (record.key == key) {
            QueueNotification(record.cookie, id, text);
            return;
        }
    }
}

void CUIManager::NotifyAllUserControls(long id, const _bstr_t& text)
{
    std::lock_guard guard(lock);
    for (const Record& record : controls)
        QueueNotification(record.cookie, id, text);
}

bool CUIManager::HasUserControls()
{
    std::lock_guard guard(lock);
    return !controls.empty();
}

void CUIManager::Shutdown()
{
    std::vector<Record> closed;
    {
        std::lock_guard guard(lock);
        if (shutDown)
            return;
        shutDown = true;
        closed.swap(controls);
    }
    queue.Stop(true);
    for (const Record& record : closed)
        GetGIT().RevokeInterface(record.cookie);
}

void CUIManager::QueueNotification(DWORD cookie, long id, const _bstr_t& text)
{
    if (cookie == 0 || shutDown)
        return;
    auto notification = std::make_unique<Notification>(Notification{cookie, id, text});
    if (queue.Enqueue(notification.get()))
        notification.release();
}

void CUIManager::Deliver(Notification* notification)
{
    GuardLogging(_bstr_t(), DTM_CALL_SITE("CUIManager::Deliver"), [&] {
        const auto control = GetGIT().GetInterface<IDtmActiveXControl>(notification->cookie);
        if (!control)
            return;
        const auto update = control.as<IUpdateUI>();
        if (update)
            update->UpdateUI(notification->id, _variant_t(notification->text));
    });
}
