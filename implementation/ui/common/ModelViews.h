#pragma once
// What the view controls' edit models do alike with their controller: the help button, the frame
// around their one view, and finding that view.
#include "implementation/uiframework/core/IApplicationView.h"
#include "implementation/uiframework/core/IUIController.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace uiframework {
class IActionArea;
class ITextResource;
}

namespace ui {

struct ActionButton {
    int id;
    const char16_t* key; // the label is the text of this key
    bool leftAligned;
};

// Adds the buttons to the action area in their order, labelled by the texts of their keys, then
// enables the help button as EnableHelpButton does. The action area, or null without one.
uiframework::IActionArea* AddActionButtons(uiframework::IUIController* controller, uiframework::ITextResource* texts,
                                           std::initializer_list<ActionButton> buttons, int helpActionId);

// Enables the help button only while the frame allows private dialogs; nothing without controller
// or action area.
void EnableHelpButton(uiframework::IUIController* controller, int helpActionId);

// Hides the tool bar and the navigation tree and hands the controller the layout description.
void SetupSingleViewFrame(uiframework::IUIController* controller, const std::u16string& layoutDescription);

// Registers the initialised view under its id and shows it; false (and the view deleted) when the
// controller refuses it.
bool AddAndShowView(uiframework::IUIController* controller, std::unique_ptr<uiframework::IApplicationView> view,
                    int viewId);

// Gives the new view its controller and id, initialises it (a failing initialisation deletes it)
// and adds and shows it; the view, or null when the controller refused it.
template <class View>
View* ShowNewView(uiframework::IUIController* controller, std::unique_ptr<View> view, int viewId)
{
    view->SetController(controller);
    view->SetViewId(static_cast<unsigned>(viewId));
    view->OnInitDialog();
    View* shown = view.get();
    return AddAndShowView(controller, std::move(view), viewId) ? shown : nullptr;
}

// The view registered under the id when it is a View; null without controller.
template <class View>
View* FindView(uiframework::IUIController* controller, int viewId)
{
    return controller != nullptr ? dynamic_cast<View*>(controller->FindApplicationView(viewId)) : nullptr;
}

// The current application view when it is a View; null without controller.
template <class View>
View* ActiveView(uiframework::IUIController* controller)
{
    return controller != nullptr ? FindView<View>(controller, controller->GetActiveViewId()) : nullptr;
}

// Sets the status bar's data source when there is a status bar.
void SetStatusDataSource(uiframework::IUIController* controller, int source);

} // namespace ui
