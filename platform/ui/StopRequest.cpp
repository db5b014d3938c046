#include "platform/ui/StopRequest.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <memory>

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

void CloseOnStopRequest(QObject* owner, std::function<void()> closeMainWindow)
{
    // True while a dialog answers the request: its question runs a modal loop of its own, in which
    // the checks go on and must not cancel the question.
    auto answering = std::make_shared<bool>(false);
    WatchStopRequest(owner, [answering, closeMainWindow = std::move(closeMainWindow)] {
        if (*answering)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            ClearStopRequest();
            closeMainWindow();
            return;
        }
        const QPointer<QWidget> dialog(modal);
        *answering = true;
        if (auto* asDialog = qobject_cast<QDialog*>(modal))
            asDialog->reject();
        else
            modal->close();
        *answering = false;
        if (dialog && dialog->isVisible())
            ClearStopRequest();
    });
}

} // namespace ui
