#pragma once
// IUICtrl: the dual interface of a view control ("IUICtrl Interface"), with nothing of its own
// beyond IDispatch. Every control library has its own interface identifier, so each instantiates
// the template with a tag of its own and states the identifier with ZX_COM_INTERFACE_ID.
#include "platform/com/Dispatch.h"

namespace ui {

template <class Library>
class IUICtrl : public IDispatch {
protected:
    ~IUICtrl() = default;
};

} // namespace ui
