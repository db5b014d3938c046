/*
 * Implements a push button whose click travels through the controller as an action event. The
 * button is either built by Create or handed in through Attach, and both end in ConnectClicks,
 * which ties its clicked signal to OnClicked. Loading an element sets tool-tip, enabled flag and
 * label, then Refresh passes the resulting state to the widget.
 */
#include "implementation/uiframework/controls/FdtButtonControl.h"

#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/LayoutTexts.h"
#include "implementation/uiframework/core/SlotGuard.h"
#include "implementation/uiframework/core/UIEvents.h"
#include "implementation/uiframework/core/XmlHelpers.h"

#include <QPushButton>

namespace uiframework {

CFdtButtonControl::CFdtButtonControl(int32_t controlId, IApplicationView* view, IUIController* controller)
    : CFdtControlBase(controlId, view, controller, false)
{
    valueWidth_ = 150;
    valueHeight_ = 28;
}

CFdtButtonControl::~CFdtButtonControl() { Destroy(); }

void CFdtButtonControl::Create()
{
    auto* button = new QPushButton(ViewWindow());
    button->setGeometry(0, 0, valueWidth_, valueHeight_);
    button->show();
    button_ = button;
    ConnectClicks();
}

void CFdtButtonControl::Attach(QPushButton* button)
{
    attached_ = true;
    button_ = button;
    ConnectClicks();
}

void CFdtButtonControl::ConnectClicks()
{
    // The connection lives as long as this receiver. Replacing it drops an earlier connection, so
    // attaching a second button leaves the first one's clicks unheard.
    receiver_ = std::make_unique<QObject>();
    if (button_ != nullptr)
        QObject::connect(button_, &QPushButton::clicked, receiver_.get(), [this] {
            RunGuarded(GetController(), "button", [this] { OnClicked(); });
        });
}

std::vector<QWidget*> CFdtButtonControl::GetWindows() { return {button_.data()}; }

void CFdtButtonControl::Destroy()
{
    // Goes first so that no click can reach this control any more. An attached button is left to
    // its owner. After a delete the QPointer is null, so the destructor may run this again after
    // an explicit call.
    receiver_.reset();
    if (!attached_)
        delete button_.data();
}

void CFdtButtonControl::SetLabel(const std::u16string& label) { SetWindowTextFrom(button_, label); }
std::u16string CFdtButtonControl::GetTypeName() { return std::u16string(layout::kButtonControl); }

void CFdtButtonControl::LoadControlData(const msxml::XmlNode& element)
{
    ReadTooltip(element, button_);
    ReadEnabled(element);
    // Without the attribute the present text stays.
    if (element.selectSingleNode("./@label"))
        SetLabel(ReadXPathValue(element, "./@label", u""));
    Refresh();
}

void CFdtButtonControl::Refresh()
{
    // IsEnabled also asks the controller, so call this again when the edit permission changes.
    if (button_ != nullptr)
        button_->setEnabled(IsEnabled());
}

void CFdtButtonControl::OnClicked()
{
    if (controller_ == nullptr)
        return;
    CActionEvent event(actionId_, CActionEvent::kPlainButton, tag_);
    controller_->FireEvent(event);
}

} // namespace uiframework
