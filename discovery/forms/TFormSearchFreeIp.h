#pragma once
// The free-address search: the user picks the range of one local adapter, "Scan network" probes it
// with 32 workers (the core's ScanThreadManager) and the addresses nobody answered for gather in the
// list, sorted by address; OK hands the selected one and the adapter's netmask to the IP dialog.
#include "platform/win32/Clock.h"

#include <QDialog>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace discovery {

class AddressProber;
class LocalIpInfo;
class ScanThreadManager;

class TFormSearchFreeIp : public QDialog {
    Q_OBJECT
public:
    // info (not owned) gives the ranges; rangeIndex is chosen at first. Without a prober ARP is used.
    TFormSearchFreeIp(QWidget* owner, int rangeIndex, const LocalIpInfo& info, AddressProber* prober = nullptr,
        win32::Clock& clock = win32::Clock::system());
    ~TFormSearchFreeIp() override;

    // After the dialog closed: the selected address (empty when none), the netmask of the chosen
    // range (empty when the choice is invalid) and the chosen range index.
    std::string SelectedAddress() const;
    std::string ChosenNetmask() const;
    int ChosenRange() const;
    bool Scanning() const { return manager_ != nullptr; }

    QComboBox* ComboBoxRanges;
    QPushButton* ButtonStartStopScan;
    QProgressBar* ProgressBar;
    QLabel* LabelProgress;
    QTreeWidget* TreeViewAddresses;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QTimer* TimerScanIp;

public slots:
    void ButtonStartStopScanClick();
    void TimerScanIpTimer();

private:
    void takeFoundAddresses();
    void stopScan();

    const LocalIpInfo& info_;
    AddressProber* prober_;
    win32::Clock& clock_;
    std::unique_ptr<ScanThreadManager> manager_;
};

} // namespace discovery
