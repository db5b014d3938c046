#include "implementation/ui/Ardelune/EditModel.h"

#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/ui/Ardelune/ArdeluneTexts.h"
#include "implementation/ui/Ardelune/ConfigView.h"
#include "implementation/ui/Ardelune/TabPage.h"
#include "implementation/ui/common/DtmQuery.h"
#include "implementation/ui/common/IdentificationData.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"
#include "platform/com/BstrT.h"
#include "platform/com/ComError.h"
#include "platform/fdt/IDTMBaseServices.h"

using namespace uiframework;

namespace ardelune {

using ui::QueryDtm;

CTabPage* CEditModel::GetTabPage() const
{
    return controller_ != nullptr ? dynamic_cast<CTabPage*>(controller_->FindApplicationView(g_viewId)) : nullptr;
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
        actions->AddButton(g_actionOk, textProvider_->GetTextOfKey(g_keyOk), false);
        actions->AddButton(g_actionCancel, textProvider_->GetTextOfKey(g_keyCancel), false);
        actions->AddButton(g_actionApply, textProvider_->GetTextOfKey(g_keyApply), false);
        actions->AddButton(g_actionHelp, textProvider_->GetTextOfKey(g_keyHelp), false);
        actions->AddButton(g_actionDefaults, textProvider_->GetTextOfKey(g_keyDefaults), true);
        EnableHelp();
        actions->EnableButton(g_actionApply, false);
    }
    controller_->HideToolbarArea(true);
    controller_->HideNavigationArea(true);
    controller_->SetLayoutDescription(g_layoutDescription);
    auto* page = new CTabPage(services_.get(), controller_->GetParentWindow());
    page->SetController(controller_);
    page->SetViewId(g_viewId);
    page->SetTextProvider(textProvider_);
    page->OnInitDialog();
    if (!controller_->AddApplicationView(g_viewId, page)) {
        delete page;
        return;
    }
    controller_->ShowApplicationView(g_viewId);
    if (controller_->GetStatusArea() != nullptr)
        controller_->GetStatusArea()->SetDataSource(1);
}

void CEditModel::UpdateUI(int32_t, const std::u16string&) { EnableHelp(); }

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
    if (CTabPage* page = GetTabPage())
        page->RefreshAll();
    return hr;
}

HRESULT CEditModel::Discard()
{
    return QueryDtm<IBusParameterAdministration>(services_.get())->DiscardBusParameters(VARIANT_TRUE);
}

bool CEditModel::OnActionEvent(CActionEvent& event)
{
    auto close = [this] { ui::RequestClose(services_.get(), invokeId_); };
    switch (event.GetActionId()) {
    case g_actionOk:
        // Only a committed edit closes the control; a refused apply keeps the edits open while
        // the DTM's warning shows.
        if (Apply() == S_OK)
            close();
        break;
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
    auto* page = dynamic_cast<CTabPage*>(controller_->FindApplicationView(event.GetViewId()));
    if (page == nullptr)
        return true;
    const std::u16string answer = page->SetParameter(event.GetTag(), event.GetText());
    if (!answer.empty())
        event.Reject(answer);
    else
        page->RefreshParameter(event.GetTag());
    return true;
}

bool CEditModel::OnComboBoxSet(CComboBoxSetEvent& event)
{
    auto* page = dynamic_cast<CTabPage*>(controller_->FindApplicationView(event.GetViewId()));
    if (page == nullptr || page->GetPage() == nullptr)
        return true;
    std::u16string answer;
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
    if (controller_ == nullptr)
        return;
    if (auto* page = dynamic_cast<CTabPage*>(controller_->FindApplicationView(viewId))) {
        page->UpdateActionButtons();
        page->UpdateModifiedPane();
    }
}

} // namespace ardelune
