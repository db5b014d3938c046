#pragma once
// The set-station-address view: the present and the new address of a slave on the running bus,
// and the state field with the DTM's answer to the set command.
#include "implementation/ui/common/CustomComboBoxControl.h"
#include "implementation/ui/common/DialogItems.h"
#include "implementation/uiframework/views/ApplicationViews.h"
#include "platform/com/ComPtr.h"

#include <QTabWidget>

class IOnlineAddressSetting;

namespace dantrevo {

class CSetAddressView : public uiframework::CApplicationViewBase, public ui::CCustomComboBoxCallbackBase {
public:
    CSetAddressView(IOnlineAddressSetting* setting, QWidget* parent);
    ~CSetAddressView() override;

    void OnInitDialog();

    void OnValueAccepted(int id) override;
    bool IsValueModified(int) override { return false; }
    void OnValueState(int id, bool valid) override;

    void Activate() override;
    void OnNotify(int32_t id, const std::u16string& text) override;
    void RefreshControls() override;

    // Sends the set command with the stored addresses; _com_error (E_POINTER) without the DTM's
    // interface.
    void SetAddress();

    ui::CCustomComboBoxControl& GetOldBox() { return oldBox_; }
    ui::CCustomComboBoxControl& GetNewBox() { return newBox_; }
    QWidget* GetItem(int item) const;
    std::u16string GetStateText() const;
    bool IsCommunicating() const { return communicating_; }

private:
    void ClearStateText();
    void Store(ui::CCustomComboBoxControl& box, long& stored);
    bool IsEditable() const;

    com::ComPtr<IOnlineAddressSetting> setting_;
    ui::CCustomComboBoxControl oldBox_;
    ui::CCustomComboBoxControl newBox_;
    int highestListedAddress_;
    long oldAddress_ = -1;
    long newAddress_ = -1;
    bool communicating_ = true;
    ui::CDialogItems items_;
};

} // namespace dantrevo
