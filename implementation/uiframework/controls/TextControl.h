#pragma once
// The editable text field of one parameter (label, status icon, edit, unit on one row) and the
// read-only static text.
#include "implementation/uiframework/controls/FdtControlBase.h"

#include <QPointer>

#include <memory>
#include <optional>

class QLineEdit;
class QRect;

namespace uiframework {

class CFdtEdit;
class IValidator;

class CFdtTextControl : public CFdtControlBase {
public:
    CFdtTextControl(int32_t controlId, IApplicationView* view, IUIController* controller, bool iconTooltips = false);
    ~CFdtTextControl() override;

    void Create() override;
    void Destroy() override;
    void SetLabel(const std::u16string& label) override;
    std::u16string GetTypeName() override;
    // Errors inside end the load silently; events stay blocked while it runs.
    void LoadControlData(const msxml::XmlNode& controlData) override;
    void Refresh() override;
    std::vector<QWidget*> GetWindows() override;

    // Binds the control to existing windows instead of creating its own; answers whether there is
    // a unit window.
    virtual bool Attach(QWidget* label, QWidget* icon, QLineEdit* edit, QWidget* unit);
    virtual void Detach();
    virtual void SetUnit(const std::u16string& unit);
    virtual void SetValidator(std::unique_ptr<IValidator> validator);
    virtual QRect GetBoundingRect();
    // A negative length is ignored; otherwise limits the edit and cuts a longer text.
    virtual void SetStringLength(int length);
    virtual void Show(bool visible);
    virtual bool Validate();
    virtual void UpdateStatus();
    virtual bool IsModified() { return IsModifiedFlag(); }
    virtual std::u16string GetValidationMessage() { return validationMessage_; }
    // Raises the text-data-set event when the user changed the text.
    virtual void Commit();
    // A typed character; true consumes it (the edit never sees it).
    virtual bool OnChar(char16_t) { return false; }
    // A paste request; false swallows it.
    virtual bool OnPaste() { return true; }

    void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }
    int GetStringLength() const { return stringLength_; }
    QLineEdit* GetEdit() const;
    QWidget* GetLabelWindow() const { return label_; }
    QWidget* GetIconWindow() const { return icon_; }
    QWidget* GetUnitWindow() const { return unit_; }
    bool AreEventsBlocked() const { return eventsBlocked_; }

    // Handlers of the edit's messages.
    virtual void OnKeyUp(int key);
    virtual void OnKillFocus();
    virtual void OnChange();

protected:
    // The text the event carries for the window's text; none stops the commit (the control then
    // shows why).
    virtual std::optional<std::u16string> EventText(const std::u16string& windowText) { return windowText; }
    void Truncate();
    void HookEdit();

    std::unique_ptr<IValidator> validator_;
    std::u16string validationMessage_;
    QPointer<CFdtEdit> edit_;
    QPointer<QLineEdit> attachedEdit_;
    bool eventsBlocked_ = false;
    bool autoSize_ = false;
    int stringLength_ = -1;
    std::unique_ptr<QObject> filter_;
};

class CFdtStaticTextControl : public CFdtControlBase {
public:
    CFdtStaticTextControl(int32_t controlId, IApplicationView* view, IUIController* controller);
    ~CFdtStaticTextControl() override;

    void Create() override;
    void Destroy() override;
    void SetLabel(const std::u16string& label) override;
    std::u16string GetTypeName() override;
    // Errors reach the caller.
    void LoadControlData(const msxml::XmlNode& controlData) override;
    void Refresh() override {}
    std::vector<QWidget*> GetWindows() override;
    QWidget* GetWindow() const { return window_; }

protected:
    QPointer<QWidget> window_;
};


} // namespace uiframework
