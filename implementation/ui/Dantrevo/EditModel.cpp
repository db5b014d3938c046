/*
 * Ties the frame, the DTM and the single view together. Setup builds the buttons and layout and
 * then shows the view, which receives the DTM's address interface. Later UpdateUI keeps the DTM's
 * state in online_, and the view learns of it when it refreshes and asks whether editing is
 * allowed. Button clicks arrive in OnActionEvent and go on to the view or to the DTM's services.
 */
#include "implementation/ui/Dantrevo/EditModel.h"

#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/ui/Dantrevo/DantrevoTexts.h"
#include "implementation/ui/Dantrevo/SetAddressView.h"
#include "implementation/ui/common/DtmQuery.h"
#include "implementation/ui/common/IdentificationData.h"
#include "implementation/ui/common/ModelViews.h"
#include "implementation/ui/common/ViewTexts.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"
#include "platform/msxml/XmlDocument.h"

using namespace uiframework;

namespace dantrevo {

CSetAddressView* CEditModel::GetView() const { return ui::FindView<CSetAddressView>(controller_, g_viewId); }

void CEditModel::Setup()
{
    ui::SetIdentificationData(services_.get(), controller_->GetIdentificationArea());
    ui::AddActionButtons(controller_, textProvider_,
                         {{g_actionSet, g_keySet, true},
                          {g_actionClose, g_keyClose, false},
                          {g_actionHelp, ui::g_keyHelp, false}},
                         g_actionHelp);
    ui::SetupSingleViewFrame(controller_, g_layoutDescription);
    // Passed on without a check: CSetAddressView::SetAddress tests the pointer when the command is
    // to be sent, so the view can open without it.
    auto setting = ui::QueryDtm<IOnlineAddressSetting>(services_.get());
    auto view = std::make_unique<CSetAddressView>(setting.get(), controller_->GetParentWindow());
    if (ui::ShowNewView(controller_, std::move(view), g_viewId) != nullptr)
        ui::SetStatusDataSource(controller_, 3);
}

void CEditModel::UpdateUI(int32_t id, const std::u16string& text)
{
    ui::EnableHelpButton(controller_, g_actionHelp);
    // Only id 1 is read as XML with a state; the help button above is refreshed for every id.
    if (id != 1)
        return;
    const auto document = LoadXmlText(text);
    if (!document)
        return;
    const std::u16string state = ReadXPathValue(document->asNode(), "//@state", u"");
    // Any other state, a missing attribute included, leaves online_ as it was. After Configured, a
    // Connected message therefore keeps editing off until Online arrives.
    if (state != u"Online" && state != u"Configured")
        return;
    // Set before the refresh below, because RefreshControls reads it back through IsEditAllowed.
    online_ = state == u"Online";
    if (IApplicationView* view = controller_->FindApplicationView(controller_->GetActiveViewId()))
        view->RefreshControls();
}

bool CEditModel::IsEditAllowed() { return CEditModelBase::IsEditAllowed() && online_; }

void CEditModel::ShowHelp(int, int) { ui::OpenHelp(services_.get(), g_helpTopic); }

bool CEditModel::OnActionEvent(CActionEvent& event)
{
    switch (event.GetActionId()) {
    case g_actionSet:
        if (auto* view = ui::ActiveView<CSetAddressView>(controller_))
            view->SetAddress();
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
    // Unknown action ids are reported as handled too.
    return true;
}

} // namespace dantrevo
