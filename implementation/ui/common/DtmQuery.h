#pragma once
// The view controls' access to the DTM's interfaces and base services.
#include "platform/com/BstrT.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDTMBaseServices.h"

#include <string>

namespace ui {

// The DTM's interface; raises _com_error when there is no DTM (E_POINTER) or no such interface.
template <class Interface>
com::ComPtr<Interface> QueryDtm(IUnknown* dtm)
{
    com::ComPtr<Interface> result;
    if (dtm == nullptr)
        _com_issue_error(E_POINTER);
    const HRESULT hr = dtm->QueryInterface(com::uuidOf<Interface>(), result.putVoid());
    if (FAILED(hr))
        _com_issue_error(hr);
    return result;
}

// Asks the DTM to close the user interface of the invoke id; _com_error without a DTM.
inline void RequestClose(IDTMBaseServices* dtm, const std::u16string& invokeId)
{
    if (dtm == nullptr)
        _com_issue_error(E_POINTER);
    _bstr_t invoke(invokeId);
    dtm->CloseRequest(invoke.GetBSTR());
}

// Opens the DTM's online help at the topic.
void OpenHelp(IDTMBaseServices* dtm, const char16_t* topic);

} // namespace ui
