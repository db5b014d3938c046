#include "implementation/ui/Dantrevo/UICtrl.h"

#include "implementation/ui/Dantrevo/DantrevoTexts.h"

namespace dantrevo {

namespace {

// The control's dialog in dialog units: the control's natural size.
constexpr QSize kControlDialogSize(246, 220);

} // namespace

CUICtrl::CUICtrl() : CUICtrlBase(g_progId, kControlDialogSize) {}

CUICtrl::~CUICtrl() = default;

} // namespace dantrevo
