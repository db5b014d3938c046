#pragma once
// The free-address search over one address range: a pool of workers (ScanThread) probes the
// addresses one by one; the manager hands them out, paces the ARP requests of all workers (more than
// 25 ms apart, so the network sees fewer than 40 a second), adds up the progress and collects the
// addresses nobody answered for.
#include "discovery/base/BaseThread.h"
#include "discovery/core/AddressProber.h"
#include "platform/win32/Clock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace discovery {

class ScanThread;

inline constexpr int kDefaultScanThreads = 8;
inline constexpr int kSearchScanThreads = 32;
inline constexpr std::chrono::milliseconds kArpGap {25};
inline constexpr std::chrono::milliseconds kArpRetryPause {250};
inline constexpr int kArpTries = 3;
inline constexpr std::chrono::milliseconds kAssignPause {10};

class ScanThreadManager : public BaseThread {
public:
    static constexpr unsigned kStateDone = 2;
    static constexpr unsigned kStateScanning = 4;
    static constexpr unsigned kStateCreated = 5;

    // Probes count addresses from first (host order) with threadCount workers (8 when 0 or less).
    // The prober and the clock must outlive the manager; without a prober ARP is used.
    ScanThreadManager(std::uint32_t first, int count, int threadCount, AddressProber* prober = nullptr,
        win32::Clock& clock = win32::Clock::system());
    ~ScanThreadManager() override;

    bool IsDone() const { return state_.load() == kStateDone; }
    unsigned ManagerState() const { return state_.load(); }
    // 0..100 percent.
    double Progress() const;
    // Appends the free addresses found so far; empties them when clear is set. Their count.
    int TakeResults(std::vector<std::string>* list, bool clear);
    void ReportResult(const std::string& address, bool occupied);
    // True, and the slot taken, when more than gap has passed since the last ARP request of any worker.
    bool TryArpSlot(std::chrono::milliseconds gap);

    AddressProber& Prober() { return *prober_; }
    win32::Clock& Clock() { return clock_; }
    // A worker became idle.
    void WorkerIdle();

protected:
    void Execute() override;

private:
    void dispatch(double share);
    void collectProgress(int thread, double share);
    bool poolIdle();
    void destroyPool();

    std::unique_ptr<AddressProber> ownProber_;
    AddressProber* prober_;
    win32::Clock& clock_;
    const std::uint32_t firstAddress_;
    const int addressCount_;
    const int poolSize_;

    std::mutex poolMutex_;
    std::vector<std::unique_ptr<ScanThread>> pool_;

    mutable std::mutex resultMutex_;
    const double progressTotal_ = 100.0;
    double progressDone_ = 0.0;
    std::vector<std::string> freeAddresses_;

    std::atomic<unsigned> state_ {kStateCreated};

    std::mutex arpMutex_;
    bool arpUsed_ = false;
    win32::Clock::TimePoint lastArp_ {};

    std::mutex idleMutex_;
    std::condition_variable idle_;
    bool idleSignalled_ = false;
};

} // namespace discovery
