#pragma once
// A mutex as CreateMutex makes it: owned by one thread at a time, taken again by its owner without
// blocking (each take needs a release), waited for with a time-out.
#include "platform/win32/Waitable.h"

#include <thread>

namespace win32 {

class Mutex final : public Waitable {
public:
    explicit Mutex(bool initiallyOwned = false);

    // WAIT_OBJECT_0 when the calling thread now owns the mutex, or WAIT_TIMEOUT.
    std::uint32_t lock(std::uint32_t timeoutMs, Clock& clock = Clock::system()) { return waitForOne(*this, timeoutMs, clock); }
    // False when the calling thread does not own the mutex (ReleaseMutex's ERROR_NOT_OWNER).
    bool release();

private:
    bool acquireLocked() override;

    std::thread::id owner_;
    unsigned count_ = 0;
};

} // namespace win32
