/*
 * Keeps tool-bar buttons by command number and turns their clicks into action events for the
 * controller. The public methods that add a button differ in where the image comes from and meet
 * in AddButton, which creates the action and records it in buttons_. A click runs Triggered, which
 * looks the action up by its command and fires the event; without a controller the click has no
 * effect.
 */
#include "implementation/uiframework/frame/ToolbarArea.h"

#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/SlotGuard.h"
#include "implementation/uiframework/core/UIEvents.h"
#include "implementation/uiframework/core/UITexts.h"
#include "implementation/uiframework/frame/QtText.h"
#include "implementation/uiframework/frame/SharedIcons.h"

#include <QAction>
#include <QBitmap>
#include <QPixmap>

namespace uiframework {

CToolbarArea::CToolbarArea(QWidget* parent) : QToolBar(parent)
{
    setIconSize(QSize(16, 15));
    setMovable(false);
    setFloatable(false);
}

QAction* CToolbarArea::FindButton(int command) const
{
    const auto it = buttons_.find(command);
    return it != buttons_.end() ? it->second : nullptr;
}

void CToolbarArea::AddIconButton(int command, int iconId, int type, const std::u16string& text)
{
    AddButton(command, LookupResourceIcon(iconId), type, text);
}

void CToolbarArea::AddResourceButton(int command, int resourceId, int type, const std::u16string& text)
{
    const QPixmap image(ModuleBitmapPath(resourceId));
    // An image that cannot be loaded adds no button, and the caller is not told.
    if (image.isNull())
        return;
    QPixmap shown = image.scaled(16, 15);
    // Black pixels become transparent. The mask is made after scaling because it must have the
    // same size as the pixmap.
    shown.setMask(shown.createMaskFromColor(Qt::black));
    AddButton(command, QIcon(shown), type, text);
}

void CToolbarArea::AddFileButton(int command, const std::u16string& path, int type, const std::u16string& text)
{
    const QPixmap image(ToQString(path));
    if (image.isNull())
        return;
    AddButton(command, QIcon(image.scaled(16, 15)), type, text);
}

void CToolbarArea::AddButton(int command, const QIcon& icon, int type, const std::u16string& text)
{
    if (icon.isNull())
        return;
    std::u16string shown = text;
    // The limit counts UTF-16 units without the dots: a text of 300 units ends up as 255 + 3 =
    // 258.
    if (shown.size() > kMaxTextLength)
        shown = shown.substr(0, kMaxTextLength) + u"...";
    QAction* action = addAction(icon, ToQString(shown));
    // Type 0 is a checked check button, 1 an unchecked one and 2 a plain button; other values give
    // a plain button that is disabled.
    action->setCheckable(type == 0 || type == 1);
    action->setChecked(type == 0);
    action->setEnabled(type >= 0 && type <= 2);
    connect(action, &QAction::triggered, this, [this, command] { Triggered(command); });
    buttons_[command] = action;
}

void CToolbarArea::RemoveButton(int command)
{
    if (QAction* action = FindButton(command)) {
        removeAction(action);
        delete action;
        // The entry must go with the action, or FindButton would hand out a dangling pointer.
        buttons_.erase(command);
    }
}

void CToolbarArea::EnableButton(int command, bool enable)
{
    if (QAction* action = FindButton(command))
        action->setEnabled(enable);
}

void CToolbarArea::AddSeparator() { addSeparator(); }

std::u16string CToolbarArea::GetToolTipText(int command)
{
    QAction* action = FindButton(command);
    if (action == nullptr)
        return {};
    // A disabled button explains that it is disabled instead of showing its own text, and shows
    // nothing without a provider.
    if (!action->isEnabled())
        return provider_ != nullptr ? provider_->GetText(texts::ButtonDisabled) : std::u16string();
    return action->text().toStdU16String();
}

void CToolbarArea::Triggered(int command)
{
    if (controller_ == nullptr)
        return;
    QAction* action = FindButton(command);
    // Plain buttons report 2; check buttons 0 when checked after the click, 1 when not.
    int check = CActionEvent::kPlainButton;
    if (action != nullptr && action->isCheckable())
        check = action->isChecked() ? 0 : 1;
    RunGuarded(controller_, "tool-bar button", [&] {
        CActionEvent event(command, check);
        controller_->FireEvent(event);
    });
}

} // namespace uiframework
