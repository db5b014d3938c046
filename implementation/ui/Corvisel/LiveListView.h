#pragma once
// The live-list view: the scan range, the progress of the DTM's scan and the table of the
// stations found, as the DTM's grid documents give it.
#include "implementation/ui/common/CustomComboBoxControl.h"
#include "implementation/ui/common/DialogItems.h"
#include "implementation/ui/common/LayoutManager.h"
#include "implementation/uiframework/views/ApplicationViews.h"
#include "platform/com/ComPtr.h"

#include <QPointer>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>

class ILiveList;

namespace corvisel {

class CLiveListView : public uiframework::CApplicationViewBase,
                      public ui::CLayoutManager,
                      public ui::CCustomComboBoxCallbackBase {
public:
    CLiveListView(ILiveList* liveList, QWidget* parent);
    ~CLiveListView() override;

    void OnInitDialog();

    void OnValueAccepted(int id) override;
    bool IsValueModified(int) override { return false; }
    void OnValueState(int id, bool valid) override;
    bool ValidateValue(int id, std::u16string& message) override;

    void Activate() override;
    void OnNotify(int32_t id, const std::u16string& text) override;
    void RefreshControls() override;

    // Start and stop of the DTM's scan; _com_error (E_POINTER) without the DTM's live list. A start
    // that fails or that the DTM does not accept leaves the view idle.
    void StartScanning();
    void StopScanning();
    void ReadGridDocument(const std::u16string& text);
    void UpdateAdvancedButton();
    void OnSize();

    bool IsScanning() const { return scanning_; }
    long GetStartAddress() const { return startAddress_; }
    long GetEndAddress() const { return endAddress_; }
    ui::CCustomComboBoxControl& GetStartBox() { return startBox_; }
    ui::CCustomComboBoxControl& GetEndBox() { return endBox_; }
    QTableWidget* GetList() const { return list_; }
    QProgressBar* GetProgress() const { return progress_; }
    QWidget* GetItem(int item) const;

private:
    bool ReadAddressBox(const ui::CCustomComboBoxControl& box, long& number) const;
    bool IsEditable() const;
    void EnableAction(int id, bool enable);
    // Back to idle: boxes, Start scan and Close as the conditions allow, progress hidden.
    void LeaveScanning();
    // The status area's free text.
    void ShowStatusText(const std::u16string& text);
    // The count label's text for a count of stations found.
    std::u16string FoundText(const std::u16string& count) const;
    // Once the texts of the language are in: the initial columns as wide as their headings, never
    // narrower than designed, and the count label as wide as its longest text.
    void FitTextsOfLanguage();

    com::ComPtr<ILiveList> liveList_;
    QPointer<QTableWidget> list_;
    ui::CCustomComboBoxControl startBox_;
    ui::CCustomComboBoxControl endBox_;
    QPointer<QProgressBar> progress_;
    long startAddress_ = -1;
    long endAddress_ = -1;
    bool scanning_ = false;
    int highestListedAddress_;
    bool communicationAvailable_ = true;
    ui::CDialogItems items_;
    std::unique_ptr<QObject> sizeWatcher_;
};

} // namespace corvisel
