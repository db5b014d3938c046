#pragma once
// What the controller needs of an application view (a page of the right splitter pane). A view owns
// its window and deletes it with itself; it holds it in a QPointer, since the frame may go first.
#include <cstdint>
#include <string>

class QWidget;

namespace uiframework {

class IApplicationView {
public:
    virtual ~IApplicationView() = default;
    virtual QWidget* GetWindow() = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual bool IsActive() = 0;
    virtual void OnNotify(int32_t id, const std::u16string& text) = 0;
    virtual void SetControlData(const std::u16string& controlData) = 0;
    virtual void RefreshControls() = 0;
    // 0 when nothing to report; the navigation tree shows the largest state of a subtree.
    virtual int GetViewState() = 0;
};

} // namespace uiframework
