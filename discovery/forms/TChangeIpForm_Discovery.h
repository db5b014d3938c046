#pragma once
// The dialog that collects an IP change for one device: its identity read-only, the new address,
// netmask and gateway or DHCP, and the administrator password the device checks. "<- Find free IP"
// offers the free-address search over the ranges of the local adapters. The window reads the fields
// after OK; the dialog itself checks nothing.
#include "discovery/core/DiscoveredDevice.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace discovery {

class LocalIpInfo;
class AddressProber;

class TChangeIpForm_Discovery : public QDialog {
    Q_OBJECT
public:
    // info is not owned and must outlive the dialog.
    TChangeIpForm_Discovery(QWidget* owner, LocalIpInfo& info, const DiscoveredDevice& device);

    // The free-address search's prober (ARP when null); tests probe without a network.
    void SetProber(AddressProber* prober) { prober_ = prober; }

    // The range chosen last in any free-address search of this process (0 at start).
    static int LastScanRange();
    static void SetLastScanRange(int index);

    QLineEdit* EditStationType;
    QLineEdit* EditVendor;
    QLineEdit* EditSerial;
    QLineEdit* EditMac;
    QLineEdit* EditIp;
    QLineEdit* EditNetmask;
    QLineEdit* EditGateway;
    QCheckBox* CheckBoxDHCP;
    QLineEdit* EditPassword;
    QPushButton* ButtonScanIp;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

public slots:
    void ButtonScanIpClick();
    void CheckBoxDHCPClick();

private:
    LocalIpInfo& info_;
    AddressProber* prober_ = nullptr;
};

} // namespace discovery
