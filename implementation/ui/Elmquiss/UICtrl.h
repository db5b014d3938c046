#pragma once
// The about control "OsmarelElmquiss.UICtrl".
#include "implementation/ui/Elmquiss/EditModel.h"
#include "implementation/ui/common/IUICtrl.h"
#include "implementation/ui/common/UICtrlBase.h"

namespace elmquiss {

struct ElmquissLib;  // tells this library's IUICtrl apart
using IUICtrl = ui::IUICtrl<ElmquissLib>;

class CUICtrl : public ui::CUICtrlBase<CEditModel, IUICtrl> {
public:
    CUICtrl();

protected:
    ~CUICtrl() override;
};

} // namespace elmquiss

ZX_COM_INTERFACE_ID(elmquiss::IUICtrl, "{A5ED068F-A2D4-40D4-8CA1-8192837ED7D5}");
