#pragma once
// The DTM's open user-interface controls and its only way of pushing anything to them. A control is
// registered under a key (its ProgID, or "<ProgID>.<function id>=FunctionId") and the invoke id the
// frame gave it, and kept in the global interface table. Notifications for one control or for all
// go to a queue with a single-threaded apartment thread of its own, which hands each to the
// control's IUpdateUI::UpdateUI; senders never wait for a control. The manager also asks the frame to
// open a function's user interface, passes a control's close request on, and when the DTM is
// released asks the frame to close every control and stops its thread.
//
// Locks: the manager lock (re-entrant) guards the registry; it is never held while the frame, the
// notification sink, a control or the global interface table is called for a registration, nor
// while a control is destroyed. Order: manager lock, then the queue's locks.
#include "implementation/dtmbaselibrary/CriticalSection.h"
#include "implementation/dtmbaselibrary/DecoupledFunctionObject.h"
#include "implementation/dtmbaselibrary/WorkerQueue.h"
#include "platform/com/BstrT.h"

#include <memory>
#include <vector>

class IContainerServices;
class IDTMNotification;
struct _CloseRequestsInFlight;
class IFunction;
class IDtmActiveXControl;

// One notification for one control (by its global-interface-table cookie).
class _Notification : public IDecoupledFunctionObject {
public:
    _Notification(DWORD cookie, long id, const _bstr_t& text) : cookie(cookie), text(text), id(id) {}
    // Delivers it on the queue's thread; a control that has left or has no IUpdateUI gets nothing.
    void Run() override;

    DWORD cookie;
    _bstr_t text;
    long id;
};

class CUIManager {
public:
    CUIManager();
    // Runs the shutdown's own part when Shutdown never ran: the queue's thread ends, queued
    // notifications are dropped, the controls' table entries are revoked (the frame is not asked).
    virtual ~CUIManager();
    CUIManager(const CUIManager&) = delete;
    CUIManager& operator=(const CUIManager&) = delete;

    // Starts the notification thread; raises the queue's start failure.
    void Initialize(IContainerServices* container, IDTMNotification* notification);
    // A control (may be null: it then gets no notifications). A control that registers twice has two
    // records. Raises what the global interface table raises (548), with this location added.
    void RegisterUserControl(const _bstr_t& key, const _bstr_t& invokeId, IDtmActiveXControl* control);
    // The newest record of the invoke id holds a data-set lock that its unregistration gives back.
    void MarkDataSetLock(const _bstr_t& invokeId);
    // Removes the first record of the invoke id (compared without case); true when that record
    // held a data-set lock. Nothing for an unknown invoke id.
    bool UnregisterUserControl(const _bstr_t& invokeId);
    // Asks the frame, from a thread of its own, to close the control; false without container
    // services or when the thread cannot start. Shutdown and the destructor wait for such threads
    // to finish: they call the container services this manager was given.
    bool CloseRequest(const _bstr_t& invokeId);
    // To the first control found for the key with function id -1; nothing when none is open.
    void NotifyUserControl(const _bstr_t& key, long id, const _bstr_t& text);
    void NotifyAllUserControls(long id, const _bstr_t& text);
    bool IsUserControlRegistered(const _bstr_t& key, long functionId);
    // Asks the frame to open the user interface of a function (an FDTFunctionCall document with the
    // function's id); the frame's answer, false without a function.
    bool OpenUserControl(IFunction* function);
    bool HasUserControls();
    // Asks the frame to close every open control and waits about 100 ms for them to leave.
    void CloseAll();
    // Once: drops the queued notifications, closes the controls, stops the thread (serving the
    // caller's messages meanwhile, so a delivery into the caller's apartment can end).
    void Shutdown();

    struct _RegisteredUserControl {
        DWORD cookie = 0;
        _bstr_t invokeId;
        _bstr_t key;
        bool holdsDataSetLock = false;
    };

private:
    _RegisteredUserControl* FindUserControl(const _bstr_t& key, long functionId);
    void QueueNotification(DWORD cookie, long id, const _bstr_t& text);
    void RemoveNotifications(DWORD cookie);
    void DestroyControl(std::unique_ptr<_RegisteredUserControl> record);
    void ExecuteItem(_Notification* item);
    // Stops the thread and revokes every record; what Shutdown and the destructor share.
    void StopQueue();
    // Until every close request's thread has finished (serving the caller's messages meanwhile:
    // the frame's answer may need them), at most CloseRequestWaitMilliseconds.
    void WaitForCloseRequests();

    IContainerServices* container = nullptr;
    IDTMNotification* notification = nullptr;
    std::vector<std::unique_ptr<_RegisteredUserControl>> registry;
    Threading::CCriticalSection lock;
    Threading::CWorkerQueue<CUIManager, _Notification> queue;
    bool closing = false;
    std::shared_ptr<_CloseRequestsInFlight> closeRequests;
};
