/*
 * Builds the bus-parameter control's frame and turns the user's buttons and value changes into
 * calls on the DTM. Each changed value goes through the tab page to the DTM; a non-empty answer is
 * a refusal and rejects the event, while an empty one makes the page read the value back. The
 * edits stay in the DTM's working set until Apply commits them or Discard drops them. Setup has to
 * run first, since the page that the handlers look up is created there.
 */
#include "implementation/ui/Ardelune/EditModel.h"

#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/ui/Ardelune/ArdeluneTexts.h"
#include "implementation/ui/Ardelune/ConfigView.h"
#include "implementation/ui/Ardelune/TabPage.h"
#include "implementation/ui/common/DtmQuery.h"
#include "implementation/ui/common/IdentificationData.h"
#include "implementation/ui/common/ModelViews.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"
#include "platform/com/BstrT.h"
#include "platform/com/ComError.h"
#include "platform/fdt/IDTMBaseServices.h"

using namespace uiframework;

namespace ardelune {

using ui::QueryDtm;

// Looks the page up by its view id on each call instead of keeping a pointer; callers handle null
// for a page that is not there.
CTabPage* CEditModel::GetTabPage() const { return ui::FindView<CTabPage>(controller_, g_viewId); }

void CEditModel::Setup()
{
    ui::SetIdentificationData(services_.get(), controller_->GetIdentificationArea());
    if (IActionArea* actions = ui::AddActionButtons(controller_, textProvider_,
                                                    {{g_actionOk, g_keyOk, false},
                                                     {g_actionCancel, g_keyCancel, false},
                                                     {g_actionApply, g_keyApply, false},
                                                     {g_actionHelp, g_keyHelp, false},
                                                     {g_actionDefaults, g_keyDefaults, true}},
                                                    g_actionHelp)) {
        // There is nothing to commit right after opening, so Apply starts disabled.
        actions->EnableButton(g_actionApply, false);
    }
    ui::SetupSingleViewFrame(controller_, g_layoutDescription);
    auto page = std::make_unique<CTabPage>(services_.get(), controller_->GetParentWindow());
    // The texts are given before the page is handed to ShowNewView, which takes over its
    // ownership.
    page->SetTextProvider(textProvider_);
    if (ui::ShowNewView(controller_, std::move(page), g_viewId) != nullptr)
        ui::SetStatusDataSource(controller_, 1);
}

void CEditModel::UpdateUI(int32_t, const std::u16string&) { ui::EnableHelpButton(controller_, g_actionHelp); }

void CEditModel::PrepareToRelease()
{
    // A detection still running is stopped while the DTM is still held.
    if (CTabPage* page = GetTabPage())
        page->StopAutodetect();
    CEditModelBase::PrepareToRelease();
}

void CEditModel::OpenHelp() { ui::OpenHelp(services_.get(), g_helpTopic); }

void CEditModel::ShowHelp(int, int) { OpenHelp(); }

HRESULT CEditModel::Apply()
{
    auto administration = QueryDtm<IBusParameterAdministration>(services_.get());
    const HRESULT hr = administration->ApplyBusParameters();
    // The page is read again whatever the result, so after a refusal it shows what the DTM holds
    // at that point.
    if (CTabPage* page = GetTabPage())
        page->RefreshAll();
    return hr;
}

// Called for Cancel and also from CUICtrl::PrepareToRelease, which catches the _com_error of a DTM
// without the interface.
HRESULT CEditModel::Discard()
{
    return QueryDtm<IBusParameterAdministration>(services_.get())->DiscardBusParameters(VARIANT_TRUE);
}

bool CEditModel::OnActionEvent(CActionEvent& event)
{
    auto close = [this] { ui::RequestClose(services_.get(), invokeId_); };
    switch (event.GetActionId()) {
    // The comparison is with S_OK and not SUCCEEDED, because S_FALSE is a success code too and
    // must leave the control open.
    case g_actionOk:
        // Only a committed edit closes the control; a refused apply keeps the edits open while
        // the DTM's warning shows.
        if (Apply() == S_OK)
            close();
        break;
    // The edits are dropped before the container is asked to close.
    case g_actionCancel:
        Discard();
        close();
        break;
    case g_actionApply:
        Apply();
        break;
    case g_actionHelp:
        OpenHelp();
        break;
    case g_actionDefaults:
        QueryDtm<IBusParameterAdministration>(services_.get())->RefreshBusParameter();
        break;
    default:
        break;
    }
    return true;
}

bool CEditModel::OnTextDataSet(CTextDataSetEvent& event)
{
    if (!event.IsValid())
        return true;
    auto* page = ui::FindView<CTabPage>(controller_, event.GetViewId());
    if (page == nullptr)
        return true;
    const std::u16string answer = page->SetParameter(event.GetTag(), event.GetText());
    // SetParameter also returns an empty text on an error, so reading the value back puts the
    // DTM's own value in the control.
    if (!answer.empty())
        event.Reject(answer);
    else
        page->RefreshParameter(event.GetTag());
    return true;
}

bool CEditModel::OnComboBoxSet(CComboBoxSetEvent& event)
{
    auto* page = ui::FindView<CTabPage>(controller_, event.GetViewId());
    if (page == nullptr || page->GetPage() == nullptr)
        return true;
    std::u16string answer;
    // Tags 13 and 14 are the begin and end of the scan range. They are checked as a pair before
    // anything is written, and then both are sent, begin first: choosing begin 20 with end 30
    // sends 13=20 and 14=30, while end 10 with begin 20 sends nothing.
    if (event.GetTag() == u"13" || event.GetTag() == u"14") {
        CConfigView* view = page->GetPage();
        answer = view->CheckScanRange(GetText(g_keyScanRangeRefused));
        if (answer.empty()) {
            page->SetParameter(u"13", view->GetItemText(g_itemScanBegin));
            answer = page->SetParameter(u"14", view->GetItemText(g_itemScanEnd));
        }
    } else {
        answer = page->SetParameter(event.GetTag(), event.GetChoice().GetTag());
    }
    if (!answer.empty())
        event.Reject(answer);
    else
        page->RefreshParameter(event.GetTag());
    return true;
}

void CEditModel::OnViewStateChanged(int viewId)
{
    if (auto* page = ui::FindView<CTabPage>(controller_, viewId)) {
        page->UpdateActionButtons();
        page->UpdateModifiedPane();
    }
}

} // namespace ardelune
