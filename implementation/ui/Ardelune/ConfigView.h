#pragma once
// The bus-parameter page: fifteen bus parameters bound to the page's items, the use-standard check
// box, the autodetection group and the scan range. Every value comes from and goes to the DTM.
#include "implementation/ui/common/DialogItems.h"
#include "implementation/uiframework/views/ApplicationViews.h"
#include "platform/com/ComPtr.h"

#include <QWidget>

#include <map>
#include <memory>
#include <string>

class IBusParameterAdministration;
class QCheckBox;
class QLabel;
class QTimer;

namespace uiframework {
class IFdtControl;
}

namespace ardelune {

class CConfigView : public uiframework::CApplicationViewBase {
public:
    CConfigView(IBusParameterAdministration* administration, QWidget* parent);
    ~CConfigView() override;

    // The page's set-up once controller and view id are given: texts, controls, the use-standard
    // state and all values.
    void OnInitDialog();

    void Activate() override;
    void OnNotify(int32_t id, const std::u16string& text) override;
    // Refreshes every control, then applies the enable rules and the action buttons.
    void RefreshControls() override;

    // Reads one parameter from the DTM into its control (errors are swallowed).
    void RefreshParameter(long id);
    void RefreshAll();
    // Writes a parameter; the DTM's refusal text, empty when taken (or on an error).
    std::u16string SetParameter(const std::u16string& idText, const std::u16string& value);
    // The refusal text of a scan range whose end is below its begin, else empty.
    std::u16string CheckScanRange(const std::u16string& refusal) const;
    std::u16string GetItemText(int item) const;

    void UpdateActionButtons();
    void UpdateModifiedPane();

    // Handlers of the page's items and timer.
    void OnUseStandardClicked();
    void OnStart();
    void OnStop();
    void OnTimer();

    QWidget* GetItem(int item) const;
    bool IsAutodetectRunning() const { return autodetectRunning_; }
    bool IsUseStandard() const { return useStandard_; }
    bool IsEditable() const { return editable_; }
    bool IsBlinking() const;
    bool GetBlinkPhase() const { return blinkPhase_; }

private:
    void BuildItems();
    void ApplyEnableRules();
    uiframework::IFdtControl* ControlOf(long id) const;

    com::ComPtr<IBusParameterAdministration> administration_;
    std::map<long, uiframework::IFdtControl*> controls_;  // owned by the view base
    bool autodetectRunning_ = false;
    bool useStandard_ = false;
    bool blinkPhase_ = false;
    bool editable_ = true;
    ui::CDialogItems items_;
    std::unique_ptr<QTimer> blinkTimer_;
};

} // namespace ardelune
