#pragma once
// Rostavel's window: the driver's connection settings (head station address and port, network,
// master time-out, login), loaded from the configuration file when the window is first shown and
// written back on "Ok". A file that exists but cannot be read whole is told then in a warning box; the
// form shows the default settings. "Cancel" is the default button and closes without saving.
#include "driverconfig/core/ConnectionSettings.h"

#include <QDialog>

#include <filesystem>
#include <memory>
#include <string_view>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quandrix {
class StorageNode;
class SyntaxParser;
}

namespace moduleupdater {
class TMainForm_Discovery;
}

namespace rostavel {

class TZD_IntfForm : public QDialog {
    Q_OBJECT
public:
    // `discovery` (may be null: the discovery button then does nothing) picks a head station.
    TZD_IntfForm(std::filesystem::path configPath, moduleupdater::TMainForm_Discovery* discovery,
                 QWidget* parent = nullptr);
    ~TZD_IntfForm() override;

    // The configuration tree as loaded and last stored.
    const quandrix::StorageNode& Tree() const { return *tree_; }
    // The values the controls hold now.
    ConnectionSettings CurrentSettings() const;

    QGroupBox* ConnectionGroupBox;
    QLineEdit* IPNrEdit;
    QPushButton* DiscoverIPNrButton;
    QLineEdit* PortNrEdit;
    QPushButton* DefPortNrButton;
    QGroupBox* RemoteGroupBox;
    QComboBox* NetworkNrComboBox;
    // The master time-out: an edit with its up-down buttons in one control.
    QSpinBox* MasterTimeoutUpDown;
    QCheckBox* UsePasswordCheckBox;
    QComboBox* UserNameComboBox;
    QLineEdit* PasswordEdit;
    QPushButton* UpdateButton;
    QPushButton* CloseButton;

public slots:
    void FormShow();
    void DiscoverIPNrButtonClick();
    void DefPortNrButtonClick();
    void UsePasswordCheckBoxClick();
    void UpdateButtonClick();
    void CloseButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowSettings(const ConnectionSettings& settings);
    void ShowError(std::string_view text);

    std::filesystem::path configPath_;
    moduleupdater::TMainForm_Discovery* discovery_;
    std::unique_ptr<quandrix::StorageNode> tree_;
    std::unique_ptr<quandrix::SyntaxParser> parser_;
    bool shown_ = false;
};

} // namespace rostavel
