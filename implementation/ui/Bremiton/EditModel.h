#pragma once
// The edit-station-address control's edit model: action buttons, layout and the one view.
#include "implementation/uiframework/core/EditModelBase.h"

namespace bremiton {

class CEditAddressView;

class CEditModel : public uiframework::CEditModelBase {
public:
    void UpdateUI(int32_t id, const std::u16string& text) override;
    void Setup() override;
    void PrepareToRelease() override;
    void ShowHelp(int viewId, int contextId) override;
    bool OnActionEvent(uiframework::CActionEvent& event) override;

    // Commits the pending addresses; the shown view takes them as committed.
    void Apply();
    CEditAddressView* GetView() const;
};

} // namespace bremiton
