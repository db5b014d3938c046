#pragma once
#include <QApplication>

namespace testsupport {

// The one QApplication of a Qt test program. Every program that zx_add_test builds with QT has it
// from before the first test to after the last (ended before the program's static objects go away);
// a fixture that needs the object itself asks here.
QApplication& qtApplication();

} // namespace testsupport
