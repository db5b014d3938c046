#include "implementation/ui/Elmquiss/UICtrl.h"

#include "implementation/ui/Elmquiss/ElmquissTexts.h"

namespace elmquiss {

CUICtrl::CUICtrl() : CUICtrlBase(g_progId) {}

CUICtrl::~CUICtrl() = default;

} // namespace elmquiss
