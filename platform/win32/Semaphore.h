#pragma once
// A counting semaphore as CreateSemaphore makes it: a satisfied wait counts it down by one; a
// release counts it up, never past its maximum.
#include "platform/win32/Waitable.h"

namespace win32 {

class Semaphore final : public Waitable {
public:
    Semaphore(long initialCount, long maximumCount);

    std::uint32_t wait(std::uint32_t timeoutMs, Clock& clock = Clock::system()) { return waitForOne(*this, timeoutMs, clock); }
    // False, changing nothing, when the count would pass the maximum or `count` is not positive.
    bool release(long count = 1, long* previousCount = nullptr);

private:
    bool acquireLocked() override;

    long count_;
    const long maximum_;
};

} // namespace win32
