#pragma once
// The settings window: it owns the settings for the whole run. Created hidden by the main window at
// start-up, it reads "config.ini", applies the language and the ignore-syncs option and re-creates the
// device list; "Settings" shows it modally; destroying it writes the file (to the alternative file,
// after an error box, when that fails).
#include "monitor/forms/MonitorSettings.h"

#include <QDialog>

#include <filesystem>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;

namespace monitor {
class ZDHandler;
}

namespace monitor::forms {

class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    // Adds one stored device; the main window's AddDeviceToList without messages.
    using DeviceAdder = std::function<void(const DeviceEntry& entry, bool ignoreSyncs)>;

    TSettingsForm(QWidget* mainWindow, ZDHandler& handler, HandlerSettings& live, std::filesystem::path file,
                  std::filesystem::path alternative, const DeviceAdder& addDevice);
    ~TSettingsForm() override;

    MonitorSettings& Settings() { return settings_; }
    const std::filesystem::path& FileName() const { return file_; }

    QTabWidget* PageControl = nullptr;
    QComboBox* ComboBoxLanguage = nullptr;
    QCheckBox* CheckBoxEnableSound = nullptr;
    QCheckBox* CheckBoxIgnoreSyncs = nullptr;
    QPushButton* ButtonDefaults = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

    // Writes the settings file now (also done by the destructor). When it cannot be written, a box says
    // so and the alternative file is written; when that fails too, a second box names it and the reason,
    // and the result is false.
    bool SaveSettings();

public slots:
    void FormShow();
    void ButtonOkClick();
    void ButtonCancelClick();
    void ButtonDefaultsClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowRecord();

    ZDHandler& handler_;
    MonitorSettings settings_;
    std::filesystem::path file_;
    std::filesystem::path alternative_;
    bool saved_ = false;
};

} // namespace monitor::forms
