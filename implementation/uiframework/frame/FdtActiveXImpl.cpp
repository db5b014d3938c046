/*
 * Presents the framework's user interface as an ActiveX control. The constructor builds the
 * window, places the areas in it and connects them with one controller; Init then takes the DTM,
 * registers the control with it and starts the edit model. UpdateUI passes notifications on to the
 * controller, and PrepareToRelease undoes the registration once the model agrees to close.
 * TearDown ends the use of the areas and runs its steps once, whether the window or the control
 * goes first. The entry points called through COM turn exceptions into HRESULTs.
 */
#include "implementation/uiframework/frame/FdtActiveXImpl.h"
#include "implementation/uiframework/frame/ReadOnlyLook.h"

#include "implementation/uiframework/core/EditModelBase.h"
#include "implementation/uiframework/core/IApplicationView.h"
#include "implementation/uiframework/core/IDTMBaseServices2.h"
#include "implementation/uiframework/core/SlotGuard.h"
#include "implementation/uiframework/core/UITexts.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/frame/ActionArea.h"
#include "implementation/uiframework/frame/ContextHelp.h"
#include "implementation/uiframework/frame/FdtSplitterWindow.h"
#include "implementation/uiframework/frame/IdentificationArea.h"
#include "implementation/uiframework/frame/NavigationArea.h"
#include "implementation/uiframework/frame/SharedIcons.h"
#include "implementation/uiframework/frame/StatusArea.h"
#include "implementation/uiframework/frame/ToolbarArea.h"
#include "implementation/uiframework/views/ApplicationViews.h"
#include "platform/com/BstrT.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/fdt/IDTMBaseServices.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace uiframework {

// The control's window: lays the areas out whenever it is resized; F1 that no window inside
// took is the control's help request.
class CControlFrame : public QWidget {
public:
    // The frame knows nothing of the control: both callbacks come from CreateFrame and lead back
    // to Layout and OnHelpRequest.
    CControlFrame(std::function<void()> layout, std::function<void(QWidget*)> help)
        : layout_(std::move(layout)), help_(std::move(help))
    {
    }

protected:
    void resizeEvent(QResizeEvent*) override { layout_(); }
    void keyPressEvent(QKeyEvent* event) override
    {
        // F1 together with a modifier is not a help request and takes Qt's normal way.
        if (event->key() != Qt::Key_F1 || event->modifiers() != Qt::NoModifier) {
            QWidget::keyPressEvent(event);
            return;
        }
        // The child that last took the focus, or null when there is none; OnHelpRequest copes with
        // both.
        help_(focusWidget());
        event->accept();
    }

private:
    std::function<void()> layout_;
    std::function<void(QWidget*)> help_;
};

namespace {

// COM treats a null BSTR as an empty string. Taking the length from SysStringLen keeps characters
// after an embedded null.
std::u16string textOf(BSTR text)
{
    return text != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text))
                           : std::u16string();
}

// The panes of the Tab cycle the host files (the controller files the shown view in slot 1).
constexpr int kNavigationSlot = 0;
constexpr int kActionSlot = 2;
// The view ids a help request reports for the two areas.
constexpr int kHelpFromActionArea = -1;
// Both values are below 0, and OnHelpRequest looks up a view only for ids from 0 up, so an area is
// not mistaken for a view.
constexpr int kHelpFromNavigationArea = -2;

// The default size of a control's window (the frame may resize it).
constexpr int kDefaultWidth = 840;
constexpr int kDefaultHeight = 520;

} // namespace

CFdtActiveXImpl::CFdtActiveXImpl(std::u16string progId)
    : CFdtActiveXImpl(std::move(progId), QSize(kDefaultWidth, kDefaultHeight))
{
}

CFdtActiveXImpl::CFdtActiveXImpl(std::u16string progId, QSize naturalSize)
    : progId_(std::move(progId)), naturalSize_(naturalSize)
{
    CreateFrame();
}

CFdtActiveXImpl::~CFdtActiveXImpl()
{
    // Comes before the delete, so the controller is shut down while the areas still exist. The
    // delete raises the destroyed signal, whose own call of TearDown then returns at once.
    TearDown();
    delete window_.data();
}

