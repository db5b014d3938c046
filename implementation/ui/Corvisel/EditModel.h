#pragma once
// The live-list control's edit model: Advanced, Start scan, Stop scan, Close, Help and the view.
#include "implementation/uiframework/core/EditModelBase.h"

namespace corvisel {

class CLiveListView;

class CEditModel : public uiframework::CEditModelBase {
public:
    void UpdateUI(int32_t id, const std::u16string& text) override;
    void Setup() override;
    // Stops a running scan; the DTM references stay until the model goes.
    void PrepareToRelease() override;
    void ShowHelp(int viewId, int contextId) override;
    bool OnActionEvent(uiframework::CActionEvent& event) override;

    CLiveListView* GetView() const;

private:
    CLiveListView* CurrentView() const;
};

} // namespace corvisel
