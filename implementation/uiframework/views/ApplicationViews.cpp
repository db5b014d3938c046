/*
 * Holds the controls of a layout in scrollable pages and groups such pages under tabs. Control
 * data arrives as XML and is handed to controls by tag; their statuses are condensed into one view
 * state, and a change of it is reported to the controller. A tabbed view forwards activation, data
 * and lists to its current page, while state and refresh cover all pages. Active scrolled views
 * are listed in a shared relay by plain pointer, so they leave it on deactivation or destruction.
 * Views own their controls, pages and layout manager, but Qt parents may delete the widgets first,
 * hence the guarded pointers.
 */
#include "implementation/uiframework/views/ApplicationViews.h"

#include "implementation/uiframework/core/Choice.h"
#include "implementation/uiframework/core/ControlStatus.h"
#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/FdtControl.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/LayoutManagers.h"
#include "implementation/uiframework/core/LayoutTexts.h"
#include "implementation/uiframework/core/SlotGuard.h"
#include "implementation/uiframework/core/UIEvents.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/frame/ContextHelp.h"
#include "implementation/uiframework/frame/QtText.h"
#include "platform/msxml/XmlNodeList.h"

#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>

namespace uiframework {

// ------------------------------------------------------------------------------ tool-tip relay

CToolTipRelay& CToolTipRelay::Instance()
{
    // Built on the first call and shared by all views from then on.
    static CToolTipRelay relay;
    return relay;
}

void CToolTipRelay::Uninstall()
{
    // The count does not drop below zero, and views stay listed while a use remains: after two
    // installs, the first uninstall changes only the count.
    if (uses_ > 0 && --uses_ == 0)
        views_.clear();
}

bool CToolTipRelay::AddView(IApplicationView* view)
{
    if (Contains(view))
        return false;
    views_.push_back(view);
    return true;
}

// Compares the pointer without using the view, so a view can call this from its own destructor.
bool CToolTipRelay::RemoveView(IApplicationView* view)
{
    const auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end())
        return false;
    views_.erase(it);
    return true;
}

bool CToolTipRelay::Contains(IApplicationView* view) const
{
    return std::find(views_.begin(), views_.end(), view) != views_.end();
}

// ------------------------------------------------------------------------------- scrolled view

CApplicationViewBase::CApplicationViewBase(int templateId, QWidget* parent) : templateId_(templateId)
{
    // The scroll area belongs to the parent widget and the content to the scroll area. Not being
    // resizable keeps the content at the size the layout sets, so larger content scrolls instead
    // of being squeezed.
    auto* window = new QScrollArea(parent);
    window->setFrameShape(QFrame::NoFrame);
    window->setWidgetResizable(false);
    auto* content = new QWidget;
    window->setWidget(content);
    window->hide();
    window_ = window;
    content_ = content;
}

CApplicationViewBase::~CApplicationViewBase()
{
    // The relay does not own its views; without this an active view would leave a dangling pointer
    // there.
    if (active_)
        CToolTipRelay::Instance().RemoveView(this);
    // The controls go while the window and its content still exist. If the Qt parent has already
    // deleted the window, the guarded pointer is null and the delete does nothing.
    controls_.clear();
    layoutManager_.reset();
    delete window_.data();
}

QWidget* CApplicationViewBase::GetWindow() { return window_; }

void CApplicationViewBase::SetHelpContextId(unsigned id)
{
    helpContextId_ = id;
    SetWindowContextHelpId(window_, id);
}
// The inner widget, which is the surface the divider is placed on and labels are measured with;
// GetWindow gives the scroll area around it.
QWidget* CApplicationViewBase::GetWindowHandle() { return content_; }

void CApplicationViewBase::Activate()
{
    if (active_)
        return;
    // Set together with the registration; the destructor relies on this flag to know whether it
    // must unregister.
    active_ = true;
    CToolTipRelay::Instance().AddView(this);
}

void CApplicationViewBase::Deactivate()
{
    if (!active_)
        return;
    CToolTipRelay::Instance().RemoveView(this);
    active_ = false;
}

// Takes ownership and destroys the previous manager. Controls already filed are not passed to the
// new one, so set it before adding controls.
void CApplicationViewBase::SetLayoutManager(ILayoutManager* manager) { layoutManager_.reset(manager); }

void CApplicationViewBase::SetContentSize(LayoutSize size)
{
    if (window_ == nullptr || content_ == nullptr)
        return;
    // Back to the origin first, so the resized content is shown from its top left corner.
    window_->horizontalScrollBar()->setValue(0);
    window_->verticalScrollBar()->setValue(0);
    content_->resize(size.width, size.height);
}

LayoutSize CApplicationViewBase::GetContentSize() const
{
    return content_ != nullptr ? LayoutSize{content_->width(), content_->height()} : LayoutSize{};
}

