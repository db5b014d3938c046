/*
 * Keeps the woken state in an eventfd counter: wake() adds one, reset() reads it back to zero, and
 * isWoken() polls without waiting or touching the count.
 */
#include "platform/win32/WakeUp.h"

#include <cstdint>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>

namespace win32 {

WakeUp::WakeUp() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!fd_.valid())
        throw std::runtime_error("no event descriptor for a wake-up");
}

void WakeUp::wake() const
{
    const std::uint64_t one = 1;
    // A full counter is already woken; nothing more to do.
    [[maybe_unused]] const ssize_t n = ::write(fd_.get(), &one, sizeof one);
}

void WakeUp::reset() const
{
    // One read takes the whole count, so a single reset undoes several wakes; at zero it fails at
    // once instead of blocking.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd_.get(), &count, sizeof count);
}

bool WakeUp::isWoken() const
{
    pollfd p{fd_.get(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

} // namespace win32
