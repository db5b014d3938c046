#pragma once
// The about control's edit model: the header from the DTM's items and the one view; no buttons.
#include "implementation/uiframework/core/EditModelBase.h"

namespace elmquiss {

class CAboutView;

class CEditModel : public uiframework::CEditModelBase {
public:
    void UpdateUI(int32_t, const std::u16string&) override {}
    void Setup() override;
    CAboutView* GetView() const;
};

} // namespace elmquiss