void CApplicationViewBase::CreateVerticalDivider(int x, int y, int width, int height)
{
    if (content_ == nullptr)
        return;
    auto* line = new QFrame(content_);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(x, y, width, height);
    // A child created after its parent was shown stays hidden until shown explicitly.
    line->show();
    divider_ = line;
}

bool CApplicationViewBase::AddControl(IFdtControl* control)
{
    if (control == nullptr)
        return false;
    const int32_t id = control->GetControlId();
    // Refused before ownership changes, so the caller must still delete the control.
    if (controls_.count(id) != 0)
        return false;
    // From here the view owns the control, and the caller has to give up its own hold on it.
    controls_.emplace(id, std::unique_ptr<IFdtControl>(control));
    // The item is only filed with the manager; positions come from a later Arrange, once all
    // controls are in.
    if (layoutManager_ != nullptr)
        layoutManager_->AddItem(control->GetLayoutItem());
    control->SetViewId(static_cast<int32_t>(viewId_));
    return true;
}

IFdtControl* CApplicationViewBase::FindControl(int32_t controlId) const
{
    const auto it = controls_.find(controlId);
    return it != controls_.end() ? it->second.get() : nullptr;
}

void CApplicationViewBase::SetControlData(const std::u16string& controlData)
{
    const auto document = LoadXmlText(controlData);
    if (!document)
        return;
    // Each control's element is found by comparing tags in code, so no tag text becomes part of a
    // selection expression.
    const msxml::XmlNodeList elements = document->selectNodes("//ControlData");
    // The first element with the control's tag wins, and controls sharing a tag load the same
    // element. A control without a match keeps its data.
    for (auto& [id, control] : controls_) {
        const std::u16string tag = control->GetTag();
        for (const msxml::XmlNode& element : elements)
            if (const auto elementTag = element.getAttribute16(u"tag"); elementTag && *elementTag == tag) {
                control->LoadControlData(element);
                break;
            }
    }
}

void CApplicationViewBase::SetToolTip(QWidget* window, const std::u16string& text)
{
    if (window != nullptr)
        window->setToolTip(ToQString(text));
}

void CApplicationViewBase::RemoveToolTip(QWidget* window)
{
    if (window != nullptr)
        window->setToolTip(QString());
}

// The argument is not used: the state is worked out afresh from all controls, so a falling status
// is noticed as well. Without a controller the stored state stays as it is.
void CApplicationViewBase::UpdateViewState(int)
{
    if (controller_ == nullptr)
        return;
    int largest = 0;
    for (auto& [id, control] : controls_)
        largest = std::max(largest, control->GetStatus());
    const int state = status::ViewStateOfStatus(largest);
    if (state == viewState_)
        return;
    // Stored before the call, so a controller that asks for the state in response reads the new
    // one. An unchanged state has returned above without a report.
    viewState_ = state;
    controller_->OnViewStateChanged(static_cast<int>(viewId_));
}

std::u16string CApplicationViewBase::GetControlList()
{
    auto document = LoadXmlText(u"<ListOfControls/>");
    msxml::XmlNode root = document->documentElement();
    // Values are set through the document and not pasted into text, so a tag with quotes or an
    // ampersand is escaped. A view without controls gives the root with its id alone.
    root.setAttribute16(u"id", CConversions::from_uint64(viewId_));
    for (auto& [id, control] : controls_) {
        msxml::XmlNode element = document->createElement("Control");
        element.setAttribute16(u"tag", control->GetTag());
        root.appendChild(element);
    }
    return root.xml16();
}

void CApplicationViewBase::RefreshControls()
{
    for (auto& [id, control] : controls_)
        control->Refresh();
}

CGenericApplicationView::CGenericApplicationView(QWidget* parent)
    : CApplicationViewBase(layout::kGenericViewTemplate, parent)
{
}

CGenericTabbedPage::CGenericTabbedPage(QWidget* parent)
    : CApplicationViewBase(layout::kGenericTabbedPageTemplate, parent)
{
}

// -------------------------------------------------------------------------------- tabbed view

CTabbedApplicationViewBase::CTabbedApplicationViewBase(QWidget* parent)
{
    auto* tabs = new QTabWidget(parent);
    tabs->hide();
    tabs_ = tabs;
    // An exception must not escape into Qt's signal delivery, so failures are caught and reported
    // here.
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this](int index) {
        try {
            // Qt sends -1 when no tab is left; an index equal to the current one needs no switch.
            if (index == current_ || index < 0)
                return;
            // Fetched before the index changes, because GetCurrentPage reads it.
            IApplicationView* old = GetCurrentPage();
            if (old != nullptr && old->GetWindow() != nullptr)
                old->GetWindow()->setEnabled(false);
            current_ = index;
            IApplicationView* page = GetCurrentPage();
            if (page != nullptr && page->GetWindow() != nullptr)
                page->GetWindow()->setEnabled(true);
            OnTabChanged(page, old);
        } catch (...) {
            ReportFailure(controller_, "tab change");
        }
    });
}

