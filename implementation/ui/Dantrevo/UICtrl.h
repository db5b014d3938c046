#pragma once
// The set-station-address control "OsmarelDantrevo.UICtrl".
#include "implementation/ui/Dantrevo/EditModel.h"
#include "implementation/ui/common/UICtrlBase.h"

namespace dantrevo {

class CUICtrl : public ui::CUICtrlBase<CEditModel> {
public:
    CUICtrl();

protected:
    ~CUICtrl() override;
};

} // namespace dantrevo
