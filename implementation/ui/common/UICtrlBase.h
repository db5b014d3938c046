#pragma once
// The ActiveX control class of a view library: the framework's control host with the library's
// edit model as a member.
#include "implementation/uiframework/frame/FdtActiveXImpl.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/IDTMBaseServices.h"

namespace ui {

template <class EditModel>
class CUICtrlBase : public uiframework::CFdtActiveXImpl {
public:
    using Interfaces = com::InterfaceMap<IDtmActiveXControl, com::As<IDispatch, IDtmActiveXControl>, IUpdateUI,
                                         IQtControlWindow>;
    EditModel& GetEditModel() { return model_; }

protected:
    explicit CUICtrlBase(const char16_t* progId) : CFdtActiveXImpl(progId) { SetEditModel(&model_); }
    ~CUICtrlBase() override = default;

    EditModel model_;
};

} // namespace ui