CTabbedApplicationViewBase::~CTabbedApplicationViewBase()
{
    // Deleting a page removes its tab, which can make Qt announce a new current tab. Disconnecting
    // first keeps that signal from reaching a half-destroyed view.
    if (tabs_ != nullptr)
        QObject::disconnect(tabs_, nullptr, nullptr, nullptr);
    pages_.clear();
    delete tabs_.data();
}

QWidget* CTabbedApplicationViewBase::GetWindow() { return tabs_; }

void CTabbedApplicationViewBase::SetHelpContextId(unsigned id)
{
    helpContextId_ = id;
    SetWindowContextHelpId(tabs_, id);
}

// Out of range gives null, which also covers the initial current index of -1 before a page is
// added.
IApplicationView* CTabbedApplicationViewBase::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)].get() : nullptr;
}

IApplicationView* CTabbedApplicationViewBase::GetCurrentPage() const { return GetPage(current_); }

int CTabbedApplicationViewBase::AddPage(const std::u16string& caption, IApplicationView* page)
{
    if (page == nullptr || tabs_ == nullptr)
        return -1;
    QWidget* window = page->GetWindow();
    // Ownership passes here; the -1 returned above leaves the page with the caller.
    pages_.emplace_back(page);
    if (window != nullptr)
        window->setEnabled(false);
    // Qt makes the first tab added the current one and signals it. Blocking this keeps the change
    // handler from activating a page while the container is still being filled.
    const QSignalBlocker quiet(tabs_);
    const int index = tabs_->addTab(window, ToQString(caption));
    if (index < 0)
        return index;
    // With signals blocked, the first page gets by hand what the handler would do, except
    // activation, which waits for Activate or a later tab change.
    if (pages_.size() == 1) {
        current_ = 0;
        tabs_->setCurrentIndex(0);
        if (window != nullptr) {
            window->setEnabled(true);
            window->show();
        }
        return 0;
    }
    return index;
}

void CTabbedApplicationViewBase::Activate()
{
    active_ = true;
    if (IApplicationView* page = GetCurrentPage()) {
        page->Activate();
        if (controller_ != nullptr) {
            // Carries the id of the page, not of the container, so the receiver knows which
            // controls are in view.
            CViewActivatedEvent event(static_cast<int>(page->GetViewId()));
            controller_->FireEvent(event);
        }
    }
}

void CTabbedApplicationViewBase::Deactivate()
{
    active_ = false;
    if (IApplicationView* page = GetCurrentPage())
        page->Deactivate();
}

void CTabbedApplicationViewBase::OnTabChanged(IApplicationView* newPage, IApplicationView* oldPage)
{
    // The old page leaves the tool-tip relay before the new one enters it.
    if (oldPage != nullptr)
        oldPage->Deactivate();
    if (newPage == nullptr)
        return;
    newPage->Activate();
    if (controller_ != nullptr) {
        CViewActivatedEvent event(static_cast<int>(newPage->GetViewId()));
        controller_->FireEvent(event);
    }
}

// Reaches the current page alone; the other pages keep what they have.
void CTabbedApplicationViewBase::SetControlData(const std::u16string& controlData)
{
    if (IApplicationView* page = GetCurrentPage())
        page->SetControlData(controlData);
}

// Empty text when there is no page.
std::u16string CTabbedApplicationViewBase::GetControlList()
{
    IApplicationView* page = GetCurrentPage();
    return page != nullptr ? page->GetControlList() : std::u16string();
}

int CTabbedApplicationViewBase::GetViewState()
{
    int state = 0;
    // The highest state of all pages counts, so a page behind another tab still shows: states 1
    // and 5 give 5, no pages give 0.
    for (auto& page : pages_)
        state = std::max(state, page->GetViewState());
    return state;
}

void CTabbedApplicationViewBase::RefreshControls()
{
    for (auto& page : pages_)
        page->RefreshControls();
}

void CTabbedApplicationViewBase::OnNotify(int32_t id, const std::u16string& text)
{
    // The controller's setting decides whether all pages hear a notification; without a controller
    // it goes to the current page.
    if (controller_ != nullptr && controller_->GetNotifyAllPages()) {
        for (auto& page : pages_)
            page->OnNotify(id, text);
    } else if (IApplicationView* page = GetCurrentPage()) {
        page->OnNotify(id, text);
    }
}

} // namespace uiframework
