#pragma once
// The bus-parameter control "OsmarelArdelune.UICtrl": the framework's control host with this
// library's edit model; its release drops the DTM's working edits first.
#include "implementation/ui/Ardelune/EditModel.h"
#include "implementation/uiframework/frame/FdtActiveXImpl.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/IDTMBaseServices.h"

namespace ardelune {

class CUICtrl : public uiframework::CFdtActiveXImpl {
public:
    using Interfaces = com::InterfaceMap<IDtmActiveXControl, com::As<IDispatch, IDtmActiveXControl>, IUpdateUI,
                                         IQtControlWindow>;
    CUICtrl();

    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;
    CEditModel& GetEditModel() { return model_; }

protected:
    ~CUICtrl() override;

private:
    CEditModel model_;
};

} // namespace ardelune
