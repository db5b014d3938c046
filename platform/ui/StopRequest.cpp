#include "platform/ui/StopRequest.h"

#include <QTimer>

#include <csignal>

namespace ui {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void MarkStopRequest(int) { stopRequested = 1; }

// How often the program looks for a stop request.
constexpr int StopCheckMs = 100;

} // namespace

void InstallStopSignals(std::initializer_list<int> stopSignals)
{
    struct sigaction action {};
    action.sa_handler = MarkStopRequest;
    sigemptyset(&action.sa_mask);
    for (const int number : stopSignals)
        sigaction(number, &action, nullptr);
}

bool StopRequested() { return stopRequested != 0; }

void ClearStopRequest() { stopRequested = 0; }

void WatchStopRequest(QObject* owner, std::function<void()> onRequest)
{
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, owner, [onRequest = std::move(onRequest)] {
        if (StopRequested())
            onRequest();
    });
    timer->start(StopCheckMs);
}

} // namespace ui
