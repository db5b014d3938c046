/*
 * Keeps the references the host hands an edit model and answers from them whether editing is
 * allowed and which text belongs to a key. Initialize must run first, since it fills the
 * controller and service pointers; PrepareToRelease drops the services, after which GetText
 * returns only marked keys.
 */
#include "implementation/uiframework/core/EditModelBase.h"

#include "implementation/uiframework/core/IDTMBaseServices2.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/UITexts.h"
#include "platform/com/BstrT.h"
#include "platform/com/ComError.h"
#include "platform/fdt/IDTMBaseServices.h"

namespace uiframework {

CEditModelBase::CEditModelBase() = default;
CEditModelBase::~CEditModelBase() = default;

void CEditModelBase::Initialize(IUIController* controller, ITextResource* provider, IUnknown* dtm,
                                const std::u16string& invokeId, const std::u16string& progId)
{
    controller_ = controller;
    textProvider_ = provider;
    invokeId_ = invokeId;
    progId_ = progId;
    services2_ = nullptr;
    services_ = nullptr;
    if (dtm == nullptr)
        return;
    // Both queries run while the list is built, before the loop checks either result, so a raised
    // error leaves in place whatever was already stored.
    for (HRESULT hr : {dtm->QueryInterface(com::uuidOf<IDTMBaseServices2>(), services2_.putVoid()),
                       dtm->QueryInterface(com::uuidOf<IDTMBaseServices>(), services_.putVoid())})
        if (FAILED(hr) && hr != E_NOINTERFACE)
            _com_issue_error(hr);
}

void CEditModelBase::PrepareToRelease()
{
    services2_ = nullptr;
    services_ = nullptr;
}

bool CEditModelBase::IsEditAllowed()
{
    return controller_ != nullptr && controller_->IsDataSetLocked() && controller_->GetUserLevel() != u"observer";
}

com::ComPtr<IDTMBaseServices> CEditModelBase::GetDtm() const { return services_; }

std::u16string CEditModelBase::GetText(const std::u16string& key) const
{
    std::u16string text = std::u16string(fdt::kMissingTextMarker) + key;
    _bstr_t keyText(key);
    BSTR answer = nullptr;
    // Once services2_ is held its result is final: a failed call there keeps the marked key, and
    // services_ is not tried.
    if (services2_ ? SUCCEEDED(services2_->GetText(keyText.GetBSTR(), &answer))
                   : services_ && SUCCEEDED(services_->GetText(keyText.GetBSTR(), &answer)))
        text = _bstr_t(answer, false).str();
    return text;
}

} // namespace uiframework
