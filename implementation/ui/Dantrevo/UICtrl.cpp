#include "implementation/ui/Dantrevo/UICtrl.h"

#include "implementation/ui/Dantrevo/DantrevoTexts.h"

namespace dantrevo {

CUICtrl::CUICtrl() : CUICtrlBase(g_progId) {}

CUICtrl::~CUICtrl() = default;

} // namespace dantrevo
