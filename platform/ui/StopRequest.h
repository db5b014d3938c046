#pragma once
// A request from outside to end a program with windows: SIGTERM (the end of a desktop session, a
// service manager), SIGINT (a terminal) and any other signal the program names. The handler only marks
// the request, since it may do nothing else; the program looks at the mark on a timer in its GUI
// thread and ends as its own Exit does.
#include <functional>
#include <initializer_list>

class QObject;

namespace ui {

// Makes each of the signals mark a stop request.
void InstallStopSignals(std::initializer_list<int> stopSignals);

bool StopRequested();
// Forgets the request (once the program has acted on it).
void ClearStopRequest();

// Every 100 ms while the owner lives: onRequest when a stop is requested (again on every check until
// the request is cleared).
void WatchStopRequest(QObject* owner, std::function<void()> onRequest);

} // namespace ui
