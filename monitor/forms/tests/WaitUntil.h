#pragma once
// The windows' tests wait for a condition while Qt's events run, within a bound of seconds.
#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <functional>

namespace monitor::forms::test {

inline bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 15000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace monitor::forms::test
