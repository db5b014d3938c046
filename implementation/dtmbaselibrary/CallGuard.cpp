/*
 * Sorts whatever exception is in flight by rethrowing it inside a function and catching it by
 * type. One sorter builds a CBaseException from it, the other writes an error entry, and the
 * guards in the header call them from their catch-all handlers. The two Answer functions turn a
 * kept exception into a method's reply.
 */
#include "implementation/dtmbaselibrary/CallGuard.h"

#include "implementation/dtmbaselibrary/CommunicationErrorDocument.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IBaseExceptionAdapter.h"
#include "implementation/dtmbaselibrary/Logger.h"

#include <cxxabi.h>

#include <string>

namespace {

void writeError(const _bstr_t& component, const _bstr_t& location, const _bstr_t& text, const _bstr_t& details)
{
    // A failing logger must not turn a handled error into a new one.
    try {
        GetLogger().Log(LOG_LEVEL_ERROR, component, location, text, details);
    } catch (...) {
    }
}

_bstr_t adapterText(const IBaseExceptionAdapter& adapter)
{
    return _bstr_t(("IBaseExceptionAdapter Exception, ErrorCode=" + std::to_string(adapter.GetErrorCode())).c_str());
}

} // namespace

CBaseException ConvertCaughtException(const _bstr_t& location)
{
    try {
        // Needs an exception being handled; with none, a bare throw ends the program.
        throw;
    } catch (abi::__forced_unwind&) {
        // The runtime requires a forced unwind to continue, so this handler stands ahead of the
        // catch-all, which would otherwise absorb it.
        throw; // thread cancellation is not an error of the work
    } catch (const CBaseException& caught) {
        return CBaseException(caught, location);
    } catch (const _com_error& caught) {
        return CBaseException(location, caught);
    } catch (const _bstr_t& caught) {
        // The thrown text becomes the description and the message stays empty.
        return CBaseException(location, caught, _bstr_t());
    } catch (const std::exception& caught) {
        // Handlers are tried in order, so an object that is both a std::exception and an adapter
        // is treated as the former.
        return CBaseException(location, caught);
    } catch (const IBaseExceptionAdapter& caught) {
        return CBaseException(location, caught);
    } catch (...) {
        return CBaseException(location, FrameworkError::UnknownError, _bstr_t());
    }
}

CBaseException ConvertCaughtException(const CallSite& site)
{
    return ConvertCaughtException(FormatLocation(site));
}

void LogCaughtException(const _bstr_t& component, const _bstr_t& location)
{
    try {
        throw;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (const CBaseException& caught) {
        // The exception brings its own trace, so the location passed in is not used for this
        // entry.
        LogException(component, caught);
    } catch (const _com_error& caught) {
        writeError(component, location, _bstr_t("COM exception"), FormatComErrorReport(caught));
    } catch (const _bstr_t& caught) {
        writeError(component, location, caught, _bstr_t());
    } catch (const std::exception& caught) {
        writeError(component, location, _bstr_t("C++ Exception"), _bstr_t(caught.what()));
    } catch (const IBaseExceptionAdapter& caught) {
        // The adapter's own location is logged in place of the caller's.
        writeError(component, caught.GetLocation(), adapterText(caught), caught.GetDescription());
    } catch (...) {
        writeError(component, location, _bstr_t("Unhandled Exception"), _bstr_t());
    }
}

void LogCaughtException(const _bstr_t& component, const CallSite& site)
{
    LogCaughtException(component, FormatLocation(site));
}

void LogException(const _bstr_t& component, const CBaseException& exception)
{
    writeError(component, exception.GetLocation(), exception.GetDescription(), exception.GetMessage());
}

HRESULT AnswerWithErrorInfo(const CBaseException& kept, const _bstr_t& component)
{
    LogException(component, kept);
    // The id decides the result: 563, which is 0x233, gives 0x80040233.
    return kept.SetErrorInfo(GUID_NULL, GUID_NULL);
}

_bstr_t AnswerWithCommunicationError(const CBaseException& kept, const _bstr_t& tag)
{
    // Here the message already holds the finished document, so it goes out as it is and nothing is
    // logged.
    if (kept.GetErrorId() == FrameworkError::FdtCommunicationError)
        return kept.GetMessage();
    LogException(tag, kept);
    // The tag serves both as the log component and as the document's tag attribute.
    return BuildCommunicationErrorDocument(CommunicationErrorUnknown, tag, _bstr_t(), _bstr_t(), _bstr_t());
}
