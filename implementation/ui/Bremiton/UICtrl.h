#pragma once
// The edit-station-address control "OsmarelBremiton.UICtrl".
#include "implementation/ui/Bremiton/EditModel.h"
#include "implementation/ui/common/IUICtrl.h"
#include "implementation/ui/common/UICtrlBase.h"

namespace bremiton {

struct BremitonLib;  // tells this library's IUICtrl apart
using IUICtrl = ui::IUICtrl<BremitonLib>;

class CUICtrl : public ui::CUICtrlBase<CEditModel, IUICtrl> {
public:
    CUICtrl();

protected:
    ~CUICtrl() override;
};

} // namespace bremiton

ZX_COM_INTERFACE_ID(bremiton::IUICtrl, "{83906A87-68ED-46A4-8785-593C8C93A0C0}");
