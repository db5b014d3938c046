#pragma once
// The about control "OsmarelElmquiss.UICtrl".
#include "implementation/ui/Elmquiss/EditModel.h"
#include "implementation/ui/common/UICtrlBase.h"

namespace elmquiss {

class CUICtrl : public ui::CUICtrlBase<CEditModel> {
public:
    CUICtrl();

protected:
    ~CUICtrl() override;
};

} // namespace elmquiss
