/*
 * Throws a _com_error for an HRESULT, with the reason text in a COM error object when one can be
 * made.
 */
#include "implementation/dtmbaselibrary/XmlCall.h"

#include "platform/com/ErrorInfo.h"

void RaiseXmlComError(HRESULT hr, const std::string& reason)
{
    ICreateErrorInfo* create = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&create)) && create != nullptr) {
        _bstr_t description(reason.c_str());
        _bstr_t source("msxml");
        create->SetDescription(description);
        create->SetSource(source);
        IErrorInfo* info = nullptr;
        create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
        create->Release();
        if (info != nullptr)
            throw _com_error(hr, info);
    }
    // Reached when no error object could be had; the HRESULT still gets through, without the text.
    throw _com_error(hr);
}
