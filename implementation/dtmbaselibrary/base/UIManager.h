#pragma once
// The DTM's open user-interface controls and the notifications queued for them. A control is
// registered under a key (its ProgID) and the invoke id the frame gave it, and kept in the global
// interface table. Notifications go to a queue with a single-threaded apartment thread of its own,
// which hands each to the control's IUpdateUI::UpdateUI; senders never wait for a control.
//
// This is the manager's first form: registration, notification and shutdown. Opening and closing
// controls through the frame come with the services for the controls.
#include "implementation/dtmbaselibrary/WorkerQueue.h"
#include "platform/com/BstrT.h"

#include <mutex>
#include <vector>

class IContainerServices;
class IDTMNotification;
class IDtmActiveXControl;

class CUIManager {
public:
    CUIManager();
    // Runs the shutdown when nobody did.
    virtual ~CUIManager();
    CUIManager(const CUIManager&) = delete;
    CUIManager& operator=(const CUIManager&) = delete;

    // Starts the notification thread; raises the queue's start failure.
    void Initialize(IContainerServices* container, IDTMNotification* notification);
    // A control (may be null: it then gets no notifications) under its key and invoke id.
    void RegisterUserControl(const _bstr_t& key, const _bstr_t& invokeId, IDtmActiveXControl* control);
    // Invoke ids compare without case; nothing for an unknown one.
    void UnregisterUserControl(const _bstr_t& invokeId);
    // To the first control registered under the key (case-sensitive); nothing when none is open.
    void NotifyUserControl(const _bstr_t& key, long id, const _bstr_t& text);
    void NotifyAllUserControls(long id, const _bstr_t& text);
    bool HasUserControls();
    // Stops the notification thread (serving the caller's messages meanwhile, so a delivery into the
    // caller's apartment can end) and forgets the controls. Runs once.
    void Shutdown();

private:
    struct Record {
        _bstr_t key;
        _bstr_t invokeId;
        DWORD cookie = 0;
    };
    struct Notification {
        DWORD cookie = 0;
        long id = 0;
        _bstr_t text;
    };

    void QueueNotification(DWORD cookie, long id, const _bstr_t& text);
    // On the notification thread.
    void Deliver(Notification* notification);

    std::mutex lock;
    std::vector<Record> controls;
    bool shutDown = false;
    Threading::CWorkerQueue<CUIManager, Notification> queue;
};
