#pragma once
// Broadcast tests run only inside network namespaces the test makes itself, never on the machine's
// interfaces. The test re-runs itself under "unshare -n"; inside, a veth pair joins that namespace
// (the PC's side) to a second one held by a thread of its own (the devices' side).
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace discoverytest {

// Runs a program (searched in PATH) with fixed arguments and no shell; its exit code, or -1 when it
// could not be started or ran out of time (it is then killed).
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// True when the current process is the re-run inside the private namespace.
bool InPrivateNamespace();

// From the outer test: re-runs the current test inside a fresh network namespace. Returns true with
// the run's output when it ran; false with *skipReason when no namespace can be made here.
bool RerunInPrivateNamespace(int* exitCode, std::string* output, std::string* skipReason);

// A thread living in a network namespace of its own; work handed to Run executes on it, so sockets
// and programs it creates belong to that namespace.
class PeerNamespace {
public:
    PeerNamespace();
    ~PeerNamespace();
    bool ok() const { return ok_; }
    // The thread's id, for "ip link set DEV netns <id>".
    int threadId() const { return tid_; }
    void Run(const std::function<void()>& work);

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> work_;
    bool busy_ = false;
    bool stop_ = false;
    bool ready_ = false;
    bool ok_ = false;
    int tid_ = 0;
    std::thread thread_;
};

// The PC's side at 10.77.0.1/24 on "zxpc", the devices' side at 10.77.0.2/24 on "zxdev" inside peer.
// False with *error when the link cannot be made.
bool JoinWithVeth(PeerNamespace& peer, std::string* error);

} // namespace discoverytest
