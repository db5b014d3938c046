#pragma once
// The remote firmware update window: the head stations the package can be sent to, each with its
// update state. Checking a supported row creates its update thread (waiting for the start);
// unchecking deletes it; "Apply update to selected devices" starts all of them after the
// confirmation. Every 200 ms the rows are refreshed from the device handler.
#include "monitor/forms/UpdateConfirmation.h"

#include <QDialog>

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace package {
class ZanDrolixPackage;
}

namespace monitor {
class ZDHandler;
}

namespace monitor::forms {

// What a row knows of its head station.
struct AdditionalInfoUpdate {
    int Index = 0;              // device slot, 0-999
    bool Supported = false;     // the head station reports an update port
    bool UpdateRequired = false; // its firmware is below the package
};

class TFormRemoteUpdate : public QDialog {
    Q_OBJECT
public:
    // The package and the handler must outlive the window.
    TFormRemoteUpdate(QWidget* owner, bool writeLogFiles, int showFilter, const package::ZanDrolixPackage* package,
                      ZDHandler& handler);
    // Deletes the update thread of every device.
    ~TFormRemoteUpdate() override;

    int GetShowFilter() const { return showFilter_; }
    const UpdateSummary& Summary() const { return summary_; }
    // The row's data; null for a bad row.
    const AdditionalInfoUpdate* RowInfo(int row) const;

    QLabel* LabelMessage = nullptr;
    QFrame* PanelPackageInfo = nullptr;
    QLabel* LabelSelectedFileValue = nullptr;
    QLabel* LabelFileVersionValue = nullptr;
    QFrame* PanelPackageWarning = nullptr;
    QPushButton* ButtonActions = nullptr;
    QTreeWidget* ListViewDevices = nullptr;
    QPushButton* ButtonClose = nullptr;
    QPushButton* ButtonApplyUpdate = nullptr;
    QMenu* PopupMenuCommonActions = nullptr;
    QAction* ShowAll1 = nullptr;
    QAction* ShowSupported1 = nullptr;
    QAction* ShowUpdateRequired1 = nullptr;
    QTimer* TimerUpdateState = nullptr;

public slots:
    void ButtonActionsClick();
    void Selectall1Click();
    void Selectnone1Click();
    void Invertselection1Click();
    void Selectonlysupporteddevices1Click();
    void SelectUpdateRequiredClick();
    void UpdateShownDevices();
    void TimerUpdateStateTimer();
    void ButtonApplyUpdateClick();
    void PanelPackageWarningResize();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FormCloseQuery();
    void FillList(bool onlySupported, bool onlyUpdateRequired);
    void RefreshRow(QTreeWidgetItem* item, bool isNew);
    void ComputeSummary();
    // Runs the change on every row with the refreshes held back, then refreshes the rows once.
    template <typename Change>
    void ChangeRows(Change change);

    ZDHandler& handler_;
    const package::ZanDrolixPackage* package_;
    bool writeLogFiles_;
    int showFilter_;
    bool refreshing_ = false;
    UpdateSummary summary_;
};

} // namespace monitor::forms
