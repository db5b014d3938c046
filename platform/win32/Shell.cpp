#include "platform/win32/Shell.h"

#include "platform/win32/Process.h"
#include "platform/win32/Win32Error.h"

#include <cstdio>
#include <cstdlib>
#include <list>
#include <mutex>
#include <unistd.h>

namespace win32 {

namespace {

std::filesystem::path fromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value == '/' ? std::filesystem::path(value) : std::filesystem::path();
}

} // namespace

std::uint32_t Shell::open(std::string_view target)
{
    if (target.empty() || target.find('\0') != std::string_view::npos)
        return ERROR_INVALID_PARAMETER;
    std::string argument(target);
    if (argument[0] == '-') {
        std::error_code error;
        if (!std::filesystem::exists(argument, error))
            return ERROR_INVALID_PARAMETER;
        argument = std::filesystem::absolute(argument, error).string();
    }
    // Openers still running are kept here and collected by later calls, so none is left a zombie.
    static std::mutex lock;
    static std::list<Process> openers;
    std::lock_guard<std::mutex> guard(lock);
    openers.remove_if([](Process& p) { return p.wait(0) == WAIT_OBJECT_0; });
    Process opener;
    const std::uint32_t result = Process::start({"xdg-open", argument}, opener);
    if (result == ERROR_SUCCESS)
        openers.push_back(std::move(opener));
    return result;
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
