#pragma once
// The discovery window: the devices that answer a search, in a list sorted by serial number, and the
// commands for the selected one (flash its LEDs, change its IP settings or its name, open its web
// page). It is the main window of the stand-alone tool and, in the library, a modal device picker
// with an OK/Cancel panel. The traffic, the reply rules and the version gates are the core's
// (DiscoveryClient, DeviceList, Versioncontrol); the window asks, shows and forwards.
#include "discovery/core/DiscoveryClient.h"
#include "discovery/core/ZanDrolixAddressInfo.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolBar;
class QTreeView;
class QWidget;

namespace monitor {
class Translator;
}

namespace discovery {

class AddressProber;
class DeviceTableModel;

// The two builds of the window: the library's (version 1.4.6, Ctrl+A selects all rows while several
// may be picked) and the stand-alone tool's (version 1.4.5).
enum class DiscoveryBuild { Library, Tool };

class TMainForm_Discovery : public QDialog {
    Q_OBJECT
public:
    // Where the window's traffic goes. By default it reads the local adapters and broadcasts on the
    // discovery port; tests hand it fixed adapters and a loopback target.
    struct Network {
        std::optional<std::vector<LocalAdapter>> adapters;
        DiscoveryClient::Options client;
    };

    TMainForm_Discovery(DiscoveryBuild build, QWidget* owner = nullptr, Network network = {});
    ~TMainForm_Discovery() override;

    // For the library exports: show or hide the OK/Cancel panel (and empty the selection), allow one
    // or several picked rows, choose the port shown and handed out, read what was picked.
    void ShowSelectionPanel(bool on);
    void SetMultiSelect(bool several);
    void SetPortKind(int kind);
    int PortKind() const { return portKind_; }
    bool SelectionMode() const { return selectionMode_; }
    const std::vector<ZanDrolixAddressInfo>& SelectedDevices() const { return selectedDevices_; }

    // The free-address search's prober (ARP when null).
    void SetProber(AddressProber* prober) { prober_ = prober; }

    // The window's operations with their result codes (see DiscoveryProtocol.h); the handlers call
    // them and show the messages.
    int SendToAll(const std::string& text);
    int SendSearch();
    int SendFlashLed();
    int ChangeIpSettings();
    int ChangeDeviceName();
    int HandleReply(std::string_view datagram);

    const DeviceList& Devices() const { return devices_; }
    LocalIpInfo& LocalInfo() { return *localInfo_; }
    std::size_t SocketCount() const { return client_->SocketCount(); }
    // Selects these rows (the others are deselected).
    void SelectRows(const std::vector<int>& rows);

    QMenuBar* MainMenu1;
    QToolBar* ToolBar1;
    QTreeView* ListViewDevices;
    QMenu* PopupMenu1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    QProgressBar* ProgressBarScan;
    QWidget* PanelModalResult;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QTimer* ProgressBarTimer;
    QTimer* Timer1;

public slots:
    void Refresh1Click();
    void ChangeIPAddress1Click();
    void Changedevicename1Click();
    void FlashLEDonDeviceClick();
    void Browsetodeviceiwthwebbrowser1Click();
    void LocalIPinformation1Click();
    void About1Click();
    void Clear1Click();
    void Exit1Click();
    void Timer1Timer();
    void ProgressBarTimerTimer();
    void ListViewDevicesDblClick();
    void ButtonOkClick();
    void ButtonCancelClick();
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void buildControls();
    QAction* addAction(QMenu* menu, const char* text, const char* hint, QKeySequence shortcut, void (TMainForm_Discovery::*slot)());
    // The first selected row's device, or null.
    const DiscoveredDevice* selectedDevice() const;
    std::vector<int> selectedRows() const;
    // Shows the message of a command's result code (problem: the refusal of -2 and -3); 0 and 1 show
    // nothing.
    void showCommandResult(int code, const std::string& problem);
    void refreshRows();
    void finishSelection();

    const DiscoveryBuild build_;
    std::unique_ptr<monitor::Translator> translator_;
    std::unique_ptr<LocalIpInfo> localInfo_;
    std::unique_ptr<DiscoveryClient> client_;
    DeviceList devices_;
    DeviceTableModel* model_ = nullptr;
    bool selectionMode_ = false;
    int portKind_ = kPortKindHttp;
    std::vector<ZanDrolixAddressInfo> selectedDevices_;
    AddressProber* prober_ = nullptr;
    bool draining_ = false;
    // The problem text of the last refused command (a field that cannot travel safely).
    std::string lastProblem_;
    QString title_;
};

} // namespace discovery
