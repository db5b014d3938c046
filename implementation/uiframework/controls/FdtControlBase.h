#pragma once
// What every control of a view shares: identity, the state flags a ControlData element carries,
// the arrangement numbers of label, status icon, value window and unit, the status with its icon
// and tool-tip, and the readers of the common ControlData attributes.
#include "implementation/uiframework/core/FdtControl.h"
#include "implementation/uiframework/core/LayoutItem.h"

#include <QPointer>

#include <string>
#include <vector>

class QFont;
class QRect;
class QWidget;

namespace msxml {
class XmlNode;
}

namespace uiframework {

class CControlEventBase;
class IApplicationView;
class IUIController;

class CFdtControlBase : public IFdtControl, public ILayoutItem {
public:
    CFdtControlBase(int32_t controlId, IApplicationView* view, IUIController* controller, bool iconTooltips = false);
    ~CFdtControlBase() override;
    CFdtControlBase(const CFdtControlBase&) = delete;
    CFdtControlBase& operator=(const CFdtControlBase&) = delete;

    int32_t GetControlId() override { return controlId_; }
    std::u16string GetTag() override { return tag_; }
    void SetViewId(int32_t viewId) override { viewId_ = viewId; }
    int32_t GetViewId() const { return viewId_; }
    void LoadControlData(const msxml::XmlNode&) override {}
    int GetStatus() override { return status_; }
    ILayoutItem* GetLayoutItem() override { return this; }
    // The union of the control's windows (0 x 0 at 0, 0 without any), in the view's client
    // coordinates; SetPosition moves them all by one offset so that its corner lands on x, y.
    LayoutSize GetSize() override;
    LayoutPoint GetPosition() override;
    void SetPosition(int x, int y) override;
    // The enabled flag and the controller's edit permission, asked anew on every call.
    virtual bool IsEnabled();
    IUIController* GetController() const { return controller_; }
    // Shows a shared icon in a status-icon window.
    virtual void SetStatusIcon(QWidget* window, int iconId);

    void SetValueWidth(int width) { valueWidth_ = width; }
    void SetValueHeight(int height) { valueHeight_ = height; }
    int GetValueWidth() const { return valueWidth_; }
    int GetValueHeight() const { return valueHeight_; }
    int GetLabelWidth() const { return labelWidth_; }
    int GetLabelHeight() const { return labelHeight_; }
    // Lines other than 0 and 1 (compared unsigned) size the label for n lines of the view's font.
    void SetLabelLines(int lines);
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool IsReadOnly() const { return readOnly_; }
    void SetAttached(bool attached) { attached_ = attached; }
    bool IsAttached() const { return attached_; }
    void SetAvailable(bool available) { available_ = available; }
    bool IsAvailable() const { return available_; }
    void SetModified(bool modified) { modified_ = modified; }
    bool IsModifiedFlag() const { return modified_; }
    bool IsRefreshing() const { return refreshing_; }
    bool HasSemanticError() const { return semanticError_; }
    void SetTag(const std::u16string& tag) { tag_ = tag; }
    void SetGroupType(int32_t group) { groupType_ = group; }
    void SetSemanticError(const std::u16string& text);
    void ClearSemanticError();
    std::u16string GetSemanticError() const { return semanticErrorText_; }
    // The tool-tip text of status 1, 2 or 3; empty for the others.
    std::u16string GetStatusText(int status) const;
    // The width of the text in the view's window, in the given font or the window's own.
    int MeasureTextWidth(const std::u16string& text, const QFont* font = nullptr) const;
    // Shows a shared icon in a label window and remembers its id there.
    static void ShowSharedIcon(QWidget* window, int iconId);
    // The shared icon id a status-icon window shows (0: none).
    static int ShownIconId(const QWidget* window);

    void ReadModified(const msxml::XmlNode& element);
    void ReadAvailable(const msxml::XmlNode& element);
    void ReadRefreshing(const msxml::XmlNode& element);
    void ReadSemanticError(const msxml::XmlNode& element);
    void ReadLabel(const msxml::XmlNode& element, QWidget* window);
    void ReadUnit(const msxml::XmlNode& element, QWidget* window);
    void ReadTooltip(const msxml::XmlNode& element, QWidget* window);

    static void UniteWindowRect(QRect& rectangle, const QWidget* window);
    static void OffsetWindow(QWidget* window, int dx, int dy);
    static void SetWindowTextFrom(QWidget* window, const std::u16string& text);
    static std::u16string GetWindowTextOf(const QWidget* window);

protected:
    // The union of the windows' rectangles in the view's client coordinates.
    static QRect BoundingRectOf(const std::vector<QWidget*>& windows);
    // The arrangement of a row control: label (the current label width x 32), icon, a 150 x 24
    // value window, a 50 x 24 unit.
    void UseRowLayout();
    // Label and status icon at the start of the row, children of the view's window.
    void CreateLabelAndIcon();
    // The unit text after the value window.
    void CreateUnit();
    // The windows the control shows, in the order they are measured and moved.
    virtual std::vector<QWidget*> GetWindows() { return {}; }
    // x of the value window.
    int ValueLeft() const { return labelWidth_ + labelToIconGap_ + 16 + iconToValueGap_; }
    QWidget* ViewWindow() const;
    // Shows the status: icon, tool-tip (the status text for 1-3 with icon tool-tips on) and, when
    // it changed, the view's state.
    void ShowStatus(int status, std::u16string tip);
    // The status by the first case that holds: not available, refreshing (when the control shows
    // it), invalid by its validator, semantic error, modified, valid.
    void ShowStatusOfState(bool showsRefreshing, bool valid = true, const std::u16string& validationMessage = {});
    // Raises the event through the controller; a rejected event's reply becomes the semantic error.
    // False without a controller.
    bool FireControlEvent(CControlEventBase& event);
    // enabled from "./@enabled" (a boolean text) when present, else true.
    void ReadEnabled(const msxml::XmlNode& element);
    // visible from "./@visible" when present, else true.
    static bool ReadVisible(const msxml::XmlNode& element);

    IApplicationView* view_;
    IUIController* controller_;
    int32_t controlId_;
    int32_t viewId_ = 0;
    std::u16string tag_;
    bool semanticError_ = false;
    std::u16string semanticErrorText_;
    bool modified_ = false;
    bool available_ = true;
    bool attached_ = false;
    bool refreshing_ = false;
    bool enabled_ = true;
    bool readOnly_ = false;
    int labelWidth_ = 0;
    int labelHeight_ = 0;
    int labelToIconGap_ = 0;
    int iconToValueGap_ = 0;
    int valueWidth_ = 0;
    int valueHeight_ = 0;
    int valueToUnitGap_ = 0;
    int unitWidth_ = 0;
    int unitHeight_ = 0;
    int labelLines_ = 1;
    int status_ = 0;
    bool iconTooltips_;
    QPointer<QWidget> label_;
    QPointer<QWidget> icon_;
    QPointer<QWidget> unit_;
};

} // namespace uiframework
