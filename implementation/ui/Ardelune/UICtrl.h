#pragma once
// The bus-parameter control "OsmarelArdelune.UICtrl": the framework's control host with this
// library's edit model; its release drops the DTM's working edits first.
#include "implementation/ui/Ardelune/EditModel.h"
#include "implementation/ui/common/IUICtrl.h"
#include "implementation/ui/common/UICtrlBase.h"

namespace ardelune {

struct ArdeluneLib;  // tells this library's IUICtrl apart
using IUICtrl = ui::IUICtrl<ArdeluneLib>;

class CUICtrl : public ui::CUICtrlBase<CEditModel, IUICtrl> {
public:
    CUICtrl();
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;

protected:
    ~CUICtrl() override;
};

} // namespace ardelune

ZX_COM_INTERFACE_ID(ardelune::IUICtrl, "{3457C49E-4CD3-49A7-944E-914A4B2DFE8E}");
