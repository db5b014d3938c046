#pragma once
// The live-list control "OsmarelCorvisel.UICtrl".
#include "implementation/ui/Corvisel/EditModel.h"
#include "implementation/ui/common/UICtrlBase.h"

namespace corvisel {

class CUICtrl : public ui::CUICtrlBase<CEditModel> {
public:
    CUICtrl();

protected:
    ~CUICtrl() override;
};

} // namespace corvisel
