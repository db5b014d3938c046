/*
 * Turns different kinds of failure into one exception value that carries an id, a trace and texts,
 * and can hand itself to COM as error information. The constructors fill the fields from the
 * thrower's data or from a caught object, and AddLocation then puts each further location on top
 * of the trace. GetDescription picks the text by id, and SetErrorInfo publishes that same text.
 */
#include "implementation/dtmbaselibrary/BaseException.h"

#include "implementation/dtmbaselibrary/DefaultErrorTexts.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

CBaseException::CBaseException() = default;

CBaseException::CBaseException(const _bstr_t& location, std::uint16_t errorId, const _bstr_t& message)
    : location_(location), trace_(location), message_(message), errorId_(errorId), set_(true)
{
}

// The id stays at its default of 512, which makes GetDescription return the system text stored
// here. Win32 error 5, for instance, is looked up as HRESULT 0x80070005.
CBaseException::CBaseException(const _bstr_t& location, const _bstr_t& message, DWORD win32Error)
    : location_(location), trace_(location), message_(message),
      description_(com::errorMessageOf(HRESULT_FROM_WIN32(win32Error))), set_(true)
{
}

CBaseException::CBaseException(const _bstr_t& location, const _bstr_t& caughtText, const _bstr_t& message)
    : location_(location), trace_(location), message_(message), description_(caughtText), set_(true)
{
}

CBaseException::CBaseException(const _bstr_t& location, const _com_error& caught)
    : location_(location), trace_(location), message_(FormatComErrorReport(caught)),
      errorId_(FrameworkError::ComWrapperException), set_(true)
{
}

CBaseException::CBaseException(const _bstr_t& location, const std::exception& caught)
    : location_(location), trace_(location), message_(caught.what()),
      errorId_(FrameworkError::StandardException), set_(true)
{
}

// The trace is still empty when AddLocation runs, so it ends with a line feed and nothing after
// it.
CBaseException::CBaseException(const _bstr_t& location, const IBaseExceptionAdapter& caught)
    : message_(caught.GetDescription()), errorId_(caught.GetErrorCode()), set_(true)
{
    AddLocation(location);
}

CBaseException::CBaseException(const CBaseException& caught, const _bstr_t& location) : CBaseException(caught)
{
    AddLocation(location);
}

CBaseException::CBaseException(const CBaseException& other)
    : location_(other.trace_), trace_(other.trace_), message_(other.message_), description_(other.description_),
      errorId_(other.errorId_), set_(other.set_)
{
}

CBaseException& CBaseException::operator=(const CBaseException& other)
{
    location_ = other.trace_;
    trace_ = other.trace_;
    message_ = other.message_;
    description_ = other.description_;
    errorId_ = other.errorId_;
    set_ = other.set_;
    return *this;
}

// The language table is asked first, so a translation overrides the built-in text. The inner
// description is returned for id 512 only; under other ids it stays stored but is not shown.
_bstr_t CBaseException::GetDescription() const
{
    if (errorId_ == FrameworkError::NotSpecified)
        return description_;
    const CLanguageSupport& language = GetLanguageSupport();
    const _bstr_t key = language.GetErrorTextKey(errorId_);
    if (language.HasText(key))
        return language.GetText(key);
    return GetDefaultErrorTexts().GetText(errorId_);
}

void CBaseException::Raise(const _bstr_t& location)
{
    AddLocation(location);
    // The thrown object has the static type CBaseException, so a derived object's extra data and
    // overrides do not travel with it.
    throw CBaseException(*this);
}

void CBaseException::AddLocation(const _bstr_t& location)
{
    // A trace "B" with location "A" added becomes "A", a line feed, then "B".
    trace_ = location + u"\n" + trace_;
    // Keeps both fields equal, as the constructors and the copy operations also leave them.
    location_ = trace_;
}

HRESULT CBaseException::SetErrorInfo(REFCLSID classId, REFIID interfaceId) const
{
    // Computed first because every exit returns it; publishing the error object is optional.
    const HRESULT result = FrameworkErrorResult(errorId_);
    com::ComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.put())))
        return result;
    create->SetGUID(interfaceId);
    LPOLESTR progId = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(classId, &progId)) && progId != nullptr) {
        create->SetSource(progId);
        // ProgIDFromCLSID allocates the string and the caller must free it.
        CoTaskMemFree(progId);
    }
    _bstr_t description = GetDescription();
    create->SetDescription(description.GetBSTR());
    com::ComPtr<IErrorInfo> info;
    if (SUCCEEDED(create.as(info)))
        ::SetErrorInfo(0, info.get());
    return result;
}

_bstr_t FormatComErrorReport(const _com_error& error)
{
    return _bstr_t("Report:\n") + u"Description: " + error.Description() + u"\n" + u"Error Message: " +
           _bstr_t(error.ErrorMessage()) + u"\n" + u"Source: " + error.Source() + u"\n";
}
