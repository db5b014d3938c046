/*
 * Builds the control's window in a fixed order: the layout description, then the single view, then
 * the hidden bars, and last the header texts read from the DTM. A view that can't be shown ends
 * the setup early, so the areas and the header stay untouched. GetView finds that same view again
 * through the controller by g_viewId.
 */
#include "implementation/ui/Elmquiss/EditModel.h"

#include "implementation/ui/Elmquiss/AboutView.h"
#include "implementation/ui/Elmquiss/ElmquissTexts.h"
#include "implementation/ui/common/IdentificationData.h"
#include "implementation/ui/common/ModelViews.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"
#include "platform/com/ComError.h"

using namespace uiframework;

namespace elmquiss {

CAboutView* CEditModel::GetView() const { return ui::FindView<CAboutView>(controller_, g_viewId); }

void CEditModel::Setup()
{
    controller_->SetLayoutDescription(g_layoutDescription);
    auto view = std::make_unique<CAboutView>(services_.get(), invokeId_, controller_->GetParentWindow());
    if (ui::ShowNewView(controller_, std::move(view), g_viewId) == nullptr)
        return;
    controller_->HideActionArea(true);
    controller_->HideToolbarArea(true);

    // Checked here because ReadItemText answers a null DTM with empty text: without this, a
    // missing DTM would pass as a blank header.
    if (!services_)
        _com_issue_error(E_POINTER);
    if (IIdentificationArea* header = controller_->GetIdentificationArea()) {
        header->SetRightImageFile(ui::ReadItemText(services_.get(), g_itemLogo));
        header->SetTitle(ui::ReadItemText(services_.get(), g_itemName));
        header->SetSubtitle(ui::ReadItemText(services_.get(), g_itemVersion));
        header->SetInfo(ui::ReadItemText(services_.get(), g_itemCopyright));
    }
}

} // namespace elmquiss
