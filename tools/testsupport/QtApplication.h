#pragma once
#include "tools/testsupport/WaitUntil.h"

#include <QApplication>

namespace testsupport {

// The one QApplication of a Qt test program. Every program that zx_add_test builds with QT has it
// from before the first test to after the last (ended before the program's static objects go away);
// a fixture that needs the object itself asks here.
QApplication& qtApplication();

// waitUntil on the GUI thread: Qt's events run between the polls, so windows, timers and queued
// signals the condition waits for go on meanwhile.
bool waitUntilProcessingEvents(const std::function<bool()>& ready,
                               std::chrono::milliseconds limit = std::chrono::seconds(15));

} // namespace testsupport
