#pragma once
// The host of a DTM user-interface control: the frame window with its areas (header, tool bar,
// navigation tree and views, action buttons, status bar), the controller and the text provider;
// the FDT control protocol towards the frame (IDtmActiveXControl) and the notifications of the DTM
// (IUpdateUI). Each control library derives its control class from it and gives it its ProgID and
// edit model. Everything runs on the Qt GUI thread, the control's apartment.
#include "implementation/uiframework/core/TextProvider.h"
#include "implementation/uiframework/frame/DialogMessageHook.h"
#include "implementation/uiframework/frame/IQtControlWindow.h"
#include "implementation/uiframework/frame/UIController.h"
#include "platform/com/Dispatch.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/fdt/IUpdateUI.h"

#include <QPointer>
#include <QSize>

#include <memory>
#include <string>

class QWidget;

namespace uiframework {

class CActionArea;
class CControlFrame;
class CFdtSplitterWindow;
class CIdentificationArea;
class CNavigationArea;
class CStatusArea;
class CToolbarArea;
class IUIEditModel;

class CFdtActiveXImpl : public IDtmActiveXControl, public IUpdateUI, public IQtControlWindow {
public:
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    HRESULT Init(BSTR invokeId, BSTR functionCall, IUnknown* dtm, VARIANT_BOOL* result) override;
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;
    HRESULT UpdateUI(LONG id, VARIANT data) override;
    HRESULT GetControlWindow(QWidget** window) override;

    virtual void Initialize();
    virtual void OnUpdateUI();
    // The control's own IDtmActiveXControl, handed to the DTM at registration.
    virtual com::ComPtr<IDtmActiveXControl> GetControlUnknown();
    QWidget* GetWindow() const;

    CUIController& GetController() { return controller_; }
    CTextProvider& GetTextProvider() { return textProvider_; }
    CIdentificationArea* GetIdentificationAreaWindow() const { return identification_; }
    CStatusArea* GetStatusAreaWindow() const { return status_; }
    CActionArea* GetActionAreaWindow() const { return action_; }
    CToolbarArea* GetToolbarAreaWindow() const { return toolbar_; }
    CNavigationArea* GetNavigationAreaWindow() const { return navigation_; }
    CFdtSplitterWindow* GetSplitterWindow() const { return splitter_; }
    bool IsDataSetLocked() const { return dataSetLocked_; }
    // Lays the areas out, stacked from the top: header, tool bar, splitter, action buttons, status bar.
    void Layout();
    // A help request (F1) from the window: IUIController::ShowHelp with -1 from the action area,
    // -2 from the navigation tree, else the shown view's id; the context id is the window's
    // context-help id. A failure is reported, not thrown.
    void OnHelpRequest(QWidget* source);
    const CDialogMessageHook& GetDialogHook() const { return dialogHook_; }

protected:
    // Builds the frame window (the control's window exists from construction on) in its natural
    // size, the extent the frame application first gives the control.
    explicit CFdtActiveXImpl(std::u16string progId);
    CFdtActiveXImpl(std::u16string progId, QSize naturalSize);
    virtual ~CFdtActiveXImpl();
    void SetEditModel(IUIEditModel* model) { editModel_ = model; }

private:
    void CreateFrame();
    void TearDown();
    void Unregister();

    com::ComPtr<IUnknown> dtm_;
    std::u16string invokeId_;
    bool dataSetLocked_ = false;
    QPointer<CControlFrame> window_;
    CFdtSplitterWindow* splitter_ = nullptr;
    CNavigationArea* navigation_ = nullptr;
    CStatusArea* status_ = nullptr;
    CIdentificationArea* identification_ = nullptr;
    CActionArea* action_ = nullptr;
    CToolbarArea* toolbar_ = nullptr;
    CDialogMessageHook dialogHook_;
    CUIController controller_;
    std::u16string progId_;
    QSize naturalSize_;
    IUIEditModel* editModel_ = nullptr;
    bool layoutReady_ = false;
    bool tornDown_ = false;
    CTextProvider textProvider_;
    std::u16string functionCall_;
};

} // namespace uiframework
