/*
 * Implements the exception that carries a failed HRESULT, the helpers that throw it and the texts
 * for result codes. Each _com_error owns one reference to its error object, or holds null: copies
 * add a reference and the destructor gives it back. _com_issue_errorex fetches the thread's error
 * object and hands its reference to the exception. ErrorMessage builds its text through
 * errorMessageOf on first use and keeps it in the exception.
 */
#include "platform/com/ComError.h"

#include "platform/com/ComPtr.h"

#include <cstdio>

_com_error::_com_error(HRESULT hr, IErrorInfo* info, bool addRef) : hr_(hr), info_(info)
{
    if (info_ != nullptr && addRef)
        info_->AddRef();
}

// message_ is not copied; the copy builds its own text when asked.
_com_error::_com_error(const _com_error& other) : hr_(other.hr_), info_(other.info_)
{
    if (info_ != nullptr)
        info_->AddRef();
}

_com_error& _com_error::operator=(const _com_error& other)
{
    if (this != &other) {
        // The new reference is taken before the old one is dropped. If both exceptions share one
        // error object, the reverse order could destroy it in between.
        if (other.info_ != nullptr)
            other.info_->AddRef();
        if (info_ != nullptr)
            info_->Release();
        hr_ = other.hr_;
        info_ = other.info_;
        // The cached text belongs to the old HRESULT, and ErrorMessage rebuilds it only when it is
        // empty.
        message_.clear();
    }
    return *this;
}

_com_error::~_com_error()
{
    if (info_ != nullptr)
        info_->Release();
}

WORD _com_error::WCode() const
{
    // Dispatch-facility codes at or above 0x200 carry a 16-bit application code.
    const auto code = static_cast<std::uint32_t>(hr_);
    // 0x80040205 gives 5 and 0x8004FFFF gives 0xFDFF. Since 0x80040200 gives 0 as well, a result
    // of 0 does not prove that the code lies outside the range.
    if (code >= 0x80040200u && code <= 0x8004FFFFu)
        return static_cast<WORD>(code - 0x80040200u);
    return 0;
}

IErrorInfo* _com_error::ErrorInfo() const
{
    if (info_ != nullptr)
        info_->AddRef();
    return info_;
}

_bstr_t _com_error::Description() const
{
    BSTR text = nullptr;
    if (info_ != nullptr)
        info_->GetDescription(&text);
    // Passing false adopts the BSTR instead of copying it, so the _bstr_t frees it. Without an
    // error object the text stays null.
    return _bstr_t(text, false);
}

_bstr_t _com_error::Source() const
{
    BSTR text = nullptr;
    if (info_ != nullptr)
        info_->GetSource(&text);
    return _bstr_t(text, false);
}

// The pointer refers to the cached string, so it is valid only until this exception is assigned to
// or destroyed.
const OLECHAR* _com_error::ErrorMessage() const
{
    if (message_.empty())
        message_ = com::errorMessageOf(hr_);
    return message_.c_str();
}

void _com_issue_error(HRESULT hr)
{
    throw _com_error(hr);
}

void _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID iid)
{
    IErrorInfo* info = nullptr;
    if (object != nullptr) {
        com::ComPtr<ISupportErrorInfo> support;
        // Exactly S_OK is required: S_FALSE is also a success code, but it means that the
        // interface publishes no error information.
        if (SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo, support.putVoid())) &&
            support->InterfaceSupportsErrorInfo(iid) == S_OK) {
            GetErrorInfo(0, &info);
        }
    }
    // addRef keeps its default of false, so the exception adopts the reference GetErrorInfo gave.
    // If none was fetched, info is null.
    throw _com_error(hr, info);
}

namespace com {

std::u16string errorMessageOf(HRESULT hr)
{
    struct Entry {
        HRESULT hr;
        const char* text;
    };
    static const Entry table[] = {
        {S_OK, "The operation completed successfully."},
        {S_FALSE, "The operation completed with a false result."},
        {E_NOTIMPL, "Not implemented"},
        {E_NOINTERFACE, "No such interface supported"},
        {E_POINTER, "Invalid pointer"},
        {E_ABORT, "Operation aborted"},
        {E_FAIL, "Unspecified error"},
        {E_UNEXPECTED, "Catastrophic failure"},
        {E_ACCESSDENIED, "Access is denied."},
        {E_HANDLE, "The handle is invalid."},
        {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
        {E_INVALIDARG, "The parameter is incorrect."},
        {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)"},
        {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class"},
        {REGDB_E_CLASSNOTREG, "Class not registered"},
        {REGDB_E_READREGDB, "Could not read key from registry"},
        {REGDB_E_WRITEREGDB, "Could not write key to registry"},
        {CO_E_NOTINITIALIZED, "CoInitialize has not been called."},
        {CO_E_CLASSSTRING, "Invalid class string"},
        {CO_E_DLLNOTFOUND, "DLL for class not found"},
        {CO_E_ERRORINDLL, "Error in the DLL"},
        {RPC_E_CHANGED_MODE, "Cannot change thread mode after it is set."},
        {RPC_E_WRONG_THREAD, "The application called an interface that was marshalled for a different thread."},
        {RPC_S_CALLPENDING, "The call is pending."},
        {DISP_E_TYPEMISMATCH, "Type mismatch."},
        {DISP_E_OVERFLOW, "Out of present range."},
        {DISP_E_BADVARTYPE, "Bad variable type."},
        {DISP_E_MEMBERNOTFOUND, "Member not found."},
        {DISP_E_EXCEPTION, "Exception occurred."},
        {STG_E_INVALIDFUNCTION, "Unable to perform requested operation."},
        {STG_E_INVALIDPOINTER, "Invalid pointer error."},
        {STG_E_MEDIUMFULL, "There is insufficient disk space to complete operation."},
    };
    for (const auto& entry : table)
        if (entry.hr == hr) {
            const std::string_view text(entry.text);
            // Widening char by char is enough because the table texts are plain ASCII.
            return std::u16string(text.begin(), text.end());
        }
    // The longest text is 16 characters of prefix, 8 hex digits and the terminator, 25 in all.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "Unknown error 0x%08X", static_cast<unsigned>(hr));
    const std::string_view text(buffer);
    return std::u16string(text.begin(), text.end());
}

} // namespace com
