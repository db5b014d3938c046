/*
 * Polls a condition on the calling thread, running pending Qt events between checks.
 */
#include "discovery/forms/tests/WaitFor.h"

#include <QApplication>

#include <thread>

namespace discoverytest {

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // Tested only after a failed check, so even a zero limit calls done() once.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace discoverytest
