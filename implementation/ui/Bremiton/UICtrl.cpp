#include "implementation/ui/Bremiton/UICtrl.h"

#include "implementation/ui/Bremiton/BremitonTexts.h"

namespace bremiton {

CUICtrl::CUICtrl() : CUICtrlBase(g_progId) {}

CUICtrl::~CUICtrl() = default;

} // namespace bremiton
