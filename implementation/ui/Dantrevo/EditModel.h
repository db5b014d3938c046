#pragma once
// The set-station-address control's edit model: Set, Close and Help, the one view, and the
// DTM's state deciding whether the view may act.
#include "implementation/uiframework/core/EditModelBase.h"

namespace dantrevo {

class CSetAddressView;

class CEditModel : public uiframework::CEditModelBase {
public:
    void UpdateUI(int32_t id, const std::u16string& text) override;
    void Setup() override;
    // The base's answer while the DTM is online.
    bool IsEditAllowed() override;
    void ShowHelp(int viewId, int contextId) override;
    bool OnActionEvent(uiframework::CActionEvent& event) override;

    CSetAddressView* GetView() const;
    bool IsOnline() const { return online_; }

private:
    bool online_ = true;
};

} // namespace dantrevo
