#pragma once
// `_com_error`: the exception that carries a failed HRESULT and, when the failing object published
// one, its error information.
#include "platform/com/BstrT.h"
#include "platform/com/ErrorInfo.h"

class _com_error {
public:
    // Keeps info; with addRef true a reference of its own is taken, else the caller's is adopted.
    explicit _com_error(HRESULT hr, IErrorInfo* info = nullptr, bool addRef = false);
    _com_error(const _com_error& other);
    _com_error& operator=(const _com_error& other);
    virtual ~_com_error();

    HRESULT Error() const { return hr_; }
    WORD WCode() const;
    // The error object with a reference for the caller, or null.
    IErrorInfo* ErrorInfo() const;
    // From the error object; empty without one.
    _bstr_t Description() const;
    _bstr_t Source() const;
    // The system's text for the HRESULT ("Unknown error 0x80041234" for codes without one).
    const OLECHAR* ErrorMessage() const;

private:
    HRESULT hr_;
    IErrorInfo* info_;
    mutable std::u16string message_;
};

// Throws _com_error(hr) with no error object.
[[noreturn]] void _com_issue_error(HRESULT hr);
// Throws _com_error(hr) with the thread's error object when `object` says that interface publishes one.
[[noreturn]] void _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID iid);

namespace com {
// Throws _com_error for a failed result; returns the result otherwise.
inline HRESULT check(HRESULT hr)
{
    if (FAILED(hr))
        _com_issue_error(hr);
    return hr;
}
// The text of an HRESULT, as _com_error::ErrorMessage gives it.
std::u16string errorMessageOf(HRESULT hr);
} // namespace com
