#include "monitor/base/DebugLogClass.h"

#include "monitor/base/OperationLogFolder.h"
#include "monitor/base/TextUtilities.h"
#include "platform/vcl/AtomicFile.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace monitor {

namespace {
std::atomic<unsigned> nextRunningNumber{0};
std::mutex folderLock;
std::filesystem::path logFolder;

// One index for the program, of the folder its logs go to.
OperationLogFolder& operationLogs()
{
    static OperationLogFolder logs;
    return logs;
}

std::string formatLocalTime(std::time_t time, const char* format)
{
    std::tm local{};
    localtime_r(&time, &local);
    char buffer[64];
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

std::filesystem::path defaultLogFolder()
{
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return std::filesystem::path(state) / "veldquarn" / "Ferrovane";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "state" / "veldquarn" / "Ferrovane";
    return std::filesystem::temp_directory_path() / "veldquarn" / "Ferrovane";
}
} // namespace

DebugLogClass::DebugLogClass() : DebugLogClass(true) {}

DebugLogClass::DebugLogClass(bool recording)
    : recording_(recording), created_(std::time(nullptr)), runningNumber_(nextRunningNumber++)
{
    if (recording_)
        lines_.push_back(formatLocalTime(created_, "Date & time: %Y-%m-%d %H:%M:%S"));
}

DebugLogClass::~DebugLogClass()
{
    if (writeToFile_ && recording_)
        WriteFile();
}

void DebugLogClass::Add(const char* format, ...)
{
    if (!recording_)
        return;
    va_list args;
    va_start(args, format);
    lines_.push_back(FormatTextV(format, args));
    va_end(args);
}

void DebugLogClass::AddText(std::string_view text)
{
    if (recording_)
        lines_.emplace_back(text);
}

std::filesystem::path DebugLogClass::FilePath() const
{
    char name[128];
    std::snprintf(name, sizeof name, "%s (%u).txt", formatLocalTime(created_, "Log-%Y-%m-%d-%H-%M-%S").c_str(),
                  runningNumber_);
    return LogFolder() / name;
}

void DebugLogClass::SetLogFolder(const std::filesystem::path& folder)
{
    {
        std::lock_guard guard(folderLock);
        logFolder = folder;
    }
    operationLogs().Forget();
}

std::filesystem::path DebugLogClass::LogFolder()
{
    std::lock_guard guard(folderLock);
    return logFolder.empty() ? defaultLogFolder() : logFolder;
}

void DebugLogClass::SetLogBound(OperationLogBound bound) { operationLogs().SetBound(bound); }

OperationLogBound DebugLogClass::LogBound() { return operationLogs().Bound(); }

void DebugLogClass::WriteFile() const
{
    // A log that cannot be written is dropped without a word: logging must never fail an operation.
    // Written in one piece, so a log of the same name from an earlier run (started in the same second,
    // or under a clock set back) stays whole when this one cannot be written. A log written goes into
    // the folder's index, which removes the oldest logs beyond the bound.
    const std::filesystem::path path = FilePath();
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::string text;
    for (const auto& line : lines_) {
        text += line;
        text += "\r\n";
    }
    if (vcl::WriteFileAtomically(path, text, nullptr, vcl::NewFile::Ordinary))
        operationLogs().Written(path, text.size());
}

} // namespace monitor
