/*
 * Starts a program with posix_spawn and follows it until waitpid has collected its exit status.
 * start records the pid and, where the kernel offers one, a descriptor for the process; wait
 * sleeps on that descriptor and then asks reap whether the program has ended. Status is collected
 * through reap alone, and the flag it sets keeps a collected pid, which the system may hand out
 * again, from being waited for or signalled. Nothing here locks a Process, so threads sharing one
 * must take turns.
 */
#include "platform/win32/Process.h"

#include "platform/win32/Win32Error.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace win32 {

namespace {

// The descriptor that becomes readable when the process ends; -1 where the kernel has none.
int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    // The child has not been collected yet at this point, so its pid cannot have passed to another
    // process.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Entries keep the place where their name first appeared, and the last entry for a name wins. With
// A=1 and B=2 from the caller and A=3 in `extra`, the result is A=3, B=2. An entry without '='
// counts as a name in full.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra)
{
    std::map<std::string, std::string> byName;
    std::vector<std::string> order;
    const auto add = [&](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('='));
        if (!byName.count(name))
            order.push_back(name);
        byName[name] = entry;
    };
    for (char** e = environ; e && *e; ++e)
        add(*e);
    for (const std::string& entry : extra)
        add(entry);
    std::vector<std::string> merged;
    for (const std::string& name : order)
        merged.push_back(byName[name]);
    return merged;
}

// Builds the null-terminated array that exec expects. The pointers lead into the strings of
// `texts`, which must stay alive and unchanged while the array is used.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

Process::~Process()
{
    if (pid_ > 0 && !reaped_)
        reap(false);
}

// The source is left with pid -1, so its destructor does not collect a child that now belongs to
// this object.
Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), reaped_(other.reaped_), exitCode_(other.exitCode_), pidFd_(std::move(other.pidFd_))
{
}

Process& Process::operator=(Process&& other) noexcept
{
    if (this != &other) {
        if (pid_ > 0 && !reaped_)
            reap(false);
        pid_ = std::exchange(other.pid_, -1);
        reaped_ = other.reaped_;
        exitCode_ = other.exitCode_;
        pidFd_ = std::move(other.pidFd_);
    }
    return *this;
}

std::uint32_t Process::start(const std::vector<std::string>& arguments, Process& process, const Options& options)
{
    // Lets go of any earlier program first, so after a failure `process` reads as not started.
    process = Process();
    if (arguments.empty() || arguments[0].empty())
        return ERROR_INVALID_PARAMETER;
    std::vector<std::string> argv = arguments;
    std::vector<std::string> env = mergedEnvironment(options.environment);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envPointers = pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in the child before the exec, so a relative program path containing '/'
    // is resolved against the new working directory.
    if (!options.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    if (options.standardError >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.standardError, STDERR_FILENO);
    pid_t pid = -1;
    const bool searchPath = arguments[0].find('/') == std::string::npos;
    const int error = searchPath ? ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), envPointers.data())
                                 : ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return errorFromErrno(error);
    process.pid_ = pid;
    process.pidFd_.reset(openPidFd(pid));
    return ERROR_SUCCESS;
}

// Needs a valid pid: waitpid with -1 would collect some other child of this process. Returns true
// once the status is stored, also on later calls.
bool Process::reap(bool block)
{
    if (reaped_)
        return true;
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done != pid_)
        return false;
    reaped_ = true;
    // An exit with 3 gives 3; an end by SIGKILL (9) gives 128 + 9 = 137.
    if (WIFEXITED(status))
        exitCode_ = static_cast<std::uint32_t>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        exitCode_ = 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return true;
}

std::uint32_t Process::wait(std::uint32_t timeoutMs)
{
    if (pid_ <= 0)
        return WAIT_FAILED;
    if (reap(false))
        return WAIT_OBJECT_0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs == INFINITE ? 0 : timeoutMs);
    for (;;) {
        int left = -1;
        // The remaining time is worked out anew on each pass, so an interrupted poll does not
        // lengthen the wait; -1 makes poll wait without limit.
        if (timeoutMs != INFINITE) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            left = ms <= 0 ? 0 : static_cast<int>(ms);
        }
        if (pidFd_.valid()) {
            pollfd p{pidFd_.get(), POLLIN, 0};
            if (::poll(&p, 1, left) < 0 && errno != EINTR)
                return WAIT_FAILED;
        } else {
            // Without a process descriptor the end is looked for now and then.
            std::this_thread::sleep_for(std::chrono::milliseconds(left < 0 ? 5 : std::min(left, 5)));
        }
        // Looked at before the timeout is reported, so a program that ends in the last moment
        // still counts as ended. A timeout of 0 thus passes through here once.
        if (reap(false))
            return WAIT_OBJECT_0;
        if (left == 0)
            return WAIT_TIMEOUT;
    }
}

bool Process::terminate()
{
    // A collected pid may belong to a stranger by now, so it must not be signalled.
    if (pid_ <= 0 || reaped_)
        return false;
    return ::kill(pid_, SIGKILL) == 0;
}

} // namespace win32
