#pragma once
// The dialog that edits a discovered device's IP settings: the device's identity read-only, IP
// address, netmask, gateway and the administrator password (empty at every opening) editable.
#include "discovery/core/DiscoveredDevice.h"

#include <QDialog>

class QLineEdit;

namespace moduleupdater {

class TChangeIpForm_Discovery : public QDialog {
    Q_OBJECT
public:
    explicit TChangeIpForm_Discovery(const discovery::DiscoveredDevice& device, QWidget* parent = nullptr);

    QLineEdit* EditStationType;
    QLineEdit* EditVendor;
    QLineEdit* EditSerial;
    QLineEdit* EditMac;
    QLineEdit* EditIpAddress;
    QLineEdit* EditNetmask;
    QLineEdit* EditGateway;
    QLineEdit* EditPassword;
};

} // namespace moduleupdater
