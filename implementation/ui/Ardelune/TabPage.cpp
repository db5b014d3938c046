
/*
 * Hosts the single bus-parameter page in a tabbed view and passes the edit model's calls on to it.
 * The controller must be set before OnInitDialog, which creates the page and hands the controller
 * to it. Until then the page pointer is null and the forwarding methods do nothing or return an
 * empty text.
 */
#include "implementation/ui/Ardelune/TabPage.h"

#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/ui/Ardelune/ArdeluneTexts.h"
#include "implementation/ui/Ardelune/ConfigView.h"
#include "implementation/ui/common/ViewTexts.h"
#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"

#include <QTabWidget>
#include <QWidget>

using namespace uiframework;

namespace ardelune {

CTabPage::CTabPage(IUnknown* dtm, QWidget* parent) : CTabbedApplicationViewBase(parent) { dtm_ = dtm; }

void CTabPage::SetController(IUIController* controller)
{
    // The base gets the controller as well; the copy kept here is what OnInitDialog passes to the
    // page.
    CTabbedApplicationViewBase::SetController(controller);
    controller_ = controller;
}

void CTabPage::OnInitDialog()
{
    com::ComPtr<IBusParameterAdministration> administration;
    // The pointer stays null when there is no DTM or it lacks the interface; the page is created
    // either way.
    if (dtm_)
        dtm_->QueryInterface(com::uuidOf<IBusParameterAdministration>(), administration.putVoid());
    page_ = new CConfigView(administration.get(), GetTabControl());
    IUIController* controller = controller_;
    // Controller and view id must be in place before the page's OnInitDialog, which builds its
    // texts and controls from them.
    page_->SetController(controller);
    page_->SetViewId(GetViewId());
    ITextResource* texts = controller != nullptr ? controller->GetTextProvider() : nullptr;
    SetTextProvider(texts);
    page_->OnInitDialog();
    AddPage(ui::TextOfKey(texts, g_keyCaption), page_);
}

void CTabPage::RefreshParameter(const std::u16string& idText)
{
    if (page_ == nullptr)
        return;
    // Anything thrown while converting the id text or refreshing ends here, so the control keeps
    // the value it had.
    try {
        page_->RefreshParameter(CConversions::to_long(idText, 10));
    } catch (...) {
    }
}

void CTabPage::RefreshAll()
{
    if (page_ != nullptr)
        page_->RefreshAll();
}

void CTabPage::StopAutodetect()
{
    if (page_ != nullptr)
        page_->OnStop();
}

void CTabPage::UpdateActionButtons()
{
    if (page_ != nullptr)
        page_->UpdateActionButtons();
}

void CTabPage::UpdateModifiedPane()
{
    if (page_ != nullptr)
        page_->UpdateModifiedPane();
}

std::u16string CTabPage::SetParameter(const std::u16string& idText, const std::u16string& value)
{
    return page_ != nullptr ? page_->SetParameter(idText, value) : std::u16string();
}

} // namespace ardelune
