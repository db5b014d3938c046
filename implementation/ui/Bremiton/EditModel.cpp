/*
 * Sets up the control's frame and turns its buttons into calls on the DTM and the view. Accepted
 * addresses are already pending in the DTM, so Apply just tells it to commit and then lets the
 * active view follow. Closing goes through PrepareToRelease, which discards what is still pending,
 * so OK has to apply before it requests the close.
 */
#include "implementation/ui/Bremiton/EditModel.h"

#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/ui/Bremiton/BremitonTexts.h"
#include "implementation/ui/Bremiton/EditAddressView.h"
#include "implementation/ui/common/DtmQuery.h"
#include "implementation/ui/common/IdentificationData.h"
#include "implementation/ui/common/ModelViews.h"
#include "implementation/ui/common/ViewTexts.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"

using namespace uiframework;

namespace bremiton {

CEditAddressView* CEditModel::GetView() const { return ui::FindView<CEditAddressView>(controller_, g_viewId); }

void CEditModel::Setup()
{
    ui::SetIdentificationData(services_.get(), controller_->GetIdentificationArea());
    ui::AddActionButtons(controller_, textProvider_,
                         {{g_actionOk, ui::g_keyOk, false},
                          {g_actionCancel, ui::g_keyCancel, false},
                          {g_actionApply, ui::g_keyApply, false},
                          {g_actionHelp, ui::g_keyHelp, false}},
                         g_actionHelp);
    ui::SetupSingleViewFrame(controller_, g_layoutDescription);
    auto setting = ui::QueryDtm<IOfflineAddressSetting>(services_.get());
    auto view = std::make_unique<CEditAddressView>(setting.get(), controller_->GetParentWindow());
    // The status data source is set only when ShowNewView returned a view.
    if (ui::ShowNewView(controller_, std::move(view), g_viewId) != nullptr)
        ui::SetStatusDataSource(controller_, 1);
}

void CEditModel::UpdateUI(int32_t, const std::u16string&) { ui::EnableHelpButton(controller_, g_actionHelp); }

// The DTM commits first, because OnApplied declares the chosen addresses committed without asking
// it.
void CEditModel::Apply()
{
    ui::QueryDtm<IOfflineAddressSetting>(services_.get())->ApplyAddressSetting();
    if (auto* view = ui::ActiveView<CEditAddressView>(controller_))
        view->OnApplied();
}

void CEditModel::PrepareToRelease()
{
    // The view stops accepting values before the discard, so no new pending address can follow it.
    // The base class comes last, as services_ is still needed here.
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
    // Cancel discards nothing itself; that happens in PrepareToRelease when the control closes.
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
    // Returned for unknown action ids as well.
    return true;
}

} // namespace bremiton
