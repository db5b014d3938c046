#pragma once
// The edit-station-address view: one row per child device of the DTM's topology, the selected
// device's address and the addresses still free. A choice goes to the DTM at once as a pending
// offline address.
#include "implementation/ui/Bremiton/ChildInfo.h"
#include "implementation/ui/common/CustomComboBoxControl.h"
#include "implementation/ui/common/DialogItems.h"
#include "implementation/ui/common/LayoutManager.h"
#include "implementation/uiframework/views/ApplicationViews.h"
#include "platform/com/ComPtr.h"

#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>

#include <climits>
#include <map>
#include <memory>
#include <string>

class IOfflineAddressSetting;


namespace bremiton {

class CEditAddressView : public uiframework::CApplicationViewBase,
                         public ui::CLayoutManager,
                         public ui::CCustomComboBoxCallbackBase {
public:
    static constexpr int kReserved = INT_MAX;

    CEditAddressView(IOfflineAddressSetting* setting, QWidget* parent);
    ~CEditAddressView() override;

    // Builds the items, reads the master's addresses and the topology; raises _com_error
    // (E_POINTER) without the DTM's address setting.
    void OnInitDialog();

    void OnValueAccepted(int id) override;
    bool IsValueModified(int id) override;
    void OnValueState(int id, bool valid) override;

    void Activate() override;
    void OnNotify(int32_t id, const std::u16string& text) override;
    void RefreshControls() override;

    void ReadTopology();
    void UpdateDeviceTag(const std::u16string& key);
    int FindRowByKey(const std::u16string& key) const;
    int FindAddressOwner(long address) const;
    void FillAddressCombo(int row, const std::u16string& text);
    void RefillAddressCombo();
    void OnItemChanged(int row);
    // The DTM committed the pending addresses.
    void OnApplied();
    bool IsAnyModified() const;
    void SetReleasing() { releasing_ = true; }
    // Lays the items out for the view's size.
    void OnSize();

    QTableWidget* GetList() const { return list_; }
    ui::CCustomComboBoxControl& GetAddressBox() { return addressBox_; }
    QWidget* GetItem(int item) const;
    int GetSelectedRow() const;
    const std::map<int, std::shared_ptr<ChildInfo>>& GetDevices() const { return devices_; }

private:
    void ReadStationAddresses();
    void ShowRow(int row, const ChildInfo& child);
    void EnableAction(int id, bool enable);
    void SetModifiedState(int state);

    QPointer<QTableWidget> list_;
    ui::CCustomComboBoxControl addressBox_;
    com::ComPtr<IOfflineAddressSetting> setting_;
    std::map<int, std::shared_ptr<ChildInfo>> devices_;
    int highestListedAddress_;
    long ownStationAddress_ = -1;
    long secondStationAddress_ = -1;
    bool releasing_ = false;
    ui::CDialogItems items_;
    std::unique_ptr<QObject> receiver_;
};

} // namespace bremiton
