/*
 * Puts one application view into a controller's frame and sets up what surrounds it: the action
 * buttons, the hidden side areas and the status source. The functions work through the controller
 * they are given and keep nothing between calls. The action area and the status area may be
 * absent, so the functions that use them test for null first.
 */
#include "implementation/ui/common/ModelViews.h"

#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"

using namespace uiframework;

namespace ui {

void EnableHelpButton(IUIController* controller, int helpActionId)
{
    if (controller != nullptr && controller->GetActionArea() != nullptr)
        controller->GetActionArea()->EnableButton(helpActionId, controller->IsPrivateDialogEnabled());
}

IActionArea* AddActionButtons(IUIController* controller, ITextResource* texts,
                              std::initializer_list<ActionButton> buttons, int helpActionId)
{
    IActionArea* actions = controller->GetActionArea();
    if (actions == nullptr)
        return nullptr;
    for (const ActionButton& button : buttons)
        actions->AddButton(button.id, texts->GetTextOfKey(button.key), button.leftAligned);
    // Comes after the loop because the help button may be one of those just added.
    EnableHelpButton(controller, helpActionId);
    return actions;
}

void SetupSingleViewFrame(IUIController* controller, const std::u16string& layoutDescription)
{
    controller->HideToolbarArea(true);
    controller->HideNavigationArea(true);
    controller->SetLayoutDescription(layoutDescription);
}

bool AddAndShowView(IUIController* controller, std::unique_ptr<IApplicationView> view, int viewId)
{
    // The controller owns a view it registers; a refused one stays ours and goes here.
    if (!controller->AddApplicationView(viewId, view.get()))
        return false;
    // Ownership is given up before the view is shown: once the controller has accepted it, a
    // second delete from here, even after a throwing show, would hit the controller's view.
    view.release();
    controller->ShowApplicationView(viewId);
    return true;
}

void SetStatusDataSource(IUIController* controller, int source)
{
    if (controller->GetStatusArea() != nullptr)
        controller->GetStatusArea()->SetDataSource(source);
}

} // namespace ui
