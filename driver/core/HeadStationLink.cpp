/*
 * Keeps one process-wide shared pointer behind a mutex, so threads can set, clear and copy it
 * independently.
 */
#include "driver/core/HeadStationLink.h"

#include <mutex>
#include <utility>

namespace quandrix {

namespace {
std::mutex currentMutex;
std::shared_ptr<HeadStationLink> current;
} // namespace

void SetCurrentHeadStation(std::shared_ptr<HeadStationLink> link)
{
    // Declared before the lock, so it is destroyed after the unlock and a replaced link's
    // destructor runs outside the mutex.
    std::shared_ptr<HeadStationLink> previous;
    std::lock_guard lock(currentMutex);
    previous = std::exchange(current, std::move(link));
}

void ReleaseCurrentHeadStation(const HeadStationLink* link)
{
    std::shared_ptr<HeadStationLink> previous;
    std::lock_guard lock(currentMutex);
    if (current.get() == link)
        previous = std::move(current);
}

std::shared_ptr<HeadStationLink> CurrentHeadStation()
{
    std::lock_guard lock(currentMutex);
    return current;
}

} // namespace quandrix
