#include "implementation/ui/Corvisel/UICtrl.h"

#include "implementation/ui/Corvisel/CorviselTexts.h"

namespace corvisel {

CUICtrl::CUICtrl() : CUICtrlBase(g_progId) {}

CUICtrl::~CUICtrl() = default;

} // namespace corvisel
