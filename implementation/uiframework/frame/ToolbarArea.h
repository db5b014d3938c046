/*
 * Declares a tool bar that is a Qt widget and also implements the framework's tool-bar, update and
 * visibility interfaces, so one object can be handed over in each of these roles. It borrows the
 * controller and the text provider, and both may be null.
 */
#pragma once
// The tool bar of a control: 16 x 15 images whose commands become action events.
#include "implementation/uiframework/core/IInternalUpdateUI.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"

#include <QToolBar>

#include <map>

class QAction;
class QIcon;

namespace uiframework {

class ITextResource;
class IUIController;

class CToolbarArea : public QToolBar, public IInternalUpdateUI, public IToolbarArea, public IWindowVisibility {
public:
    // Longer button texts are cut here and "..." appended.
    static constexpr int kMaxTextLength = 255;

    explicit CToolbarArea(QWidget* parent = nullptr);

    // Not owned: the controller must outlive the clicks or be reset to null before it goes.
    void SetController(IUIController* controller) { controller_ = controller; }
    void SetTextProvider(ITextResource* provider) { provider_ = provider; }
    // Status notifications change nothing here; buttons change through the methods below.
    void UpdateUI(int32_t, const std::u16string&) override {}

    void AddIconButton(int command, int iconId, int type, const std::u16string& text) override;
    void AddResourceButton(int command, int resourceId, int type, const std::u16string& text) override;
    void AddFileButton(int command, const std::u16string& path, int type, const std::u16string& text) override;
    void RemoveButton(int command) override;
    void EnableButton(int command, bool enable) override;
    void AddSeparator() override;
    std::u16string GetToolTipText(int command) override;

    void SetVisible(bool visible) override
    {
        // Remembers the requested state. QWidget::isVisible would also be false while a parent
        // window is hidden, which IsVisible must not report.
        visible_ = visible;
        setVisible(visible);
    }
    bool IsVisible() override { return visible_; }

    QAction* FindButton(int command) const;

private:
    void AddButton(int command, const QIcon& icon, int type, const std::u16string& text);
    void Triggered(int command);

    IUIController* controller_ = nullptr;
    ITextResource* provider_ = nullptr;
    bool visible_ = true;
    // The tool bar owns the actions as their Qt parent; the map only finds them by command.
    std::map<int, QAction*> buttons_;
};

} // namespace uiframework
