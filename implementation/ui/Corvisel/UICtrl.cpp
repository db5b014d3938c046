#include "implementation/ui/Corvisel/UICtrl.h"

#include "implementation/ui/Corvisel/CorviselTexts.h"

namespace corvisel {

namespace {

// The control's dialog in dialog units: the control's natural size.
constexpr QSize kControlDialogSize(425, 211);

} // namespace

CUICtrl::CUICtrl() : CUICtrlBase(g_progId, kControlDialogSize) {}

CUICtrl::~CUICtrl() = default;

} // namespace corvisel
