/*
 * Adapts the driver's log viewer to the updater and lets any thread add lines to it.
 */
#include "moduleupdater/forms/TFormDebug.h"

#include "moduleupdater/forms/UpdaterFormTexts.h"

#include <QMetaObject>
#include <QThread>

namespace moduleupdater {

namespace {

quandrix::LogBookOptions UpdaterLogOptions()
{
    quandrix::LogBookOptions options;
    options.maxLines = 0;
    options.exactCaseFilter = true;
    options.autoSaveFollows = false;
    options.fileNamePrefix = std::string(texts::LogFilePrefix);
    return options;
}

} // namespace

TFormDebug::TFormDebug(QWidget* parent)
    : quandrix::TFormDebug(UpdaterLogOptions(), parent)
{
}

void TFormDebug::AddLog(const std::string& line)
{
    if (QThread::currentThread() == thread()) {
        AddLine(line);
        return;
    }
    // The line is captured by value, because the caller's string may be gone when the GUI thread
    // runs the queued call.
    QMetaObject::invokeMethod(this, [this, line] { AddLine(line); }, Qt::QueuedConnection);
}

void TFormDebug::ShowForm()
{
    show();
    raise();
    // Runs the timer's handler at once instead of waiting for its next tick.
    Timer1Timer();
}

void TFormDebug::ButtonLoadClick()
{
    Button2Click();
}

} // namespace moduleupdater
