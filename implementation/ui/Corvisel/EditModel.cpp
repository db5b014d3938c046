#include "implementation/ui/Corvisel/EditModel.h"

#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/ui/Corvisel/CorviselTexts.h"
#include "implementation/ui/Corvisel/LiveListView.h"
#include "implementation/ui/common/DtmQuery.h"
#include "implementation/ui/common/IdentificationData.h"
#include "implementation/ui/common/ViewTexts.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"

using namespace uiframework;

namespace corvisel {

CLiveListView* CEditModel::GetView() const
{
    return controller_ != nullptr ? dynamic_cast<CLiveListView*>(controller_->FindApplicationView(g_viewId)) : nullptr;
}

CLiveListView* CEditModel::CurrentView() const
{
    return controller_ != nullptr
               ? dynamic_cast<CLiveListView*>(controller_->FindApplicationView(controller_->GetActiveViewId()))
               : nullptr;
}

void CEditModel::EnableHelp()
{
    if (controller_ != nullptr && controller_->GetActionArea() != nullptr)
        controller_->GetActionArea()->EnableButton(g_actionHelp, controller_->IsPrivateDialogEnabled());
}

void CEditModel::Setup()
{
    ui::SetIdentificationData(services_.get(), controller_->GetIdentificationArea());
    if (IActionArea* actions = controller_->GetActionArea()) {
        actions->AddButton(g_actionAdvanced, textProvider_->GetTextOfKey(g_keyAdvanced), true);
        actions->AddButton(g_actionStartScan, textProvider_->GetTextOfKey(g_keyStartScan), true);
        actions->AddButton(g_actionStopScan, textProvider_->GetTextOfKey(g_keyStopScan), true);
        actions->AddButton(g_actionClose, textProvider_->GetTextOfKey(g_keyClose), false);
        actions->AddButton(g_actionHelp, textProvider_->GetTextOfKey(ui::g_keyHelp), false);
        EnableHelp();
        actions->EnableButton(g_actionAdvanced, controller_->IsPrivateDialogEnabled());
        actions->EnableButton(g_actionStopScan, false);
    }
    controller_->HideToolbarArea(true);
    controller_->HideNavigationArea(true);
    controller_->SetLayoutDescription(g_layoutDescription);
    // A DTM without the live list gives a view that cannot scan.
    com::ComPtr<ILiveList> liveList;
    if (services_) {
        const HRESULT hr = services_->QueryInterface(com::uuidOf<ILiveList>(), liveList.putVoid());
        if (FAILED(hr) && hr != E_NOINTERFACE)
            _com_issue_error(hr);
    }
    auto* view = new CLiveListView(liveList.get(), controller_->GetParentWindow());
    view->SetController(controller_);
    view->SetViewId(g_viewId);
    view->OnInitDialog();
    if (!controller_->AddApplicationView(g_viewId, view)) {
        delete view;
        return;
    }
    controller_->ShowApplicationView(g_viewId);
    if (controller_->GetStatusArea() != nullptr)
        controller_->GetStatusArea()->SetDataSource(3);
}

void CEditModel::UpdateUI(int32_t, const std::u16string&) { EnableHelp(); }

void CEditModel::PrepareToRelease()
{
    if (CLiveListView* view = CurrentView())
        view->StopScanning();
}

void CEditModel::ShowHelp(int, int) { ui::OpenHelp(services_.get(), g_helpTopic); }

bool CEditModel::OnActionEvent(CActionEvent& event)
{
    switch (event.GetActionId()) {
    case g_actionAdvanced:
        ui::QueryDtm<ILiveList>(services_.get())->OpenAdvancedLiveListInfo();
        break;
    case g_actionStartScan:
        if (CLiveListView* view = CurrentView())
            view->StartScanning();
        break;
    case g_actionStopScan:
        if (CLiveListView* view = CurrentView())
            view->StopScanning();
        break;
    case g_actionClose:
        ui::RequestClose(services_.get(), invokeId_);
        break;
    case g_actionHelp:
        ShowHelp(0, 0);
        break;
    default:
        break;
    }
    return true;
}

} // namespace corvisel
