#include "implementation/ui/Dantrevo/EditModel.h"

#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/ui/Dantrevo/DantrevoTexts.h"
#include "implementation/ui/Dantrevo/SetAddressView.h"
#include "implementation/ui/common/DtmQuery.h"
#include "implementation/ui/common/IdentificationData.h"
#include "implementation/ui/common/ViewTexts.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"
#include "platform/msxml/XmlDocument.h"

using namespace uiframework;

namespace dantrevo {

CSetAddressView* CEditModel::GetView() const
{
    return controller_ != nullptr ? dynamic_cast<CSetAddressView*>(controller_->FindApplicationView(g_viewId))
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
        actions->AddButton(g_actionSet, textProvider_->GetTextOfKey(g_keySet), true);
        actions->AddButton(g_actionClose, textProvider_->GetTextOfKey(g_keyClose), false);
        actions->AddButton(g_actionHelp, textProvider_->GetTextOfKey(ui::g_keyHelp), false);
        EnableHelp();
    }
    controller_->HideToolbarArea(true);
    controller_->HideNavigationArea(true);
    controller_->SetLayoutDescription(g_layoutDescription);
    auto setting = ui::QueryDtm<IOnlineAddressSetting>(services_.get());
    auto* view = new CSetAddressView(setting.get(), controller_->GetParentWindow());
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

void CEditModel::UpdateUI(int32_t id, const std::u16string& text)
{
    EnableHelp();
    if (id != 1)
        return;
    const auto document = LoadXmlText(text);
    if (!document)
        return;
    const std::u16string state = ReadXPathValue(document->asNode(), "//@state", u"");
    if (state != u"Online" && state != u"Configured")
        return;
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
        if (auto* view = dynamic_cast<CSetAddressView*>(controller_->FindApplicationView(controller_->GetActiveViewId())))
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
    return true;
}

} // namespace dantrevo
