/*
 * Runs one probing thread that cycles through idle, assigned and probing until it is told to stop.
 * The manager thread hands over an address with Assign, Execute picks it up and runs probe, and
 * the outcome goes back through the manager's ReportResult. State, target and counters are shared
 * by both threads and guarded by stateMutex_. WorkerIdle then tells the manager that the thread
 * can take more work.
 */
#include "discovery/core/ScanThread.h"

#include "discovery/core/ScanThreadManager.h"

#include <array>

namespace discovery {

namespace {
// Waits between asks for an ARP slot: the first ones longer, then short so a free slot is not missed.
constexpr std::array<std::chrono::milliseconds, 4> kSlotWaits { std::chrono::milliseconds(20),
    std::chrono::milliseconds(10), std::chrono::milliseconds(5), std::chrono::milliseconds(2) };
// How often an idle worker looks at its stop request without being told.
constexpr std::chrono::milliseconds kIdleCheck {100};
}

ScanThread::ScanThread(ScanThreadManager& manager, int number) : BaseThread(true), manager_(manager), number_(number)
{
    // Called once the members are constructed, because Execute uses them from its first step.
    Resume();
}

ScanThread::~ScanThread()
{
    {
        std::lock_guard lock(stateMutex_);
        // Set under the lock so that the worker cannot test its wait condition, miss the change
        // and then sleep through the notification.
        Terminated = true;
    }
    assigned_.notify_all();
    StopAndWait();
    Join();
}

int ScanThread::Assign(const std::string& address)
{
    {
        std::lock_guard lock(stateMutex_);
        // Test and change happen under one lock, so target_ is never overwritten while an address
        // is still waiting or being probed.
        if (state_ != kStateIdle)
            return -1;
        target_ = address;
        state_ = kStateAssigned;
    }
    assigned_.notify_one();
    return 0;
}

int ScanThread::ReadState() const
{
    std::lock_guard lock(stateMutex_);
    return state_;
}

// Reading resets the count, so the manager adds each finished probe to its progress once.
int ScanThread::TakeDoneCount()
{
    std::lock_guard lock(stateMutex_);
    const int done = doneSinceRead_;
    doneSinceRead_ = 0;
    return done;
}

int ScanThread::DoneTotal() const
{
    std::lock_guard lock(stateMutex_);
    return doneTotal_;
}

void ScanThread::Execute()
{
    std::unique_lock lock(stateMutex_);
    while (!Terminated) {
        // A timeout leaves the state idle, and the loop goes round to look at Terminated again.
        assigned_.wait_for(lock, kIdleCheck, [&] { return state_ == kStateAssigned || Terminated; });
        if (Terminated || state_ != kStateAssigned)
            continue;
        state_ = kStateProbing;
        const std::string address = target_;
        // The probe must run unlocked. It calls ReportResult, which takes the manager's
        // resultMutex_, while the dispatcher holds that mutex when it calls Assign and needs
        // stateMutex_; keeping the lock could deadlock both.
        lock.unlock();
        probe(address);
        lock.lock();
        // The idle state and the counts change under one lock, so whoever sees the worker idle
        // also finds its probe counted. A probe cut short by termination counts too.
        state_ = kStateIdle;
        ++doneSinceRead_;
        ++doneTotal_;
        lock.unlock();
        manager_.WorkerIdle();
        lock.lock();
    }
    state_ = kStateEnded;
    lock.unlock();
    Finished = true;
}

bool ScanThread::waitForArpSlot()
{
    std::size_t wait = 0;
    // The first ask comes without a wait; after refusals the pauses are 20, 10, 5 and then 2 ms
    // for as long as it takes.
    while (!manager_.TryArpSlot(kArpGap)) {
        if (Terminated)
            return false;
        manager_.Clock().sleepFor(kSlotWaits[wait]);
        if (wait + 1 < kSlotWaits.size())
            ++wait;
    }
    return true;
}

void ScanThread::probe(const std::string& address)
{
    for (int tries = 1;; ++tries) {
        if (!waitForArpSlot())
            return;
        const int result = ProbeAddress(manager_.Prober(), address, nullptr);
        if (result == 0) {
            manager_.ReportResult(address, true);
            return;
        }
        if (result > 0)
            return; // network or broadcast address: not a host, not reported
        // Leaving without a report keeps an address that was not fully tried out of the free list.
        if (Terminated)
            return;
        // The pause also follows the last try, so an address is reported free after three
        // unanswered requests and at least 750 ms of pauses.
        manager_.Clock().sleepFor(kArpRetryPause);
        if (tries >= kArpTries) {
            manager_.ReportResult(address, false);
            return;
        }
    }
}

} // namespace discovery
