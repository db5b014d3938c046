#pragma once
// The operation log of one user action or device operation. The caller adds an opening tag with the
// class and method name ("<TFormMain::Clearalldata1Click>"), its trace lines and the closing tag
// ("</TFormMain::Clearalldata1Click>"); when asked to, the log is written to
// "Log-%Y-%m-%d-%H-%M-%S (<n>).txt" in the log folder as it is destroyed. The running number n is taken
// program-wide, so logs created in the same second still get files of their own. The folder keeps only
// the newest operation logs (OperationLogLimits.h): after each log written the oldest beyond the bound go.
#include "monitor/base/OperationLogLimits.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace monitor {

class DebugLogClass {
public:
    DebugLogClass();
    // A log that is not recording keeps no lines and writes no file: the polling threads' logs of
    // each step, which only a failure with LogToFile on would write, cost nothing while it is off.
    explicit DebugLogClass(bool recording);
    ~DebugLogClass();
    DebugLogClass(const DebugLogClass&) = delete;
    DebugLogClass& operator=(const DebugLogClass&) = delete;

    bool Recording() const { return recording_; }
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AddText(std::string_view text);
    void SetWriteToFile(bool write) { writeToFile_ = write; }

    const std::vector<std::string>& Lines() const { return lines_; }
    unsigned RunningNumber() const { return runningNumber_; }
    // The file this log is written to.
    std::filesystem::path FilePath() const;

    // Where log files go: the program's folder is not writable on Linux, so by default the monitor's
    // state folder ($XDG_STATE_HOME or ~/.local/state, then "veldquarn/Ferrovane").
    static void SetLogFolder(const std::filesystem::path& folder);
    static std::filesystem::path LogFolder();
    // How many operation logs, and how many bytes of them, the log folder keeps (DefaultOperationLogBound;
    // tests set a smaller one). The oldest logs beyond it are removed as logs are written.
    static void SetLogBound(OperationLogBound bound);
    static OperationLogBound LogBound();

private:
    void WriteFile() const;

    std::vector<std::string> lines_;
    bool writeToFile_ = false;
    bool recording_ = true;
    std::time_t created_;
    unsigned runningNumber_;
};

} // namespace monitor
