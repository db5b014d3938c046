/*
 * Builds the live-list control's frame and passes its buttons on to the view or the DTM. Setup
 * creates the buttons, then the frame, then the view, and OnActionEvent later routes each button
 * by its id. Scan state lives in the view alone, so starting, stopping and releasing go through
 * it.
 */
#include "implementation/ui/Corvisel/EditModel.h"

#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/ui/Corvisel/CorviselTexts.h"
#include "implementation/ui/Corvisel/LiveListView.h"
#include "implementation/ui/common/DtmQuery.h"
#include "implementation/ui/common/IdentificationData.h"
#include "implementation/ui/common/ModelViews.h"
#include "implementation/ui/common/ViewTexts.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"

using namespace uiframework;

namespace corvisel {

CLiveListView* CEditModel::GetView() const { return ui::FindView<CLiveListView>(controller_, g_viewId); }

// Gives the active view, which can be null, so callers test it first; GetView looks up g_viewId
// instead.
CLiveListView* CEditModel::CurrentView() const { return ui::ActiveView<CLiveListView>(controller_); }

void CEditModel::Setup()
{
    ui::SetIdentificationData(services_.get(), controller_->GetIdentificationArea());
    // The buttons come before the view because the view switches them through the action area and
    // skips that when there is none.
    if (IActionArea* actions = ui::AddActionButtons(controller_, textProvider_,
                                                    {{g_actionAdvanced, g_keyAdvanced, true},
                                                     {g_actionStartScan, g_keyStartScan, true},
                                                     {g_actionStopScan, g_keyStopScan, true},
                                                     {g_actionClose, g_keyClose, false},
                                                     {g_actionHelp, ui::g_keyHelp, false}},
                                                    g_actionHelp)) {
        actions->EnableButton(g_actionAdvanced, controller_->IsPrivateDialogEnabled());
        actions->EnableButton(g_actionStopScan, false);
    }
    ui::SetupSingleViewFrame(controller_, g_layoutDescription);
    // A DTM without the live list gives a view that cannot scan.
    com::ComPtr<ILiveList> liveList;
    if (services_) {
        // E_NOINTERFACE leaves liveList null and Setup goes on; other failures end Setup before a
        // view exists.
        const HRESULT hr = services_->QueryInterface(com::uuidOf<ILiveList>(), liveList.putVoid());
        if (FAILED(hr) && hr != E_NOINTERFACE)
            _com_issue_error(hr);
    }
    auto view = std::make_unique<CLiveListView>(liveList.get(), controller_->GetParentWindow());
    if (ui::ShowNewView(controller_, std::move(view), g_viewId) != nullptr)
        ui::SetStatusDataSource(controller_, 3);
}

void CEditModel::UpdateUI(int32_t, const std::u16string&) { ui::EnableHelpButton(controller_, g_actionHelp); }

void CEditModel::PrepareToRelease()
{
    // StopScanning returns at once when idle, so a release without a scan sends the DTM nothing.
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
        // A failed start leaves here as an exception, with the view already idle again.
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
    // Unknown ids also count as handled.
    return true;
}

} // namespace corvisel
