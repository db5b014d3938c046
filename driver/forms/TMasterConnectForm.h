#pragma once
// A small window on top of the others that shows how far putting the PROFIBUS master online has got,
// from the status texts of the head-station client; an empty text hides it again.
#include <QDialog>

class QLabel;
class QTimer;

namespace quandrix {

class TMasterConnectForm : public QDialog {
    Q_OBJECT
public:
    explicit TMasterConnectForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* LabelState;
    QTimer* Timer1;

public slots:
    void Timer1Timer();
};

} // namespace quandrix
