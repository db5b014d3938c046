#include "implementation/ui/Ardelune/UICtrl.h"

#include "implementation/ui/Ardelune/ArdeluneTexts.h"
#include "platform/com/ComError.h"

namespace ardelune {

namespace {

// The control's dialog in dialog units: the control's natural size.
constexpr QSize kControlDialogSize(560, 320);

} // namespace

CUICtrl::CUICtrl() : CUICtrlBase(g_progId, kControlDialogSize) {}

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
