#include "implementation/ui/Bremiton/EditModel.h"

#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/ui/Bremiton/BremitonTexts.h"
#include "implementation/ui/Bremiton/EditAddressView.h"
#include "implementation/ui/common/DtmQuery.h"
#include "implementation/ui/common/IdentificationData.h"
#include "implementation/ui/common/ViewTexts.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"

using namespace uiframework;

namespace bremiton {

CEditAddressView* CEditModel::GetView() const
{
    return controller_ != nullptr ? dynamic_cast<CEditAddressView*>(controller_->FindApplicationView(g_viewId))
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
        actions->AddButton(g_actionOk, textProvider_->GetTextOfKey(ui::g_keyOk), false);
        actions->AddButton(g_actionCancel, textProvider_->GetTextOfKey(ui::g_keyCancel), false);
        actions->AddButton(g_actionApply, textProvider_->GetTextOfKey(ui::g_keyApply), false);
        actions->AddButton(g_actionHelp, textProvider_->GetTextOfKey(ui::g_keyHelp), false);
        EnableHelp();
    }
    controller_->HideToolbarArea(true);
    controller_->HideNavigationArea(true);
    controller_->SetLayoutDescription(g_layoutDescription);
    auto setting = ui::QueryDtm<IOfflineAddressSetting>(services_.get());
    auto* view = new CEditAddressView(setting.get(), controller_->GetParentWindow());
    view->SetController(controller_);
    view->SetViewId(g_viewId);
    try {
        view->OnInitDialog();
    } catch (...) {
        delete view;
        throw;
    }
    if (!controller_->AddApplicationView(g_viewId, view)) {
        delete view;
        return;
    }
    controller_->ShowApplicationView(g_viewId);
    if (controller_->GetStatusArea() != nullptr)
        controller_->GetStatusArea()->SetDataSource(1);
}

void CEditModel::UpdateUI(int32_t, const std::u16string&) { EnableHelp(); }

void CEditModel::Apply()
{
    ui::QueryDtm<IOfflineAddressSetting>(services_.get())->ApplyAddressSetting();
    if (auto* view = dynamic_cast<CEditAddressView*>(controller_->FindApplicationView(controller_->GetActiveViewId())))
        view->OnApplied();
}

void CEditModel::PrepareToRelease()
{
    if (CEditAddressView* view = GetView())
        view->SetReleasing();
    // What was not applied is dropped whenever the control closes.
    if (services_)
        ui::QueryDtm<IOfflineAddressSetting>(services_.get())->DiscardAddressSetting();
    CEditModelBase::PrepareToRelease();
}

void CEditModel::ShowHelp(int, int) { ui::OpenHelp(services_.get(), g_helpTopic); }

bool CEditModel::OnActionEvent(CActionEvent& event)
{
    switch (event.GetActionId()) {
    case g_actionOk:
        Apply();
        ui::RequestClose(services_.get(), invokeId_);
        break;
    case g_actionCancel:
        ui::RequestClose(services_.get(), invokeId_);
        break;
    case g_actionApply:
        Apply();
        break;
    case g_actionHelp:
        ShowHelp(0, 0);
        break;
    default:
        break;
    }
    return true;
}

} // namespace bremiton
