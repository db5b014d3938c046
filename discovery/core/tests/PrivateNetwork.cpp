/*
 * Starts helper programs and builds two joined network namespaces for tests. The outer test
 * process launches itself again under unshare with a marker variable in its environment, and that
 * second process sees the marker and runs the test body. Inside it, a PeerNamespace thread
 * detaches into another network namespace and executes work handed over under one mutex and one
 * condition variable. JoinWithVeth creates the pair from the caller's side and then configures the
 * far end by running ip on the peer thread, because a child program inherits the namespace of the
 * thread that spawns it.
 */
#include "PrivateNetwork.h"


#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace discoverytest {

namespace {

constexpr char kInsideVariable[] = "ZX_DISCOVERY_PRIVATE_NETNS";
constexpr char kInsideSetting[] = "ZX_DISCOVERY_PRIVATE_NETNS=1";
constexpr auto kProgramTimeLimit = std::chrono::seconds(60);

// Polls instead of blocking, so a hung program holds up the test for about 60 seconds at most.
// Death by a signal, a waitpid error and a timeout all come back as -1.
int waitBounded(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + kProgramTimeLimit;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0)
            return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be ignored, so this blocking wait ends soon; it reaps the child,
            // which would otherwise stay behind as a zombie.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// argv must hold at least the program name, since args[0] is read unchecked. Output goes to a file
// rather than a pipe: a full pipe would block the child while the parent only waits for its exit.
int spawn(const std::vector<std::string>& argv, char** environment, std::string* output)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    char outputName[] = "/tmp/zx-netns-XXXXXX";
    const int outputFd = mkstemp(outputName);
    if (outputFd >= 0) {
        // The file stays usable through its open descriptor and vanishes when the last one closes,
        // so no later path has to delete it. Without a file the program still runs, writing to the
        // parent's own stdout and stderr.
        unlink(outputName);
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
        posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
    }
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    const int code = failed ? -1 : waitBounded(pid);
    if (outputFd >= 0) {
        if (output) {
            // The child's duplicated descriptors share one file offset with this one, so after its
            // writes the offset stands at the end.
            lseek(outputFd, 0, SEEK_SET);
            char buffer[4096];
            ssize_t got;
            while ((got = read(outputFd, buffer, sizeof buffer)) > 0)
                output->append(buffer, static_cast<std::size_t>(got));
        }
        close(outputFd);
    }
    return code;
}

} // namespace

int RunProgram(const std::vector<std::string>& argv, std::string* output)
{
    return spawn(argv, environ, output);
}

bool InPrivateNamespace()
{
    return std::getenv(kInsideVariable) != nullptr;
}

bool RerunInPrivateNamespace(int* exitCode, std::string* output, std::string* skipReason)
{
    if (geteuid() != 0) {
        *skipReason = "making network namespaces needs root";
        return false;
    }
    // Being root is not enough in some containers, so a harmless trial run shows whether a
    // namespace can really be made.
    if (RunProgram({ "unshare", "-n", "true" }) != 0) {
        *skipReason = "unshare -n is not available or not permitted here";
        return false;
    }
    if (RunProgram({ "ip", "-V" }) != 0) {
        *skipReason = "the ip program is missing";
        return false;
    }
    // There is a current test only while one is running, so this must be called from within a test
    // body. The filter names exactly that test, so the second process runs nothing else.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    char self[4096];
    // The link is resolved here because inside the unshare process it would name unshare itself.
    // readlink writes no terminator, hence the byte held back for it.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        *skipReason = "cannot find the test program";
        return false;
    }
    self[length] = '\0';
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    // The marker goes into the child's copy only; this process still counts as the outer one.
    environment.emplace_back(kInsideSetting);
    // These pointers lead into the strings of environment, so they are collected after its last
    // insertion; growing the vector later could move the strings.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    *exitCode = spawn({ "unshare", "-n", self, filter }, envp.data(), output);
    // True means the run was attempted; whether the test passed is told by *exitCode alone.
    return true;
}

PeerNamespace::PeerNamespace()
{
    thread_ = std::thread([this] { loop(); });
    std::unique_lock lock(mutex_);
    // Waits until the thread has tried to detach, so ok() and threadId() hold their final values
    // once the constructor returns.
    changed_.wait(lock, [&] { return ready_; });
}

PeerNamespace::~PeerNamespace()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// Returns only after the work has finished, so the callable may capture the caller's locals by
// reference. Calling Run from within the work would deadlock, as busy_ stays set until that work
// returns.
void PeerNamespace::Run(const std::function<void()>& work)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !busy_; });
    work_ = work;
    busy_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !busy_; });
}

void PeerNamespace::loop()
{
    // unshare moves just the calling thread, leaving the rest of the process in its namespace.
    // That is why the kernel's thread id is recorded below, not the process id.
    const bool unshared = unshare(CLONE_NEWNET) == 0;
    std::unique_lock lock(mutex_);
    ok_ = unshared;
    tid_ = static_cast<int>(syscall(SYS_gettid));
    ready_ = true;
    changed_.notify_all();
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || busy_; });
        // Work is checked before the stop flag, so a job already accepted is completed before the
        // thread ends.
        if (busy_) {
            auto work = std::move(work_);
            lock.unlock();
            work();
            lock.lock();
            busy_ = false;
            changed_.notify_all();
            continue;
        }
        if (stop_)
            return;
    }
}

bool JoinWithVeth(PeerNamespace& peer, std::string* error)
{
    if (!peer.ok()) {
        *error = "no namespace for the devices' side";
        return false;
    }
    std::string output;
    // All commands append to one output string, so the error text carries the message of the one
    // that failed.
    auto ip = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "ip");
        return RunProgram(args, &output) == 0;
    };
    // A pair left by an earlier test of this namespace goes first (it dies with its peer's namespace,
    // but only some time later).
    RunProgram({ "ip", "link", "del", "zxpc" });
    if (!ip({ "link", "set", "lo", "up" }) || !ip({ "link", "add", "name", "zxpc", "type", "veth", "peer", "name", "zxdev" })
        || !ip({ "addr", "add", "10.77.0.1/24", "dev", "zxpc" }) || !ip({ "link", "set", "zxpc", "up" })
        || !ip({ "link", "set", "zxdev", "netns", std::to_string(peer.threadId()) })) {
        *error = "cannot make the veth pair: " + output;
        return false;
    }
    bool ok = false;
    // Moving an interface to another namespace drops its addresses and takes it down, so zxdev
    // gets its address and is brought up only after the move.
    peer.Run([&] {
        ok = ip({ "link", "set", "lo", "up" }) && ip({ "addr", "add", "10.77.0.2/24", "dev", "zxdev" })
            && ip({ "link", "set", "zxdev", "up" });
    });
    if (!ok)
        *error = "cannot set up the devices' side: " + output;
    return ok;
}

} // namespace discoverytest
