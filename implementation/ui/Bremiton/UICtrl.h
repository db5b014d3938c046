#pragma once
// The edit-station-address control "OsmarelBremiton.UICtrl".
#include "implementation/ui/Bremiton/EditModel.h"
#include "implementation/ui/common/UICtrlBase.h"

namespace bremiton {

class CUICtrl : public ui::CUICtrlBase<CEditModel> {
public:
    CUICtrl();

protected:
    ~CUICtrl() override;
};

} // namespace bremiton
