#pragma once
// The bus-parameter control's view: a tabbed view with the one bus-parameter page.
#include "implementation/uiframework/views/ApplicationViews.h"
#include "platform/com/ComPtr.h"

#include <QTabWidget>
#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

#include <string>

namespace ardelune {

class CConfigView;

class CTabPage : public uiframework::CTabbedApplicationViewBase {
public:
    CTabPage(IUnknown* dtm, QWidget* parent);

    // Creates the page with the DTM's bus-parameter administration and adds it as the only tab.
    void OnInitDialog();
    void SetController(uiframework::IUIController* controller) override;

    void RefreshParameter(const std::u16string& idText);
    void RefreshAll();
    void StopAutodetect();
    void UpdateActionButtons();
    void UpdateModifiedPane();
    std::u16string SetParameter(const std::u16string& idText, const std::u16string& value);
    CConfigView* GetPage() const { return page_; }

private:
    com::ComPtr<IUnknown> dtm_;
    uiframework::IUIController* controller_ = nullptr;
    CConfigView* page_ = nullptr;  // owned by the tabbed view
};

} // namespace ardelune