void CFdtActiveXImpl::CreateFrame()
{
    // These three calls have their counterparts at the end of TearDown. Keep them paired, as what
    // they set up is not owned by this control.
    LoadSharedIcons();
    CToolTipRelay::Instance().Install();
    CReadOnlyLook::Instance().Install();
    auto* frame = new CControlFrame([this] { Layout(); }, [this](QWidget* source) { OnHelpRequest(source); });
    CReadOnlyLook::MarkControlWindow(frame);
    window_ = frame;
    // The frame may destroy the window before it releases the control.
    QObject::connect(frame, &QObject::destroyed, [this] { TearDown(); });

    // The frame is the parent of the splitter and the areas, and the splitter that of the tree, so
    // Qt deletes them with the window and no code here does.
    splitter_ = new CFdtSplitterWindow(frame);
    navigation_ = new CNavigationArea(splitter_);
    splitter_->addWidget(navigation_);
    status_ = new CStatusArea(frame);
    status_->SetTextProvider(&textProvider_);
    toolbar_ = new CToolbarArea(frame);
    toolbar_->SetTextProvider(&textProvider_);
    identification_ = new CIdentificationArea(frame);
    action_ = new CActionArea(frame);

    controller_.SetSplitter(splitter_);
    controller_.SetActionArea(action_, action_, action_);
    controller_.SetIdentificationArea(identification_, identification_);
    controller_.SetStatusArea(status_, status_, status_);
    controller_.SetToolbarArea(toolbar_, toolbar_, toolbar_);
    controller_.SetNavigationArea(navigation_);
    // Gives the controller a way to have the areas arranged again. CActionArea::SetVisible, for
    // one, only stores a flag that Layout reads.
    controller_.SetRelayout([this] { Layout(); });
    navigation_->SetController(&controller_);
    action_->SetController(&controller_);
    toolbar_->SetController(&controller_);

    // Tab moves through the tree, the view and the action buttons in that order.
    QWidget::setTabOrder(navigation_, splitter_);
    QWidget::setTabOrder(splitter_, action_);
    // The panes form one cycle only under the same owner, so the controller gets the hook that the
    // two calls below use as their key.
    controller_.SetDialogHook(&dialogHook_);
    CDialogMessageHook::AddWindow(&dialogHook_, kNavigationSlot, navigation_);
    CDialogMessageHook::AddWindow(&dialogHook_, kActionSlot, action_);

    // Set only now because Layout uses the area pointers without testing them.
    layoutReady_ = true;
    frame->resize(naturalSize_);
    // Qt holds back the resize event of a hidden widget until it is shown, so the areas are placed
    // by a direct call as well.
    Layout();
}

void CFdtActiveXImpl::TearDown()
{
    if (tornDown_)
        return;
    // Set first, so that a second call does not release the shared resources again.
    tornDown_ = true;
    controller_.Shutdown();
    CDialogMessageHook::RemoveWindow(&dialogHook_, kNavigationSlot);
    CDialogMessageHook::RemoveWindow(&dialogHook_, kActionSlot);
    // Switched off before the pointers are cleared, so a late Layout returns instead of using
    // them. Initialize and OnUpdateUI test the pointers they need.
    layoutReady_ = false;
    splitter_ = nullptr;
    navigation_ = nullptr;
    status_ = nullptr;
    toolbar_ = nullptr;
    identification_ = nullptr;
    action_ = nullptr;
    CToolTipRelay::Instance().Uninstall();
    CReadOnlyLook::Instance().Uninstall();
    ReleaseSharedIcons();
}

QWidget* CFdtActiveXImpl::GetWindow() const { return window_.data(); }

