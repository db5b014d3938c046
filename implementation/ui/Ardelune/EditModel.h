#pragma once
// The bus-parameter control's edit model: builds the frame and answers the user's actions and value
// changes through the DTM's IBusParameterAdministration.
#include "implementation/uiframework/core/EditModelBase.h"

namespace ardelune {

class CTabPage;

class CEditModel : public uiframework::CEditModelBase {
public:
    void UpdateUI(int32_t id, const std::u16string& text) override;
    void Setup() override;
    void PrepareToRelease() override;
    void ShowHelp(int viewId, int contextId) override;
    void OnViewStateChanged(int viewId) override;

    bool OnActionEvent(uiframework::CActionEvent& event) override;
    bool OnComboBoxSet(uiframework::CComboBoxSetEvent& event) override;
    bool OnTextDataSet(uiframework::CTextDataSetEvent& event) override;

    // Drops the working edits in the DTM (the control's release, Cancel); S_OK or the DTM's result.
    HRESULT Discard();
    // Commits the working edits; S_OK only when the DTM took them, then all values are read again.
    HRESULT Apply();
    CTabPage* GetTabPage() const;

private:
    void OpenHelp();
};

} // namespace ardelune
