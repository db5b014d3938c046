#pragma once
// An application view (a page of the right splitter pane) as the controller and its controls see
// it. A view owns its window and deletes it with itself; it holds it in a QPointer, since the frame
// may go first.
#include <cstdint>
#include <string>

class QWidget;

namespace uiframework {

class IUIController;

class IApplicationView {
public:
    virtual ~IApplicationView() = default;
    // The window the controller shows in the splitter.
    virtual QWidget* GetWindow() = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual bool IsActive() = 0;
    virtual void OnNotify(int32_t id, const std::u16string& text) = 0;
    virtual void SetControlData(const std::u16string& controlData) = 0;
    virtual void RefreshControls() = 0;
    // 0 when nothing to report; the navigation tree shows the largest state of a subtree.
    virtual int GetViewState() = 0;

    virtual unsigned GetViewId() { return 0; }
    // The window the view's controls are children of (the scrolled content of a view).
    virtual QWidget* GetWindowHandle() { return GetWindow(); }
    virtual void SetController(IUIController*) {}
    // Replaces (an empty text: clears) the tool-tip of one of the view's windows.
    virtual void SetToolTip(QWidget*, const std::u16string&) {}
    virtual void RemoveToolTip(QWidget*) {}
    // Recomputes the view state from its controls and tells the controller when it changed.
    virtual void UpdateViewState(int) {}
    // "<ListOfControls id='n'><Control tag='...'/>...</ListOfControls>"
    virtual std::u16string GetControlList() { return {}; }
};

} // namespace uiframework