void CFdtActiveXImpl::OnHelpRequest(QWidget* source)
{
    if (tornDown_)
        return;
    auto within = [source](QWidget* area) { return area != nullptr && (area == source || area->isAncestorOf(source)); };
    // The active view is the default, and focus in one of the two areas overrides it. F1 on an
    // action button reports -1, together with the context id of the button or its nearest ancestor
    // that has one.
    int viewId = controller_.GetActiveViewId();
    if (source != nullptr && within(action_))
        viewId = kHelpFromActionArea;
    else if (source != nullptr && within(navigation_))
        viewId = kHelpFromNavigationArea;
    QWidget* from = source;
    // With no focused widget the search for the context id starts at the active view's window.
    if (viewId >= 0 && source == nullptr)
        if (IApplicationView* view = controller_.FindApplicationView(viewId))
            from = view->GetWindow();
    const int contextId = static_cast<int>(GetWindowContextHelpId(from));
    RunGuarded(&controller_, "help", [&] { controller_.ShowHelp(viewId, contextId); });
}

HRESULT CFdtActiveXImpl::GetControlWindow(QWidget** window)
{
    if (window == nullptr)
        return E_POINTER;
    *window = window_.data();
    return *window != nullptr ? S_OK : E_FAIL;
}

com::ComPtr<IDtmActiveXControl> CFdtActiveXImpl::GetControlUnknown()
{
    com::ComPtr<IDtmActiveXControl> self;
    // QueryInterface adds a reference, which the returned ComPtr releases.
    static_cast<IDtmActiveXControl*>(this)->QueryInterface(com::uuidOf<IDtmActiveXControl>(), self.putVoid());
    return self;
}

void CFdtActiveXImpl::Layout()
{
    if (!layoutReady_ || window_ == nullptr)
        return;
    const int w = window_->width();
    const int h = window_->height();
    // Height is given out in the order status, toolbar, buttons, identification, each capped by
    // what is left, and the splitter takes the rest. If they want 20, 30, 46 and 60 of 520, the
    // splitter gets 364; at a height of 50 the status and toolbar use it all up and the others get
    // 0.
    const int s = status_->IsVisible() ? std::min(status_->sizeHint().height(), h) : 0;
    const int t = toolbar_->IsVisible() ? std::min(toolbar_->sizeHint().height(), h - s) : 0;
    const int a = action_->IsVisible() ? std::min(action_->GetWindowHeight(), h - s - t) : 0;
    const int i = std::min(identification_->GetFullHeight(), h - s - t - a);
    const int p = h - s - t - a - i;
    identification_->setGeometry(0, 0, w, i);
    toolbar_->setGeometry(0, i, w, t);
    splitter_->setGeometry(0, i + t, w, p);
    status_->setGeometry(0, h - s, w, s);
    action_->setGeometry(0, i + t + p, w, a);
    // IsVisible is the stored wish, setVisible the widget's real state. An area left without
    // height is hidden but keeps its wish, so it returns when the window grows.
    action_->setVisible(action_->IsVisible() && a > 0);
    toolbar_->setVisible(toolbar_->IsVisible() && t > 0);
    status_->setVisible(status_->IsVisible() && s > 0);
}

