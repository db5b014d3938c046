/*
 * Declares a button control that holds its widget through a QPointer and its click connection
 * through a separate receiver object.
 */
#pragma once
// A push button that raises an action.
#include "implementation/uiframework/controls/FdtControlBase.h"

#include <QPointer>

#include <memory>

class QPushButton;

namespace uiframework {

class CFdtButtonControl : public CFdtControlBase {
public:
    CFdtButtonControl(int32_t controlId, IApplicationView* view, IUIController* controller);
    ~CFdtButtonControl() override;

    void Create() override;
    void Destroy() override;
    void SetLabel(const std::u16string& label) override;
    std::u16string GetTypeName() override;
    void LoadControlData(const msxml::XmlNode& controlData) override;
    void Refresh() override;
    std::vector<QWidget*> GetWindows() override;

    void SetActionId(int32_t actionId) { actionId_ = actionId; }
    int32_t GetActionId() const { return actionId_; }
    void Attach(QPushButton* button);
    void OnClicked();
    QPushButton* GetButton() const { return button_; }

private:
    void ConnectClicks();

    // Sent with every click event; -1 until SetActionId is called.
    int32_t actionId_ = -1;
    // Turns null when the widget is deleted elsewhere, for example by its parent window, so
    // methods test it before use.
    QPointer<QPushButton> button_;
    std::unique_ptr<QObject> receiver_;
};

} // namespace uiframework
