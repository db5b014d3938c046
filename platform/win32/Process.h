#pragma once
// A program started with an argument vector (CreateProcess without its command-line parsing): the
// arguments reach the program exactly as given, and no shell ever sees them.
#include "platform/win32/UniqueFd.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace win32 {

class Process {
public:
    // GetExitCodeProcess's answer for a program that still runs.
    static constexpr std::uint32_t kStillActive = 259;

    struct Options {
        std::filesystem::path workingDirectory; // empty: the caller's
        std::vector<std::string> environment;   // NAME=VALUE set for the program on top of the caller's
        int standardError = -1;                 // a descriptor the program gets as its standard error; -1: the caller's
    };

    Process() = default;
    // A program still running is let go, not waited for (it may outlive its starter, as the driver
    // host outlives the library that started it).
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // arguments[0] is the program: a path, or a bare name looked up in PATH. ERROR_FILE_NOT_FOUND
    // (or ERROR_ACCESS_DENIED) when it cannot be started.
    static std::uint32_t start(const std::vector<std::string>& arguments, Process& process, const Options& options);
    static std::uint32_t start(const std::vector<std::string>& arguments, Process& process) { return start(arguments, process, Options{}); }

    // WAIT_OBJECT_0 once the program has ended, else WAIT_TIMEOUT (timeoutMs may be INFINITE).
    std::uint32_t wait(std::uint32_t timeoutMs);
    // The exit status; 128 + the signal for a program ended by a signal; kStillActive while it runs.
    std::uint32_t exitCode() const { return exitCode_; }
    // Ends the program at once (TerminateProcess).
    bool terminate();
    pid_t id() const { return pid_; }
    bool isStarted() const { return pid_ > 0; }

private:
    bool reap(bool block);

    pid_t pid_ = -1;
    bool reaped_ = false;
    std::uint32_t exitCode_ = kStillActive;
    UniqueFd pidFd_;
};

} // namespace win32