HRESULT CFdtActiveXImpl::Init(BSTR invokeId, BSTR functionCall, IUnknown* dtm, VARIANT_BOOL* result)
{
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    // A missing DTM, like a function call without the expected schema below, is no error: the
    // method returns S_OK and leaves the result false.
    if (dtm == nullptr)
        return S_OK;
    const std::u16string call = textOf(functionCall);
    if (call.find(texts::kFunctionCallSchema) == std::u16string::npos)
        return S_OK;
    try {
        invokeId_ = textOf(invokeId);
        // Lets go of a DTM from an earlier Init before a new one is written into the pointer.
        dtm_ = nullptr;
        const HRESULT hr = dtm->QueryInterface(com::uuidOf<IUnknown>(), dtm_.putVoid());
        // E_NOINTERFACE is let through with dtm_ null: registration is then skipped and the result
        // stays false, but the interface is still set up below.
        if (FAILED(hr) && hr != E_NOINTERFACE)
            _com_issue_error(hr);
        functionCall_ = call;
        if (dtm_) {
            com::ComPtr<IDtmActiveXControl> self = GetControlUnknown();
            _bstr_t progId(progId_);
            _bstr_t invoke(invokeId_);
            VARIANT_BOOL answer = VARIANT_FALSE;
            com::ComPtr<IDTMUIRegistration> registration;
            com::ComPtr<IDTMBaseServices> services;
            // The return values are not needed: a failed query leaves its pointer null, and the
            // tests below go by that. The registration interface is preferred when both exist.
            dtm_->QueryInterface(com::uuidOf<IDTMBaseServices>(), services.putVoid());
            dtm_->QueryInterface(com::uuidOf<IDTMUIRegistration>(), registration.putVoid());
            // Texts come through the registration object's second services interface when it has
            // one, else through the services interface.
            if (registration) {
                com::ComPtr<IDTMBaseServices2> services2;
                registration->QueryInterface(com::uuidOf<IDTMBaseServices2>(), services2.putVoid());
                textProvider_.SetBaseServices2(services2.get());
            }
            if (registration || services)
                textProvider_.SetBaseServices(services.get());
            if (self && (registration || services)) {
                const HRESULT registered =
                    registration ? registration->RegisterActiveXControl(progId.GetBSTR(), invoke.GetBSTR(), self.get(),
                                                                        VARIANT_TRUE, &answer)
                                 : services->RegisterActiveXControl(progId.GetBSTR(), invoke.GetBSTR(), self.get(),
                                                                    VARIANT_TRUE, &answer);
                com::check(registered);
                // Kept for Unregister, which hands it back so that unlocking is asked for only if
                // this answer was true.
                dataSetLocked_ = answer == VARIANT_TRUE;
                controller_.SetDataSetLocked(dataSetLocked_);
                *result = VARIANT_TRUE;
            }
        }
        // Follows the registration block, so the provider already has its services when Initialize
        // fills the areas.
        controller_.SetTextProvider(&textProvider_);
        controller_.SetProgId(progId_);
        Initialize();
        return S_OK;
    } catch (const _com_error& e) {
        // Exceptions must not cross the COM boundary: a _com_error keeps its HRESULT, and others
        // become E_FAIL.
        return e.Error();
    } catch (...) {
        return E_FAIL;
    }
}

void CFdtActiveXImpl::Initialize()
{
    OnUpdateUI();
    if (editModel_ != nullptr) {
        // The model gets its services and the function call before the controller is told of it;
        // Setup comes last, when both sides know each other.
        editModel_->Initialize(&controller_, &textProvider_, dtm_.get(), invokeId_, progId_);
        editModel_->SetFunctionCall(functionCall_);
        controller_.SetEditModel(editModel_);
        editModel_->Setup();
    }
    Layout();
    if (splitter_ != nullptr && window_ != nullptr && splitter_->count() > 1) {
        const int width = window_->width();
        const double ratio = controller_.GetSplitterRatio();
        // A ratio other than 0 wins over the stored position: 0.25 of a width of 840 gives the
        // tree 210 pixels and the view 630. A negative position leaves the splitter as it is.
        const int position = ratio != 0 ? static_cast<int>(ratio * width) : controller_.GetSplitterPosition();
        if (position >= 0)
            splitter_->setSizes({position, std::max(0, width - position)});
    }
    if (navigation_ != nullptr && navigation_->topLevelItemCount() > 0) {
        // Selects the first entry and focuses the tree, so the keyboard starts there.
        navigation_->setCurrentItem(navigation_->topLevelItem(0));
        navigation_->setFocus();
    }
}

