#include "tools/testsupport/ProcessCpu.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testsupport {

double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    // The command name in parentheses may hold spaces; the fields after it are plain numbers.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // State is field 3; utime and stime are fields 14 and 15.
    for (int number = 3; number < 14; ++number)
        if (!(fields >> field))
            return -1;
    double user = 0;
    double system = 0;
    if (!(fields >> user >> system))
        return -1;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string text;
    std::getline(in, text);
    return text;
}

} // namespace testsupport
