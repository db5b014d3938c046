#pragma once
// The dialog that collects a new name for one device: its identity read-only, the name and the
// administrator password the device checks. The window reads the fields after OK.
#include "discovery/core/DiscoveredDevice.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace discovery {

class TChangeNameForm_Discovery : public QDialog {
    Q_OBJECT
public:
    TChangeNameForm_Discovery(QWidget* owner, const DiscoveredDevice& device);

    QLineEdit* EditStationType;
    QLineEdit* EditVendor;
    QLineEdit* EditSerial;
    QLineEdit* EditMac;
    QLineEdit* EditDeviceName;
    QLineEdit* EditPassword;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
};

} // namespace discovery
