#pragma once
// The USB firmware update window: how to put the head station in update mode, the service's state
// every 100 ms, and "Apply update to connected device" after the confirmation. The restart warning
// (TFormRestartWarning) follows each finished download.
#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace package {
class ZanDrolixPackage;
}

namespace monitor {
class UsbUpdateService;
}

namespace win32 {
class Clock;
}

namespace monitor::forms {

class TFormUsbUpdate : public QDialog {
    Q_OBJECT
public:
    // The package must outlive the window; the clock paces the service (tests).
    TFormUsbUpdate(QWidget* owner, bool writeLogFiles, const package::ZanDrolixPackage* package);
    TFormUsbUpdate(QWidget* owner, bool writeLogFiles, const package::ZanDrolixPackage* package, win32::Clock& clock);
    // Destroys the service, which stops its thread.
    ~TFormUsbUpdate() override;

    UsbUpdateService& Service() { return *service_; }
    bool Busy() const { return busy_; }

    QLabel* LabelSelectedFileValue = nullptr;
    QLabel* LabelFileVersionValue = nullptr;
    QLabel* LabelStatusValue = nullptr;
    QProgressBar* ProgressBarUpdate = nullptr;
    QPushButton* ButtonClose = nullptr;
    QPushButton* ButtonApplyUpdate = nullptr;
    QTimer* TimerDisplayUpdate = nullptr;

public slots:
    void TimerDisplayUpdateTimer();
    void ButtonApplyUpdateClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Build(const package::ZanDrolixPackage* package);
    bool FormCloseQuery();

    std::unique_ptr<UsbUpdateService> service_;
    bool busy_ = false;
};

} // namespace monitor::forms
