/*
 * Ignores SIGXFSZ and lowers the soft file size limit in the constructor, then puts both back in
 * the destructor from the saved old_ and oldAction_.
 */
#include "tools/testsupport/FileSizeLimit.h"

#include <csignal>
#include <stdexcept>

namespace testsupport {

FileSizeLimit::FileSizeLimit(std::uint64_t bytes)
{
    struct ::sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (::sigaction(SIGXFSZ, &ignore, &oldAction_) != 0 || ::getrlimit(RLIMIT_FSIZE, &old_) != 0)
        throw std::runtime_error("cannot ignore SIGXFSZ or read the file size limit");
    rlimit limited = old_;
    // Only the soft limit changes, because an unprivileged process cannot raise a lowered hard
    // limit again to restore it.
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    if (old_.rlim_max != RLIM_INFINITY && limited.rlim_cur > old_.rlim_max)
        limited.rlim_cur = old_.rlim_max;
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) {
        ::sigaction(SIGXFSZ, &oldAction_, nullptr);
        throw std::runtime_error("cannot set the file size limit");
    }
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::sigaction(SIGXFSZ, &oldAction_, nullptr);
}

} // namespace testsupport
