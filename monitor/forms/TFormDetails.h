#pragma once
// One head station in detail: identity, its light, its PROFIBUS warnings and its application and
// system warnings, refreshed every 250 ms; reset of its measurements, maintenance mode off, its web
// page, and the switch that ignores its application and system warnings. Not modal; it frees itself
// when closed.
#include "monitor/core/ActionResponseItem.h"
#include "monitor/forms/DeviceAction.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace monitor {
class DebugLogClass;
class WarningList;
class ZDHandler;
} // namespace monitor

namespace monitor::forms {

class TFormMain;

class TFormDetails : public QDialog {
    Q_OBJECT
public:
    TFormDetails(TFormMain* mainWindow, int deviceIndex, ZDHandler& handler);

    int DeviceIndex() const { return device_; }
    int ShownImageIndex() const { return shownImageIndex_; }

    QLabel* LabelUrlValue = nullptr;
    QLabel* LabelDeviceNameValue = nullptr;
    QLabel* LabelSerialValue = nullptr;
    QLabel* LabelMacAddressValue = nullptr;
    QLabel* LabelSwRevValue = nullptr;
    QLabel* LabelUptimeValue = nullptr;
    QLabel* ImageTrafficLight = nullptr;
    QTreeWidget* ListViewProfibus = nullptr;
    QTreeWidget* ListViewSystem = nullptr;
    QCheckBox* CheckBoxIgnoreSystemWarnings = nullptr;
    QPushButton* ButtonReset = nullptr;
    QPushButton* ButtonMaintenanceDisable = nullptr;
    QPushButton* ButtonBrowse = nullptr;
    QPushButton* Button1 = nullptr;
    QTimer* TimerDisplayUpdate = nullptr;

public slots:
    void TimerDisplayUpdateTimer();
    void ButtonResetClick();
    void ButtonMaintenanceDisableClick();
    void ButtonBrowseClick();
    void CheckBoxIgnoreSystemWarningsClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillWarnings(QTreeWidget* list, const WarningList& warnings);
    void RunAction(const char* openTag, const char* closeTag, const char* title, HandlerAction action);

    TFormMain* main_;
    ZDHandler& handler_;
    int device_;
    int shownImageIndex_ = -1;
};

} // namespace monitor::forms
