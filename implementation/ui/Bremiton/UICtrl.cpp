#include "implementation/ui/Bremiton/UICtrl.h"

#include "implementation/ui/Bremiton/BremitonTexts.h"

namespace bremiton {

namespace {

// The control's dialog in dialog units: the control's natural size.
constexpr QSize kControlDialogSize(390, 246);

} // namespace

CUICtrl::CUICtrl() : CUICtrlBase(g_progId, kControlDialogSize) {}

CUICtrl::~CUICtrl() = default;

} // namespace bremiton
