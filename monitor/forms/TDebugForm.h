#pragma once
// The service view of the monitor's engine: per device the counters and states of its polling thread,
// the global time counters and light, the translator's statistics and the current settings, and four
// tuning controls. Created hidden at start-up, shown by Alt+F11.
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTimer;
class QTreeWidget;

namespace monitor {
class ZDHandler;
}

namespace monitor::forms {

class TFormMain;

class TDebugForm : public QWidget {
    Q_OBJECT
public:
    TDebugForm(TFormMain* mainWindow, ZDHandler& handler);

    QTreeWidget* ListView1 = nullptr;
    QLineEdit* EditRed = nullptr;
    QLineEdit* EditOrange = nullptr;
    QLineEdit* EditGreen = nullptr;
    QLineEdit* EditGlobalTrafficIndex = nullptr;
    QLineEdit* EditTotalTranslations = nullptr;
    QLineEdit* EditTranslationsSec = nullptr;
    QListWidget* ListBoxSettings = nullptr;
    QSpinBox* UpDownTransactionTimeout = nullptr;
    QCheckBox* CheckBoxRefresh = nullptr;
    QSpinBox* UpDownThreadRefreshInterval = nullptr;
    QCheckBox* CheckBoxLogToFile = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;

public slots:
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void UpDownTransactionTimeoutChanging(int seconds);
    void UpDownThreadRefreshIntervalChanging(int minutes);
    void CheckBoxRefreshClick();
    void CheckBoxLogToFileClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFormMain* main_;
    ZDHandler& handler_;
};

} // namespace monitor::forms
