#pragma once
// The ActiveX control class of a view library: the framework's control host with the library's
// edit model as a member, answering the library's own IUICtrl, in the natural size of the
// library's control dialog.
#include "implementation/ui/common/DialogItems.h"
#include "implementation/uiframework/frame/FdtActiveXImpl.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/IDTMBaseServices.h"

#include <QSize>

namespace ui {

template <class EditModel, class UICtrlInterface>
class CUICtrlBase : public uiframework::CFdtActiveXImpl, public UICtrlInterface {
public:
    using Interfaces = com::InterfaceMap<IDtmActiveXControl, com::As<IDispatch, IDtmActiveXControl>, IUpdateUI,
                                         IQtControlWindow, UICtrlInterface>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO
    EditModel& GetEditModel() { return model_; }

protected:
    // `dialogUnits`: the size of the control's dialog in dialog units.
    CUICtrlBase(const char16_t* progId, QSize dialogUnits)
        : CFdtActiveXImpl(progId, QSize(DialogX(dialogUnits.width()), DialogY(dialogUnits.height())))
    {
        SetEditModel(&model_);
    }
    ~CUICtrlBase() override = default;

    EditModel model_;
};

} // namespace ui
