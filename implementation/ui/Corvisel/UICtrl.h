#pragma once
// The live-list control "OsmarelCorvisel.UICtrl".
#include "implementation/ui/Corvisel/EditModel.h"
#include "implementation/ui/common/IUICtrl.h"
#include "implementation/ui/common/UICtrlBase.h"

namespace corvisel {

struct CorviselLib;  // tells this library's IUICtrl apart
using IUICtrl = ui::IUICtrl<CorviselLib>;

class CUICtrl : public ui::CUICtrlBase<CEditModel, IUICtrl> {
public:
    CUICtrl();

protected:
    ~CUICtrl() override;
};

} // namespace corvisel

ZX_COM_INTERFACE_ID(corvisel::IUICtrl, "{5C19FD27-AF62-404D-8D6D-5B75CB72E4AB}");
