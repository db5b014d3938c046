#pragma once
// The updater's main window: how to put the head station into update mode, whether exactly one
// is attached (counted every second), and the button that starts the update.
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace ulvaster {

class TMainForm;
class TRestartWarningForm;

class TInstructionForm : public QWidget {
    Q_OBJECT
public:
    TInstructionForm(TMainForm& mainForm, TRestartWarningForm& restartWarning, bool production,
        QWidget* parent = nullptr);

    QLabel* StatusLabel;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QTimer* Timer1;

signals:
    // The window has closed, which ends the program (also when it was hidden before).
    void Closed();

public slots:
    void Timer1Timer();
    void OkButtonClick();
    void CancelButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowStatus(const char* text, const char* colour);

    TMainForm& mainForm_;
    TRestartWarningForm& restartWarning_;
    bool production_;
};

} // namespace ulvaster