void CFdtActiveXImpl::OnUpdateUI()
{
    try {
        if (!dtm_)
            return;
        com::ComPtr<IDTMBaseServices2> services2;
        com::ComPtr<IDTMBaseServices> services;
        BSTR info = nullptr;
        // The newer interface is asked first, and the other one only when it is missing. With
        // neither, the areas stay unchanged.
        if (SUCCEEDED(dtm_->QueryInterface(com::uuidOf<IDTMBaseServices2>(), services2.putVoid())))
            com::check(services2->GetDTMInfo(&info));
        else if (SUCCEEDED(dtm_->QueryInterface(com::uuidOf<IDTMBaseServices>(), services.putVoid())))
            com::check(services->GetDTMInfo(&info));
        else
            return;
        // The false makes _bstr_t take over the string without copying, so it is freed on the
        // early returns as well.
        const _bstr_t infoText(info, false);
        const auto document = LoadXmlText(infoText.view());
        if (!document)
            return;
        const auto root = document->asNode();
        if (identification_ != nullptr) {
            // The paths begin with //, so the first attribute of that name in the document counts,
            // whichever element carries it.
            identification_->SetTitle(textProvider_.Translate(ReadXPathValue(root, "//@name", u"")));
            const auto description = ReadXPathValue(root, "//@deviceDescription", u"");
            // Without a description the former subtitle stays, whereas the title is set in any
            // case.
            if (!description.empty())
                identification_->SetSubtitle(textProvider_.Translate(description));
        }
        if (status_ != nullptr) {
            status_->SetOnlineState(OnlineStateFromText(ReadXPathValue(root, "//@state", u"")));
            status_->SetDataSetState(DataSetStateFromText(ReadXPathValue(root, "//@dataSetState", u"")));
        }
        const auto level = ReadXPathValue(root, "//@userLevel", u"");
        controller_.SetUserLevel(level);
        if (editModel_ != nullptr)
            editModel_->SetUserLevel(level);
        // Only the exact text 1 enables the dialog; a missing attribute reads as 0.
        controller_.SetPrivateDialogEnabled(ReadXPathValue(root, "//@isPrivateDialogEnabled", u"0") == u"1");
    } catch (...) {
        // What was shown before the failure stays.
    }
}

HRESULT CFdtActiveXImpl::UpdateUI(LONG id, VARIANT data)
{
    try {
        std::u16string text;
        // VT_EMPTY goes on as empty text. Other types are converted, so the number 5 arrives as
        // "5", and a value that cannot be converted fails the call.
        if (data.vt != VT_EMPTY) {
            VARIANT converted;
            VariantInit(&converted);
            if (FAILED(VariantChangeType(&converted, &data, 0, VT_BSTR)))
                return E_FAIL;
            text = textOf(converted.bstrVal);
            VariantClear(&converted);
        }
        controller_.Notify(id, text);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

// Needs a non-null dtm_, which PrepareToRelease checks. It throws when the DTM reports a failure
// and does nothing when neither interface is there.
void CFdtActiveXImpl::Unregister()
{
    _bstr_t invoke(invokeId_);
    VARIANT_BOOL answer = VARIANT_FALSE;
    const VARIANT_BOOL unlock = dataSetLocked_ ? VARIANT_TRUE : VARIANT_FALSE;
    com::ComPtr<IDTMUIRegistration> registration;
    com::ComPtr<IDTMBaseServices> services;
    if (SUCCEEDED(dtm_->QueryInterface(com::uuidOf<IDTMUIRegistration>(), registration.putVoid())))
        com::check(registration->UnregisterActiveXControl(invoke.GetBSTR(), unlock, &answer));
    else if (SUCCEEDED(dtm_->QueryInterface(com::uuidOf<IDTMBaseServices>(), services.putVoid())))
        com::check(services->UnregisterActiveXControl(invoke.GetBSTR(), unlock, &answer));
}

HRESULT CFdtActiveXImpl::PrepareToRelease(VARIANT_BOOL* result)
{
    if (result == nullptr)
        return E_POINTER;
    try {
        // A refusal by the model is answered with S_OK and a false result, before anything is
        // taken apart, so the control stays usable.
        if (editModel_ != nullptr && !editModel_->CanClose()) {
            *result = VARIANT_FALSE;
            return S_OK;
        }
        if (dtm_) {
            // The model prepares while the DTM is still held; only then do the controller and this
            // object let go of it.
            if (editModel_ != nullptr)
                editModel_->PrepareToRelease();
            controller_.SetEditModel(nullptr);
            editModel_ = nullptr;
            // The DTM is released even when unregistering fails.
            try {
                Unregister();
            } catch (...) {
                dtm_ = nullptr;
                // Passed on so that the caller gets the error code. A repeated call then finds no
                // DTM and answers true at once.
                throw;
            }
            dtm_ = nullptr;
            // Init gave the provider interfaces obtained from this DTM, so they are withdrawn
            // along with it.
            textProvider_.SetBaseServices(nullptr);
            textProvider_.SetBaseServices2(nullptr);
        }
        *result = VARIANT_TRUE;
        return S_OK;
    } catch (const _com_error& e) {
        return e.Error();
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace uiframework
