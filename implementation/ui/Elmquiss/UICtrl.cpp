#include "implementation/ui/Elmquiss/UICtrl.h"

#include "implementation/ui/Elmquiss/ElmquissTexts.h"

namespace elmquiss {

namespace {

// The control's dialog in dialog units: the control's natural size.
constexpr QSize kControlDialogSize(351, 257);

} // namespace

CUICtrl::CUICtrl() : CUICtrlBase(g_progId, kControlDialogSize) {}

CUICtrl::~CUICtrl() = default;

} // namespace elmquiss
