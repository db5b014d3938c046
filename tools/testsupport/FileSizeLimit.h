#pragma once
#include <cstdint>
#include <csignal>
#include <sys/resource.h>

namespace testsupport {

// Stands for a disk that fills up: while the object lives, no file of this process can grow past
// `bytes` (RLIMIT_FSIZE), and a write that would cross the limit fails with EFBIG instead of ending
// the process with SIGXFSZ. Writes to pipes and terminals are not limited. Child processes started
// meanwhile inherit the limit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_ {};
    struct ::sigaction oldAction_ {};
};

} // namespace testsupport
