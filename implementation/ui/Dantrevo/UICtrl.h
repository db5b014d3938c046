#pragma once
// The set-station-address control "OsmarelDantrevo.UICtrl".
#include "implementation/ui/Dantrevo/EditModel.h"
#include "implementation/ui/common/IUICtrl.h"
#include "implementation/ui/common/UICtrlBase.h"

namespace dantrevo {

struct DantrevoLib;  // tells this library's IUICtrl apart
using IUICtrl = ui::IUICtrl<DantrevoLib>;

class CUICtrl : public ui::CUICtrlBase<CEditModel, IUICtrl> {
public:
    CUICtrl();

protected:
    ~CUICtrl() override;
};

} // namespace dantrevo

ZX_COM_INTERFACE_ID(dantrevo::IUICtrl, "{E5C707A6-CE0E-4EDC-ACD3-59D024929084}");
