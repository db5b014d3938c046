#pragma once
// The processor time a process has used, as the kernel counts it (user plus system time), for tests
// and benchmarks that check a program sleeps while it has nothing to do; and its resident set.
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Seconds of processor time of the process `pid` so far (from /proc/<pid>/stat; its resolution is
// the kernel's clock tick, usually 10 ms); -1 when the process cannot be read.
double ProcessCpuSeconds(pid_t pid);

struct ChildProcess {
    pid_t pid;
    std::string name; // the kernel's short name (at most 15 characters)
};
// The processes whose parent is `parent`, from /proc.
std::vector<ChildProcess> ChildProcesses(pid_t parent);

// The first line of /proc/loadavg: the machine's load when a figure was taken.
std::string LoadAverage();

// The resident set of the process `pid` in MiB (VmRSS of /proc/<pid>/status), for benchmarks that
// watch a program's memory over time; negative when it cannot be read (the process ended).
double ResidentMiB(pid_t pid);

} // namespace testsupport
