#pragma once
// The monitor's main window: the watched head stations with their lights, the global traffic light
// with its time counters, and every user action. It owns the device handler, the settings window and
// the debug window; its 250 ms tick reads the handler's snapshots.
#include "monitor/core/ActionResponseItem.h"
#include "monitor/core/HandlerSettings.h"
#include "monitor/core/ZanDrolixConfigStruct.h"
#include "monitor/forms/DeviceAction.h"
#include "monitor/forms/MonitorPaths.h"

#include <QMainWindow>

#include <QDateTime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QSystemTrayIcon;
class QTableView;
class QTimer;

namespace package {
class ZanDrolixPackage;
}

namespace monitor {
class DebugLogClass;
class Translator;
class ZDHandler;
} // namespace monitor

namespace monitor::forms {

class DeviceListModel;
class TDebugForm;
class TSettingsForm;
struct DeviceEntry;

// A head station as an entry form hands it out; the port as typed.
struct DeviceEntryInput {
    std::string address;
    std::string port;
    std::string user;
    std::string password;
    bool ignoreSystemWarnings = false;
};

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    // The entry forms of the devices: the multiple-device form for Add (true on OK, with the devices)
    // and the single-device form for Edit (true on OK, with the changed device).
    using MultipleEntryForm = std::function<bool(QWidget* owner, std::vector<DeviceEntryInput>& devices)>;
    using SingleEntryForm = std::function<bool(QWidget* owner, DeviceEntryInput& device)>;
    static void SetEntryForms(MultipleEntryForm multiple, SingleEntryForm single);

    // Settings paths default to the user's configuration folder.
    explicit TFormMain(const SettingsPaths* paths = nullptr);
    ~TFormMain() override;

    // The index of the new device; -1 when it is already listed, -2 when the handler refused it.
    int AddDeviceToList(const ZanDrolixConfigStruct& config, bool showMessages, bool ignoreSyncs);

    QString TitleText() const;
    ZDHandler* Handler() const { return handler_.get(); }
    TSettingsForm* SettingsForm() const { return settingsForm_; }
    TDebugForm* DebugForm() const { return debugForm_; }
    DeviceListModel* Devices() const { return model_; }
    bool LogToFile() const { return logToFile_; }
    bool MinimizedViewActive() const { return minimizedViewActive_; }
    int ShownImageIndex() const { return shownImageIndex_; }
    int TrayIconIndex() const { return trayIconIndex_; }
    // Starts the update tick (when the window is first shown, or at once with "/tray").
    void StartUpdates();

    QTableView* ListViewDevices = nullptr;
    QLabel* ImageTrafficLight = nullptr;
    QLabel* LabelMeasurementStart = nullptr;
    QLabel* LabelMeasurementTime = nullptr;
    QLabel* LabelRedTime = nullptr;
    QLabel* LabelOrangeTime = nullptr;
    QLabel* LabelGreenTime = nullptr;
    QLabel* LabelRedPercentage = nullptr;
    QLabel* LabelOrangePercentage = nullptr;
    QLabel* LabelGreenPercentage = nullptr;
    QPushButton* ButtonAdd = nullptr;
    QPushButton* ButtonEdit = nullptr;
    QPushButton* ButtonRemove = nullptr;
    QPushButton* ButtonResetTrafficLight = nullptr;
    QTimer* TimerUpdateList = nullptr;
    QSystemTrayIcon* TrayIcon = nullptr;

public slots:
    void TimerUpdateListTimer();
    void ButtonAddClick();
    void ButtonEditClick();
    void ButtonRemoveClick();
    void Clear1Click();
    void Details1Click();
    void Browse1Click();
    void ButtonResetTrafficLightClick();
    void ResetWithTimeCounters1Click();
    void Clearalldata1Click();
    void Maintenancemode1Click();
    void RemoteUpdate1Click();
    void UsbUpdate1Click();
    void SubmoduleUpdate1Click();
    void Minimizedview1Click();
    void Settings1Click();
    void About1Click();
    void Exit1Click();
    void TrayIconClick();
    void ShowDebugWindow();

signals:
    // The window has been closed (Exit, its close box, or a close request of the session) and its
    // settings are saved: the program ends, whether the window was shown or kept in the tray.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    // The device index of the selected row; shows the message for "no selection" or "no data".
    int SelectedDevice(const char* invalidText);
    void RunAction(const char* openTag, const char* closeTag, const char* title, HandlerAction action);
    void ResetCounters();
    // The package the user chose, read and checked; null when none or unusable (after the message).
    std::unique_ptr<package::ZanDrolixPackage> ChooseUpdatePackage();
    void DestroySettingsForm();

    std::unique_ptr<Translator> translator_;
    HandlerSettings handlerSettings_;
    std::unique_ptr<ZDHandler> handler_;
    TSettingsForm* settingsForm_ = nullptr;
    TDebugForm* debugForm_ = nullptr;
    DeviceListModel* model_ = nullptr;
    QDateTime measurementStart_;
    bool minimizedViewActive_ = false;
    bool logToFile_ = false;
    bool updatesStarted_ = false;
    int shownImageIndex_ = -1;
    int trayIconIndex_ = -1;
};

} // namespace monitor::forms
