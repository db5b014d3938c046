#pragma once
// Handlers of Qt signals, timers and event filters end here: an exception must not pass through
// Qt's signal machinery (that ends the frame application). A failure is written to the log and
// shown in the control's status area, and the control stays open.
#include <string>

namespace uiframework {

class IUIController;

// The text of the exception being handled (call inside a catch block): a COM error's description
// or its HRESULT's text, an exception's what().
std::u16string DescribeCurrentFailure();

// Logs the exception being handled with `where` and shows its text in the controller's status
// area (when there is one). Call inside a catch block; never throws.
void ReportFailure(IUIController* controller, const char* where) noexcept;
// Logs a failure's text with `where` and shows it in the controller's status area; never throws.
void ReportFailure(IUIController* controller, const char* where, const std::u16string& text) noexcept;

// Runs `handler`; a failure is reported as ReportFailure does. True when the handler ended
// without an exception.
template <class F>
bool RunGuarded(IUIController* controller, const char* where, F&& handler) noexcept
{
    try {
        handler();
        return true;
    } catch (...) {
        ReportFailure(controller, where);
        return false;
    }
}

} // namespace uiframework
