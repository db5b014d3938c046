#pragma once
// "Local IP address information": every local adapter with its name, hardware address, IPv4 address
// and netmask, and whether a discovery socket is bound to it.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace discovery {

class LocalIpInfo;

class TFormLocalIpInfo : public QDialog {
    Q_OBJECT
public:
    TFormLocalIpInfo(QWidget* owner, const LocalIpInfo& info);

    QPlainTextEdit* Memo1;
    QPushButton* ButtonOk;
};

} // namespace discovery
