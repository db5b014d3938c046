#pragma once
// The bus-parameter control "OsmarelArdelune.UICtrl": the framework's control host with this
// library's edit model; its release drops the DTM's working edits first.
#include "implementation/ui/Ardelune/EditModel.h"
#include "implementation/ui/common/UICtrlBase.h"

namespace ardelune {

class CUICtrl : public ui::CUICtrlBase<CEditModel> {
public:
    CUICtrl();
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;

protected:
    ~CUICtrl() override;
};

} // namespace ardelune
