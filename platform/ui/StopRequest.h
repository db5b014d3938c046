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

// Every 100 ms while the owner lives, a stop request is answered as the user's own closing would be:
// the topmost modal dialog is cancelled first (one per check, so each unwinds its own modal loop),
// and once none is left, closeMainWindow runs and the request is done. A dialog that refuses to close
// (it asks the user, or tells them to wait for its work) ends the request there: it asks once, the
// work goes on, and only the next request asks again.
void CloseOnStopRequest(QObject* owner, std::function<void()> closeMainWindow);

} // namespace ui
