#pragma once
// Shown after a successful update: the head station restarts and must keep its power.
#include <QDialog>

class QPushButton;
class QTimer;

namespace ulvaster {

class TRestartWarningForm : public QDialog {
    Q_OBJECT
public:
    explicit TRestartWarningForm(QWidget* parent = nullptr);

    QPushButton* OkButton;
    QTimer* Timer1;

public slots:
    void FormShow();
    void Timer1Timer();
    void OkButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int seconds_ = 0;
};

} // namespace ulvaster
