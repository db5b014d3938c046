/*
 * Drives a search from its own thread: Execute creates the workers, dispatch hands out the
 * addresses round robin, and a closing loop waits until the last probes end. Workers call back
 * into TryArpSlot, ReportResult and WorkerIdle, while the owner polls Progress, TakeResults and
 * IsDone. Each group of shared data has its own mutex. Where locks nest, poolMutex_ comes first,
 * then resultMutex_, then a worker's own lock, and new code must keep that order.
 */
#include "discovery/core/ScanThreadManager.h"

#include "discovery/core/LocalIpInfo.h"
#include "discovery/core/ScanThread.h"

namespace discovery {

namespace {
// How long the dispatcher waits for a worker to become idle before it looks again.
constexpr std::chrono::milliseconds kIdleWait {1};
}

// ownProber_ is declared before prober_, so it exists when prober_ takes its pointer. The pool
// size must be at least 1, because dispatch indexes the pool and divides by it.
ScanThreadManager::ScanThreadManager(std::uint32_t first, int count, int threadCount, AddressProber* prober,
    win32::Clock& clock)
    : BaseThread(true)
    , ownProber_(prober ? nullptr : std::make_unique<ArpAddressProber>())
    , prober_(prober ? prober : ownProber_.get())
    , clock_(clock)
    , firstAddress_(first)
    , addressCount_(count)
    , poolSize_(threadCount > 0 ? threadCount : kDefaultScanThreads)
{
    Resume();
}

// The manager thread has to end before the pool is cleared here, as it works on the pool itself.
// The workers must be gone before the members are destroyed, because they use the mutexes and the
// condition variable.
ScanThreadManager::~ScanThreadManager()
{
    Terminated = true;
    StopAndWait();
    Join();
    destroyPool();
}

double ScanThreadManager::Progress() const
{
    std::lock_guard lock(resultMutex_);
    return progressDone_ * 100.0 / progressTotal_;
}

// Without clear the same addresses are appended again by the next call. A null list still gives
// the count.
int ScanThreadManager::TakeResults(std::vector<std::string>* list, bool clear)
{
    std::lock_guard lock(resultMutex_);
    const int count = static_cast<int>(freeAddresses_.size());
    if (list)
        list->insert(list->end(), freeAddresses_.begin(), freeAddresses_.end());
    if (clear)
        freeAddresses_.clear();
    return count;
}

// Called from the worker threads, so the free addresses stand in the order the probes finished,
// not in address order.
void ScanThreadManager::ReportResult(const std::string& address, bool occupied)
{
    if (occupied)
        return;
    std::lock_guard lock(resultMutex_);
    freeAddresses_.push_back(address);
}

bool ScanThreadManager::TryArpSlot(std::chrono::milliseconds gap)
{
    std::lock_guard lock(arpMutex_);
    const auto now = clock_.now();
    // Test and update share one lock, so two workers cannot take the same slot. A gap of exactly
    // 25 ms is still refused, and a refusal leaves lastArp_ alone, so frequent asking does not
    // delay the next slot. arpUsed_ lets the very first request through.
    if (arpUsed_ && now - lastArp_ <= gap)
        return false;
    arpUsed_ = true;
    lastArp_ = now;
    return true;
}

void ScanThreadManager::WorkerIdle()
{
    {
        std::lock_guard lock(idleMutex_);
        // The flag keeps a signal that arrives while the manager is not waiting; its next wait
        // then returns at once.
        idleSignalled_ = true;
    }
    idle_.notify_all();
}

void ScanThreadManager::Execute()
{
    {
        std::lock_guard lock(poolMutex_);
        for (int i = 0; i < poolSize_; ++i)
            pool_.push_back(std::make_unique<ScanThread>(*this, i));
    }
    {
        std::lock_guard lock(resultMutex_);
        freeAddresses_.clear();
    }
    state_ = kStateScanning;
    if (addressCount_ > 0) {
        // Each address is worth an equal part of 100: with 200 addresses the share is 0.5, and 50
        // finished probes give 25 percent.
        const double share = 100.0 / addressCount_;
        dispatch(share);
        while (!poolIdle() && !Terminated) {
            collectProgress(-1, share);
            std::unique_lock lock(idleMutex_);
            idle_.wait_for(lock, kIdleWait, [&] { return idleSignalled_; });
            idleSignalled_ = false;
        }
        // Workers may have finished between the last collection and the idle test, so their counts
        // are fetched once more.
        collectProgress(-1, share);
    }
    // The workers are stopped before the state becomes done, so a caller that sees IsDone can take
    // the results knowing that no more will follow.
    destroyPool();
    state_ = kStateDone;
    Finished = true;
}

void ScanThreadManager::dispatch(double share)
{
    int thread = 0;
    int next = 0;
    while (!Terminated && next < addressCount_) {
        bool assigned = false;
        {
            std::lock_guard pool(poolMutex_);
            ScanThread& worker = *pool_[static_cast<std::size_t>(thread)];
            // Only this loop assigns addresses, so a worker seen idle here is still idle when
            // Assign is called.
            if (worker.ReadState() == ScanThread::kStateIdle) {
                std::lock_guard results(resultMutex_);
                worker.Assign(FormatAddress(firstAddress_ + static_cast<std::uint32_t>(next)));
                clock_.sleepFor(kAssignPause);
                ++next;
                assigned = true;
            }
        }
        // Called after the block above has released its locks, since collectProgress takes both
        // mutexes itself and they are not recursive.
        collectProgress(thread, share);
        thread = (thread + 1) % poolSize_;
        if (!assigned && thread == 0) {
            // A whole round found every worker busy: wait for one to finish instead of spinning.
            std::unique_lock lock(idleMutex_);
            idle_.wait_for(lock, kIdleWait, [&] { return idleSignalled_; });
            idleSignalled_ = false;
        }
    }
}

// A negative thread collects from the whole pool, otherwise from that one worker. The two locks
// are taken one after the other, not nested.
void ScanThreadManager::collectProgress(int thread, double share)
{
    int done = 0;
    {
        std::lock_guard lock(poolMutex_);
        if (thread < 0) {
            for (auto& worker : pool_)
                done += worker->TakeDoneCount();
        } else if (static_cast<std::size_t>(thread) < pool_.size()) {
            done = pool_[static_cast<std::size_t>(thread)]->TakeDoneCount();
        }
    }
    if (done == 0)
        return;
    std::lock_guard lock(resultMutex_);
    progressDone_ += done * share;
}

// Meaningful only after dispatch has returned: with nobody assigning, a worker found idle cannot
// become busy while the others are checked.
bool ScanThreadManager::poolIdle()
{
    std::lock_guard lock(poolMutex_);
    for (auto& worker : pool_) {
        if (worker->ReadState() != ScanThread::kStateIdle)
            return false;
    }
    return true;
}

void ScanThreadManager::destroyPool()
{
    std::lock_guard lock(poolMutex_);
    // Destroying a worker waits for its thread. Holding poolMutex_ meanwhile cannot block that
    // thread, because none of the methods a worker calls takes this mutex.
    pool_.clear();
}

} // namespace discovery
