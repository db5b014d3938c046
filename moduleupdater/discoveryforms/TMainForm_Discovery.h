#pragma once
// The discovery window of the module updater (and of the driver configuration tool): lists the
// devices that answer a UDP search, flashes a device's LEDs, changes its IP settings and opens its
// web page. In selection mode it is shown modally to pick a head station; after an OK close
// SelectedAddress holds the chosen device's IP address.
//
// The sockets are opened with the first request; replies are taken from their queue on the GUI
// thread, which alone touches the list.
#include "discovery/core/DeviceList.h"
#include "discovery/core/DiscoveryProtocol.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolBar;
class QTreeWidget;
class QUrl;
class QWidget;

namespace discovery {
class DiscoveryClient;
class LocalIpInfo;
}

namespace moduleupdater {

class TChangeIpForm_Discovery;

class TMainForm_Discovery : public QDialog {
    Q_OBJECT
public:
    struct Options {
        std::uint16_t port = discovery::kDiscoveryPort;
        std::uint32_t target = discovery::kLimitedBroadcast; // host order
    };

    explicit TMainForm_Discovery(QWidget* parent = nullptr);
    TMainForm_Discovery(Options options, QWidget* parent = nullptr);
    ~TMainForm_Discovery() override;

    void ShowSelectionPanel(bool selection);
    const std::string& SelectedAddress() const { return selectedAddress_; }
    const discovery::DeviceList& Devices() const { return list_; }

    QTreeWidget* ListView1;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    QProgressBar* ProgressBar1;
    QWidget* PanelModalResult;
    QPushButton* Button1;
    QPushButton* Button2;
    QToolBar* ToolBar1;
    QTimer* Timer1;
    QTimer* Timer2;
    QTimer* ReceiveTimer;
    QAction* Search1;
    QAction* ChangeIPAddress1;
    QAction* Startwebbrowser1;
    QAction* FlashLED1;

public slots:
    void Search1Click();
    void ChangeIPAddress1Click();
    void Startwebbrowser1Click();
    void FlashLED1Click();
    void About1Click();
    void Exit1Click();
    void Timer1Timer();
    void Timer2Timer();
    // Takes every datagram received since the last call.
    void IdUDPServer1UDPRead();
    // Takes one received datagram's text as the socket delivers it.
    void TakeReply(std::string_view datagram);
    void ListView1DblClick();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool EnsureClient();
    // The selected row's record, or null after "Please select a station.".
    const discovery::DiscoveredDevice* SelectedDevice();
    void ShowMessage(std::string_view caption, const std::string& text);
    void RebuildRows();
    void React(const std::vector<discovery::ReplyOutcome>& outcomes);
    void AcceptSelection();

    Options options_;
    std::unique_ptr<discovery::LocalIpInfo> adapters_;
    std::unique_ptr<discovery::DiscoveryClient> client_;
    discovery::DeviceList list_;
    bool selectionMode_ = false;
    std::string selectedAddress_;
    int searchesLeft_ = 0;
};

} // namespace moduleupdater
