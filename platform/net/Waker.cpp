/*
 * Signals through an eventfd's counter: wake() adds one, which keeps the descriptor readable until
 * clear() reads the counter back to zero.
 */
#include "platform/net/Waker.h"

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace net {

Waker::Waker()
    : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (fd_ < 0)
        throw std::runtime_error("eventfd failed");
}

Waker::~Waker()
{
    close(fd_);
}

void Waker::wake() const
{
    const std::uint64_t one = 1;
    ssize_t written;
    do {
        written = write(fd_, &one, sizeof one);
    } while (written < 0 && errno == EINTR);
}

void Waker::clear() const
{
    std::uint64_t value;
    ssize_t got;
    do {
        // The descriptor is non-blocking, so with no wake-up pending this fails at once instead of
        // waiting.
        got = read(fd_, &value, sizeof value);
    } while (got < 0 && errno == EINTR);
}

} // namespace net
