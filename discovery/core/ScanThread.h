#pragma once
// One worker of the free-address search: it waits until the manager assigns it an address, probes it
// (at most three ARP requests, paced across all workers by the manager) and reports the address when
// nobody answered.
#include "discovery/base/BaseThread.h"

#include <condition_variable>
#include <mutex>
#include <string>

namespace discovery {

class ScanThreadManager;

class ScanThread : public BaseThread {
public:
    static constexpr int kStateEnded = 0;
    static constexpr int kStateIdle = 1;
    static constexpr int kStateProbing = 22;
    static constexpr int kStateAssigned = 23;

    ScanThread(ScanThreadManager& manager, int number);
    ~ScanThread() override;

    // 0 when the worker was idle and takes the address, -1 when it is busy.
    int Assign(const std::string& address);
    int ReadState() const;
    // Probes finished since the last call.
    int TakeDoneCount();
    int DoneTotal() const;
    int Number() const { return number_; }

protected:
    void Execute() override;

private:
    void probe(const std::string& address);
    bool waitForArpSlot();

    ScanThreadManager& manager_;
    const int number_;
    mutable std::mutex stateMutex_;
    std::condition_variable assigned_;
    std::string target_;
    int state_ = kStateIdle;
    int doneSinceRead_ = 0;
    int doneTotal_ = 0;
};

} // namespace discovery
