/*
 * Reads process figures from the text files under /proc. ProcessCpuSeconds and ChildProcesses both
 * go through StatLine, which splits off the command name and leaves a stream that starts at the
 * state field. A process can end at any moment, so one that cannot be read gives -1 or is left out
 * of the list.
 */
#include "tools/testsupport/ProcessCpu.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testsupport {

namespace {

// The line of /proc/<pid>/stat; false when the process is gone or the line is not whole.
bool StatLine(pid_t pid, std::string& name, std::istringstream& fields)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The command name in parentheses may hold spaces; the fields after it are plain numbers.
    const std::size_t open = line.find('(');
    // The name may itself hold a ')', so the last one ends it: "7 (a) b) S 1" gives the name "a)
    // b" and leaves " S 1".
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    name = line.substr(open + 1, close - open - 1);
    fields.str(line.substr(close + 1));
    return true;
}

} // namespace

std::vector<ChildProcess> ChildProcesses(pid_t parent)
{
    std::vector<ChildProcess> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string number = entry.path().filename().string();
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string name;
        std::istringstream fields;
        std::string state;
        pid_t ppid = 0;
        const pid_t pid = static_cast<pid_t>(std::stol(number));
        if (StatLine(pid, name, fields) && (fields >> state >> ppid) && ppid == parent)
            children.push_back({pid, name});
    }
    return children;
}

double ProcessCpuSeconds(pid_t pid)
{
    std::string name;
    std::istringstream fields;
    if (!StatLine(pid, name, fields))
        return -1;
    // Eleven reads skip fields 3 to 13, which leaves utime and stime next in the stream.
    std::string field;
    // State is field 3; utime and stime are fields 14 and 15.
    for (int number = 3; number < 14; ++number)
        if (!(fields >> field))
            return -1;
    double user = 0;
    double system = 0;
    if (!(fields >> user >> system))
        return -1;
    // Both counts are in clock ticks: at 100 ticks per second, 150 user and 50 system ticks give
    // 2.0 seconds.
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string text;
    std::getline(in, text);
    return text;
}

double ResidentMiB(pid_t pid)
{
    // strtod skips the blanks and stops at the unit, so "VmRSS: 2048 kB" gives 2.0. A zombie has
    // no such line and gives -1.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1;
}

} // namespace testsupport
