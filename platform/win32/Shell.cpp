#include "platform/win32/Shell.h"

#include "platform/win32/Process.h"
#include "platform/win32/UniqueFd.h"
#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace win32 {

namespace {

std::filesystem::path fromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value == '/' ? std::filesystem::path(value) : std::filesystem::path();
}

// The most of an opener's error output that is read for its message.
constexpr std::size_t kMessageLimit = 1024;

// xdg-open's exit status: 2 a file that does not exist, 3 no program for the target.
std::uint32_t openerError(std::uint32_t exitCode)
{
    switch (exitCode) {
    case 2: return ERROR_FILE_NOT_FOUND;
    case 3: return ERROR_NO_ASSOCIATION;
    default: return ERROR_GEN_FAILURE;
    }
}

// What the opener wrote to its standard error, white space at its ends removed. The output goes to
// an anonymous memory file, not a pipe: a program the opener started keeps writing to it without
// ever blocking or being hit by a closed pipe.
std::string errorOutput(int fd)
{
    std::string text(kMessageLimit, '\0');
    ssize_t got;
    do {
        got = ::pread(fd, text.data(), text.size(), 0);
    } while (got < 0 && errno == EINTR);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

std::uint32_t Shell::open(std::string_view target)
{
    std::string message;
    return open(target, message);
}

std::uint32_t Shell::open(std::string_view target, std::string& message, std::chrono::milliseconds failureWindow)
{
    message.clear();
    if (target.empty() || target.find('\0') != std::string_view::npos) {
        message = "nothing to open";
        return ERROR_INVALID_PARAMETER;
    }
    std::string argument(target);
    if (argument[0] == '-') {
        std::error_code error;
        if (!std::filesystem::exists(argument, error)) {
            message = "a target that would pass for an option of xdg-open";
            return ERROR_INVALID_PARAMETER;
        }
        argument = std::filesystem::absolute(argument, error).string();
    }
    // Openers still running are kept here and collected by later calls, so none is left a zombie.
    static std::mutex lock;
    static std::list<Process> openers;
    {
        std::lock_guard<std::mutex> guard(lock);
        openers.remove_if([](Process& p) { return p.wait(0) == WAIT_OBJECT_0; });
    }
    // Without a memory file the opener writes to the caller's standard error and only its exit
    // status tells a failure.
    const UniqueFd errors(::memfd_create("xdg-open-errors", MFD_CLOEXEC));
    Process::Options options;
    options.standardError = errors.get();
    Process opener;
    const std::uint32_t result = Process::start({"xdg-open", argument}, opener, options);
    if (result != ERROR_SUCCESS) {
        message = "xdg-open could not be started";
        return result;
    }
    const auto windowMs = std::max<long long>(0, failureWindow.count());
    if (opener.wait(static_cast<std::uint32_t>(std::min<long long>(windowMs, INFINITE - 1))) == WAIT_OBJECT_0) {
        if (opener.exitCode() == 0)
            return ERROR_SUCCESS;
        message = errors.valid() ? errorOutput(errors.get()) : std::string();
        if (message.empty())
            message = "xdg-open ended with exit status " + std::to_string(opener.exitCode());
        return openerError(opener.exitCode());
    }
    std::lock_guard<std::mutex> guard(lock);
    openers.push_back(std::move(opener));
    return ERROR_SUCCESS;
}

std::filesystem::path Shell::specialFolder(SpecialFolder folder)
{
    switch (folder) {
    case SpecialFolder::ApplicationData: {
        if (auto data = fromEnvironment("XDG_DATA_HOME"); !data.empty())
            return data;
        if (auto home = fromEnvironment("HOME"); !home.empty())
            return home / ".local" / "share";
        return {};
    }
    case SpecialFolder::CommonApplicationData: {
        if (auto common = fromEnvironment("ZANDROLIX_COMMON_DATA_DIR"); !common.empty())
            return common;
        return "/var/lib";
    }
    case SpecialFolder::ProgramFolder: {
        std::error_code error;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::filesystem::path() : program.parent_path();
    }
    }
    return {};
}

void Shell::debugOutput(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace win32
