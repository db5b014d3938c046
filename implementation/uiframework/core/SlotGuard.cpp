/*
 * Turns the exception being handled into a UTF-16 text and sends it to the debug output and the
 * controller's status area. One ReportFailure overload gets the text from DescribeCurrentFailure
 * and passes it to the other, which does the output. Both swallow failures of their own, so they
 * can end a catch block.
 */
#include "implementation/uiframework/core/SlotGuard.h"

#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/TextHelpers.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"
#include "platform/com/ComError.h"
#include "platform/msxml/Utf16.h"
#include "platform/win32/Shell.h"

#include <exception>
#include <string_view>

namespace uiframework {

std::u16string DescribeCurrentFailure()
{
    try {
        // Rethrowing lets the typed handlers below sort the exception. With no exception being
        // handled, this would end the program.
        throw;
    } catch (const _com_error& e) {
        const _bstr_t description = e.Description();
        if (description.length() > 0)
            return std::u16string(description.view());
        return e.ErrorMessage() != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(e.ErrorMessage()))
                                           : com::errorMessageOf(e.Error());
    } catch (const std::exception& e) {
        return WidenBytes(e.what());  // exception texts of this system are ASCII
    } catch (...) {
        return u"Unknown error";
    }
}

void ReportFailure(IUIController* controller, const char* where) noexcept
{
    std::u16string text;
    try {
        text = DescribeCurrentFailure();
    } catch (...) {
        text = u"Unknown error";
    }
    ReportFailure(controller, where, text);
}

void ReportFailure(IUIController* controller, const char* where, const std::u16string& text) noexcept
{
    try {
        // The log comes first, so the failure is on record even when the status area throws.
        win32::Shell::debugOutput("user interface: " + std::string(where != nullptr ? where : "") + ": " +
                                  msxml::toUtf8(text) + "\n");
        if (IStatusArea* status = controller != nullptr ? controller->GetStatusArea() : nullptr)
            status->SetText(text);
    } catch (...) {
        // Reporting must not fail the handler that failed already.
    }
}

} // namespace uiframework
