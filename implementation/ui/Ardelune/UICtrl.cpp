#include "implementation/ui/Ardelune/UICtrl.h"

#include "implementation/ui/Ardelune/ArdeluneTexts.h"
#include "platform/com/ComError.h"

namespace ardelune {

CUICtrl::CUICtrl() : CUICtrlBase(g_progId) {}

CUICtrl::~CUICtrl() = default;

HRESULT CUICtrl::PrepareToRelease(VARIANT_BOOL* result)
{
    if (model_.GetDtm()) {
        try {
            model_.Discard();
        } catch (const _com_error&) {
            // A DTM without the bus-parameter interface has nothing to drop.
        }
    }
    return CFdtActiveXImpl::PrepareToRelease(result);
}

} // namespace ardelune
