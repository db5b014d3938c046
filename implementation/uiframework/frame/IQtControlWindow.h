#pragma once
// How a frame on the control's own thread reaches the Qt window of a user-interface control to
// embed it (in place of in-place activation). Used only in the control's apartment: it has no proxy.
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"

class QWidget;

class IQtControlWindow : public IUnknown {
public:
    virtual HRESULT GetControlWindow(QWidget** window) = 0;

protected:
    ~IQtControlWindow() = default;
};
ZX_COM_INTERFACE_ID(IQtControlWindow, "{5B0C7E2A-91D4-4F38-A6E1-3C2F8D7B4E10}");
