#pragma once
// A queue with a thread of its own: producers put item pointers in from any thread; the queue's
// thread takes them out in order and hands each to one member function of its owner, one at a time.
// The thread can be suspended (cooperatively: it takes the request at its next wait, after the
// callback it is running) and resumed, and it runs in a COM apartment of its own.
//
// Waits of the thread: suspend request before items, items before the stop, so a pending suspension
// is served first and Stop lets every item already queued run before the thread ends.
#include "implementation/dtmbaselibrary/AutoLock.h"
#include "implementation/dtmbaselibrary/CriticalSection.h"
#include "implementation/dtmbaselibrary/Event.h"
#include "implementation/dtmbaselibrary/MessagePump.h"
#include "implementation/dtmbaselibrary/PredicateBase.h"
#include "implementation/dtmbaselibrary/ThreadInfo.h"
#include "implementation/dtmbaselibrary/ThreadRunner.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Win32Error.h"

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <stdexcept>

namespace Threading {

template <typename Owner, typename Item>
class CWorkerQueue {
public:
    using Callback = void (Owner::*)(Item*);

    enum Apartment : std::int32_t { NoApartment = 0, SingleThreaded = 1, MultiThreaded = 2 };

    // deleteItems: the queue owns its items (deletes each after the callback and when purged);
    // otherwise they belong to the callback. The clock times Suspend's wait.
    CWorkerQueue(bool deleteItems, std::int32_t apartment, win32::Clock& clock = win32::Clock::system())
        : deleteItems_(deleteItems), apartment_(apartment), clock_(clock)
    {
    }
    // The owner stops the thread first; items still queued are not deleted.
    virtual ~CWorkerQueue() = default;
    CWorkerQueue(const CWorkerQueue&) = delete;
    CWorkerQueue& operator=(const CWorkerQueue&) = delete;

    // Starts the thread unless it runs; std::runtime_error "CWorkerQueue: Thread creation failed!".
    void Start(Owner* owner, Callback callback)
    {
        CAutoLock state(stateLock_);
        if (thread_.IsValid())
            return;
        owner_ = owner;
        callback_ = callback;
        thread_ = CThreadRunner<CWorkerQueue>::Run(this, &CWorkerQueue::ThreadProcedure);
        if (!thread_.IsValid())
            throw std::runtime_error("CWorkerQueue: Thread creation failed!");
        running_ = true;
        suspended_ = false;
    }

    // False (the item stays the caller's) before Start and once Stop has begun. The first item put
    // into an empty queue wakes the thread, also out of a suspension.
    bool PushBack(Item* item) { return push(item, false); }
    bool PushFront(Item* item) { return push(item, true); }
    bool Enqueue(Item* item) { return PushBack(item); }

    // The front item, or null when the list is empty or there is no thread.
    virtual Item* Dequeue()
    {
        if (!threadValid())
            return nullptr;
        CAutoLock list(listLock_);
        if (items_.empty()) {
            itemEvent_.Reset();
            return nullptr;
        }
        Item* item = items_.front();
        items_.pop_front();
        if (items_.empty())
            itemEvent_.Reset();
        return item;
    }

    // Every matched item leaves the queue; with owned items it is deleted and counted. The others
    // keep their order.
    template <typename Predicate>
    std::size_t RemoveIf(Predicate&& predicate)
    {
        CAutoLock list(listLock_);
        std::size_t deleted = 0;
        for (auto it = items_.begin(); it != items_.end();) {
            if (predicate(*it)) {
                if (deleteItems_) {
                    std::unique_ptr<Item> owned(*it);
                    ++deleted;
                }
                it = items_.erase(it);
            } else {
                ++it;
            }
        }
        return deleted;
    }

    // Asks the thread to suspend at its next wait. With wait, polls (dispatching the caller's
    // messages) until the thread is suspended or 100 ms have passed, whichever comes first.
    void Suspend(bool wait)
    {
        {
            CAutoLock state(stateLock_);
            resumeEvent_.Reset();
            suspendEvent_.Set();
        }
        if (!wait || IsSuspended())
            return;
        const unsigned int start = clock_.tickCount();
        for (;;) {
            PumpMessagesWithoutInput();
            clock_.sleepFor(std::chrono::milliseconds(10));
            if (IsSuspended() || clock_.tickCount() - start > 100)
                return;
        }
    }

