/*
 * Keeps one error object per thread, so that a failing method can leave details for its caller
 * beside the result code. The failing side gets a fresh object from CreateErrorInfo, fills it
 * through ICreateErrorInfo, queries it for IErrorInfo and publishes that with SetErrorInfo.
 * GetErrorInfo on the same thread takes it out of the slot again, so a second read finds nothing.
 */
#include "platform/com/ErrorInfo.h"

#include "platform/com/BstrT.h"
#include "platform/com/ComObject.h"
#include "platform/com/Marshal.h"

namespace {

// Both interfaces work on the same fields, so what a setter stores is what the matching getter
// returns.
class ErrorObject : public ICreateErrorInfo, public IErrorInfo {
public:
    using Interfaces = com::InterfaceMap<IErrorInfo, ICreateErrorInfo, com::As<IAgileObject, IErrorInfo>>;

    HRESULT SetGUID(REFGUID guid) override
    {
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR source) override { return set(source_, source); }
    HRESULT SetDescription(LPOLESTR description) override { return set(description_, description); }
    HRESULT SetHelpFile(LPOLESTR helpFile) override { return set(helpFile_, helpFile); }
    HRESULT SetHelpContext(DWORD helpContext) override
    {
        helpContext_ = helpContext;
        return S_OK;
    }

    HRESULT GetGUID(GUID* guid) override
    {
        if (guid == nullptr)
            return E_INVALIDARG;
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return get(source_, source); }
    HRESULT GetDescription(BSTR* description) override { return get(description_, description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return get(helpFile_, helpFile); }
    HRESULT GetHelpContext(DWORD* helpContext) override
    {
        if (helpContext == nullptr)
            return E_INVALIDARG;
        *helpContext = helpContext_;
        return S_OK;
    }

protected:
    ~ErrorObject() = default;

private:
    static HRESULT set(_bstr_t& field, LPOLESTR text)
    {
        field = _bstr_t(static_cast<const OLECHAR*>(text));
        return S_OK;
    }
    static HRESULT get(const _bstr_t& field, BSTR* out)
    {
        if (out == nullptr)
            return E_INVALIDARG;
        *out = field.copy();
        return S_OK;
    }

    GUID guid_{};
    _bstr_t source_, description_, helpFile_;
    DWORD helpContext_ = 0;
};

thread_local com::ComPtr<IErrorInfo> currentError;

} // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** info)
{
    if (info == nullptr)
        return E_INVALIDARG;
    // The cast hides the pointer type from the compiler, so the interface id passed here must stay
    // the one that matches info.
    return com::createObject<ErrorObject>(IID_ICreateErrorInfo, reinterpret_cast<void**>(info));
}

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info)
{
    // A rejected call leaves the thread's current error object in place.
    if (reserved != 0)
        return E_INVALIDARG;
    currentError = info;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info)
{
    if (reserved != 0 || info == nullptr)
        return E_INVALIDARG;
    *info = currentError.detach();
    // The slot is already empty here and its reference belongs to the caller. S_FALSE passes
    // SUCCEEDED, so a caller has to check the pointer or the exact code.
    return *info == nullptr ? S_FALSE : S_OK;
}
