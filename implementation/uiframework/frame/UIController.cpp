/*
 * Connects the areas of a control window, its views and the edit model. Views are owned in views_
 * by id, and ShowApplicationView puts one into the splitter's right pane, first asking the edit
 * model by event for a view that is not registered yet. Notify hands a message to the area sinks
 * and the edit model, then to the views. Splitter, areas and edit model are borrowed and not
 * deleted here.
 */
#include "implementation/uiframework/frame/UIController.h"

#include "implementation/uiframework/core/Choice.h"
#include "implementation/uiframework/core/EditModelBase.h"
#include "implementation/uiframework/core/IApplicationView.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"
#include "implementation/uiframework/frame/DialogMessageHook.h"
#include "implementation/uiframework/frame/FdtSplitterWindow.h"
#include "implementation/uiframework/views/LayoutDescriptionParser.h"

#include <QWidget>

#include <stdexcept>

namespace uiframework {
namespace {

constexpr int kViewSlot = 1;  // the pane of the shown view in the Tab cycle

} // namespace

// The replaced window is hidden and left without a parent, so the splitter no longer deletes it;
// its view remains responsible for it. Index 1 places the new window right of the navigation pane.
void CFdtSplitterWindow::setRightPane(QWidget* window)
{
    if (rightPane() == window)
        return;
    if (QWidget* old = rightPane()) {
        old->hide();
        old->setParent(nullptr);
    }
    insertWidget(1, window);
}

// The default layout parser asks the controller for splitter, navigation area and text provider at
// each call, so these may be set after construction.
CUIController::CUIController()
    : layoutParser_([](CUIController& controller, const std::u16string& layout) {
          CLayoutDescriptionParser parser;
          parser.Init(controller.GetSplitter(), &controller, controller.GetNavigationArea(),
                      controller.GetTextProvider());
          parser.Parse(layout);
      })
{
}

// An earlier explicit Shutdown does no harm: the second run finds no views and null pointers.
CUIController::~CUIController() { Shutdown(); }

bool CUIController::FireEvent(CUIEventBase& event)
{
    // Busy while the edit model handles an event, also when it throws.
    CAutoFlag busy(busy_);
    // Without an edit model the event counts as not handled.
    return editModel_ != nullptr && editModel_->OnEvent(event);
}

IApplicationView* CUIController::FindApplicationView(int viewId)
{
    const auto it = views_.find(static_cast<unsigned>(viewId));
    return it != views_.end() ? it->second.get() : nullptr;
}

void CUIController::ShowApplicationView(int viewId)
{
    if (splitter_ == nullptr)
        return;
    IApplicationView* view = FindApplicationView(viewId);
    if (view == nullptr) {
        // The edit model can create the view and register it with AddApplicationView while it
        // handles this event, hence the second lookup. If there is still no view, the shown one
        // stays untouched.
        CViewRequestEvent request(viewId);
        FireEvent(request);
        view = FindApplicationView(viewId);
        if (view == nullptr)
            return;
    }
    if (QWidget* shown = splitter_->rightPane()) {
        // The view to deactivate is found by its window, not by activeViewId_. Showing the current
        // view again therefore deactivates and hides it, then shows and activates it anew.
        for (auto& [id, registered] : views_)
            if (registered->GetWindow() == shown) {
                registered->Deactivate();
                break;
            }
        shown->hide();
    }
    QWidget* window = view->GetWindow();
    if (window == nullptr)
        return;
    splitter_->setRightPane(window);
    window->show();
    if (dialogHook_ != nullptr)
        CDialogMessageHook::AddWindow(dialogHook_, kViewSlot, window);
    // Set before Activate, so a notification raised during activation already reaches the new
    // view.
    activeViewId_ = viewId;
    view->Activate();
    // Sent last, so the edit model finds the view placed, shown and activated.
    CViewActivatedEvent activated(viewId);
    FireEvent(activated);
}

void CUIController::SetControlData(int viewId, const std::u16string& controlData)
{
    if (IApplicationView* view = FindApplicationView(viewId))
        view->SetControlData(controlData);
}

void CUIController::SetLayoutDescription(const std::u16string& layout)
{
    if (!layout.empty() && navigation_ != nullptr && layoutParser_)
        layoutParser_(*this, layout);
}

bool CUIController::AddApplicationView(int viewId, IApplicationView* view)
{
    // Takes ownership at once, so the view is deleted if the insertion throws. After a true result
    // views_ owns it.
    std::unique_ptr<IApplicationView> owned(view);
    if (view == nullptr || views_.count(static_cast<unsigned>(viewId)) != 0) {
        owned.release();  // not ours to delete: the caller keeps it
        return false;
    }
    views_.emplace(static_cast<unsigned>(viewId), std::move(owned));
    return true;
}

QWidget* CUIController::GetParentWindow() { return splitter_; }

void CUIController::DetachWindow(IApplicationView& view)
{
    if (QWidget* window = view.GetWindow()) {
        window->hide();
        // Only a window directly in the splitter is taken out. Without this the splitter would
        // still hold it as a child and delete it with itself.
        if (splitter_ != nullptr && window->parentWidget() == splitter_)
            window->setParent(nullptr);
    }
}

// Deletes the view whether or not it is registered, so the caller's pointer is invalid afterwards.
// The window is detached first, while the view can still supply it.
void CUIController::DestroyApplicationView(IApplicationView* view)
{
    if (view == nullptr)
        return;
    DetachWindow(*view);
    for (auto it = views_.begin(); it != views_.end(); ++it)
        if (it->second.get() == view) {
            if (activeViewId_ == static_cast<int>(it->first))
                activeViewId_ = -1;
            views_.erase(it);
            return;
        }
    delete view;
}

void CUIController::RemoveAllApplicationViews()
{
    for (auto& [id, view] : views_)
        DetachWindow(*view);
    views_.clear();
    activeViewId_ = -1;
}

void CUIController::RemoveApplicationView(int viewId)
{
    // An unknown id yields null, which DestroyApplicationView ignores.
    DestroyApplicationView(FindApplicationView(viewId));
}

void CUIController::Relayout()
{
    if (relayout_)
        relayout_();
}

void CUIController::HideActionArea(bool hide)
{
    if (actionVisibility_ != nullptr)
        actionVisibility_->SetVisible(!hide);
    Relayout();
}

void CUIController::HideToolbarArea(bool hide)
{
    if (toolbarVisibility_ != nullptr)
        toolbarVisibility_->SetVisible(!hide);
    Relayout();
}

void CUIController::HideStatusArea(bool hide)
{
    if (statusVisibility_ != nullptr)
        statusVisibility_->SetVisible(!hide);
    Relayout();
}

void CUIController::HideNavigationArea(bool hide)
{
    if (editModel_ == nullptr || splitter_ == nullptr || splitter_->count() == 0)
        return;
    QWidget* left = splitter_->widget(0);
    if (hide) {
        // Keeps the splitter from ending up with both panes hidden.
        if (QWidget* right = splitter_->rightPane())
            right->show();
        left->hide();
    } else {
        left->show();
    }
}

bool CUIController::IsNavigationAreaHidden()
{
    // isHidden tests the pane's own hidden flag, so a pane is not reported hidden merely because
    // its whole window is not shown.
    return splitter_ != nullptr && splitter_->count() > 0 && splitter_->widget(0)->isHidden();
}

void CUIController::ShowHelp(int viewId, int contextId)
{
    if (editModel_ != nullptr)
        editModel_->ShowHelp(viewId, contextId);
}

void CUIController::SetUserLevel(const std::u16string& level)
{
    // Status documents can repeat the level; an unchanged one must not refresh every view.
    if (level == userLevel_)
        return;
    userLevel_ = level;
    RefreshAllViews();
}

// Without an edit model nothing forbids editing, so the answer is true.
bool CUIController::IsEditAllowed() { return editModel_ == nullptr || editModel_->IsEditAllowed(); }

void CUIController::RefreshAllViews()
{
    for (auto& [id, view] : views_)
        view->RefreshControls();
}

bool CUIController::OnViewStateChanged(int viewId)
{
    if (navigation_ != nullptr)
        navigation_->OnViewStateChanged(viewId);
    if (editModel_ != nullptr)
        editModel_->OnViewStateChanged(viewId);
    return true;
}

// The three pointers are borrowed and each may be null; Notify and HideActionArea test the one
// they use.
void CUIController::SetActionArea(IActionArea* area, IInternalUpdateUI* sink, IWindowVisibility* visibility)
{
    action_ = area;
    actionSink_ = sink;
    actionVisibility_ = visibility;
}

void CUIController::SetIdentificationArea(IIdentificationArea* area, IInternalUpdateUI* sink)
{
    identification_ = area;
    identificationSink_ = sink;
}

void CUIController::SetStatusArea(IStatusArea* area, IInternalUpdateUI* sink, IWindowVisibility* visibility)
{
    status_ = area;
    statusSink_ = sink;
    statusVisibility_ = visibility;
}

void CUIController::SetToolbarArea(IToolbarArea* area, IInternalUpdateUI* sink, IWindowVisibility* visibility)
{
    toolbar_ = area;
    toolbarSink_ = sink;
    toolbarVisibility_ = visibility;
}

void CUIController::Notify(int32_t id, const std::u16string& text)
{
    // The controller reads the document before passing it on: one that does not parse throws
    // before a sink or view sees it, and a new user level has refreshed the views before they are
    // notified.
    if (id == 1) {
        const auto document = LoadXmlText(text);
        if (!document)
            throw std::runtime_error("status document does not parse");
        const auto root = document->asNode();
        const std::u16string privateDialogs = ReadXPathValue(root, "//@isPrivateDialogEnabled", u"");
        if (!privateDialogs.empty())
            privateDialogEnabled_ = privateDialogs == u"1";
        const std::u16string level = ReadXPathValue(root, "//@userLevel", u"");
        if (!level.empty())
            SetUserLevel(level);
    }
    // The order is fixed: action area, edit model, identification, status, tool bar. An exception
    // from one of them ends the round, and those after it and the views get nothing.
    for (IInternalUpdateUI* sink : {actionSink_, static_cast<IInternalUpdateUI*>(editModel_), identificationSink_,
                                    statusSink_, toolbarSink_})
        if (sink != nullptr)
            sink->UpdateUI(id, text);
    if (notifyAllPages_) {
        for (auto& [viewId, view] : views_)
            view->OnNotify(id, text);
    } else if (IApplicationView* active = FindApplicationView(activeViewId_)) {
        active->OnNotify(id, text);
    }
}

void CUIController::Shutdown()
{
    // The hook must drop the view's window from its slot before the views are destroyed below.
    if (dialogHook_ != nullptr)
        CDialogMessageHook::RemoveWindow(dialogHook_, kViewSlot);
    dialogHook_ = nullptr;
    for (auto& [id, view] : views_) {
        bool destroy = true;
        // Shutdown also runs from the destructor, where an escaping exception would end the
        // program. Swallowing it per view also lets the remaining views be deactivated.
        try {
            if (view->IsActive())
                view->Deactivate();
        } catch (...) {
            destroy = false;
        }
        if (destroy) {
            try {
                DetachWindow(*view);
            } catch (...) {
            }
        }
    }
    // The views are deleted before the pointers below are cleared, so a view can still reach the
    // splitter and the edit model through the controller while it is destroyed.
    views_.clear();
    activeViewId_ = -1;
    action_ = nullptr;
    actionSink_ = nullptr;
    actionVisibility_ = nullptr;
    splitter_ = nullptr;
    status_ = nullptr;
    statusSink_ = nullptr;
    statusVisibility_ = nullptr;
    toolbar_ = nullptr;
    toolbarSink_ = nullptr;
    toolbarVisibility_ = nullptr;
    identification_ = nullptr;
    identificationSink_ = nullptr;
    editModel_ = nullptr;
}

} // namespace uiframework