    void Resume()
    {
        CAutoLock state(stateLock_);
        suspendEvent_.Reset();
        resumeEvent_.Set();
    }

    // True while the queue's thread exists (from Start until Stop has ended it).
    bool IsThreadRunning() { return threadValid(); }

    bool IsSuspended()
    {
        CAutoLock state(stateLock_);
        return suspended_;
    }

    // Refuses producers from now on, lets the thread work off the queued items and waits for it to
    // end, dispatching the caller's messages meanwhile when asked; a single-threaded apartment
    // serves the calls sent to it in any case, since an item may be calling into it (ThreadInfo::Wait).
    // A push that races it has either finished when it returns or is refused.
    void Stop(bool pumpMessages)
    {
        ThreadInfo thread;
        {
            CAutoLock state(stateLock_);
            if (!thread_.IsValid())
                return;
            running_ = false;
            thread = thread_;
            suspendEvent_.Reset();
            resumeEvent_.Set();
        }
        itemEvent_.Set();
        stopEvent_.Set();
        if (pumpMessages)
            WaitWithMessagePump(thread.GetWaitHandle(), win32::INFINITE);
        else
            thread.Wait(win32::INFINITE);
        CAutoLock state(stateLock_);
        stopEvent_.Reset();
        thread_.Close();
        owner_ = nullptr;
    }

private:
    bool threadValid()
    {
        CAutoLock state(stateLock_);
        return thread_.IsValid();
    }

    bool push(Item* item, bool front)
    {
        bool first;
        {
            CAutoLock state(stateLock_);
            if (!thread_.IsValid() || !running_)
                return false;
            {
                CAutoLock list(listLock_);
                if (front)
                    items_.push_front(item);
                else
                    items_.push_back(item);
                first = items_.size() == 1;
            }
            // The first item withdraws a suspension not yet taken and wakes a suspended thread.
            // It is announced under the state lock too: Stop takes that lock, so a push it races
            // has touched the queue for the last time before Stop returns and the owner may
            // delete the queue. The thread may meet the item before the announcement; an
            // announcement it finds no item for is passed over (Dequeue answers null).
            if (first) {
                suspendEvent_.Reset();
                resumeEvent_.Set();
                itemEvent_.Set();
            }
        }
        return true;
    }

    std::uint32_t ThreadProcedure()
    {
        std::unique_ptr<com::ApartmentScope> apartment;
        if (apartment_ == SingleThreaded)
            apartment = std::make_unique<com::ApartmentScope>(COINIT_APARTMENTTHREADED);
        else if (apartment_ == MultiThreaded)
            apartment = std::make_unique<com::ApartmentScope>(COINIT_MULTITHREADED);
        Owner* owner;
        Callback callback;
        {
            CAutoLock state(stateLock_);
            owner = owner_;
            callback = callback_;
        }
        for (;;) {
            const std::uint32_t result = win32::waitForAny(
                {suspendEvent_.GetHandle(), itemEvent_.GetHandle(), stopEvent_.GetHandle()}, win32::INFINITE);
            if (result == win32::WAIT_OBJECT_0) {
                setSuspended(true);
                win32::waitForOne(*resumeEvent_.GetHandle(), win32::INFINITE);
                setSuspended(false);
            } else if (result == win32::WAIT_OBJECT_0 + 1) {
                Item* item = Dequeue();
                if (item == nullptr)
                    continue;
                std::unique_ptr<Item> owned(deleteItems_ ? item : nullptr);
                // The owner's callbacks catch their own failures; one that still escapes costs
                // its item, not the thread and every item behind it.
                try {
                    (owner->*callback)(item);
                } catch (...) {
                }
            } else if (result == win32::WAIT_OBJECT_0 + 2) {
                return 0;
            }
        }
    }

    void setSuspended(bool suspended)
    {
        CAutoLock state(stateLock_);
        suspended_ = suspended;
    }

    std::list<Item*> items_;
    Owner* owner_ = nullptr;
    Callback callback_ = nullptr;
    CCriticalSection listLock_;
    CCriticalSection stateLock_;
    ThreadInfo thread_;
    CEvent stopEvent_{true, false};
    CEvent itemEvent_{true, false};
    CEvent suspendEvent_{false, false};
    CEvent resumeEvent_{false, false};
    bool running_ = false;
    const bool deleteItems_;
    bool suspended_ = false;
    const std::int32_t apartment_;
    win32::Clock& clock_;
};

} // namespace Threading
