#pragma once
// The choice of head stations on which maintenance mode is to be enabled or disabled, and which of
// the two. Run gives the command, the title of the result dialog and the chosen devices.
#include "monitor/core/ActionResponseItem.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace monitor {
class ZDHandler;
}

namespace monitor::forms {

// One listed device: the fields of a result item, then its maintenance state (0 off, 1 on, else
// unknown: shown as not supported).
struct AdditionalInfoMaintenance {
    std::uint32_t deviceIndex = 0;
    std::string deviceName;
    std::string serialNumber;
    std::string url;
    std::uint32_t result = 0;
    int maintenanceState = -1;
};

enum MaintenanceCommand { MaintenanceCancelled = 0, MaintenanceDisable = 1, MaintenanceEnable = 2 };

class TFormMaintenance : public QDialog {
    Q_OBJECT
public:
    TFormMaintenance(QWidget* mainWindow, ZDHandler& handler);

    // Empties the list, runs the dialog and fills the list with the checked devices, in list order.
    std::pair<int, std::string> Run(ActionResponseList& list);

    QLabel* LabelMessage = nullptr;
    QPushButton* ButtonActions = nullptr;
    QTreeWidget* ListViewDevices = nullptr;
    QPushButton* ButtonDisableMaintenanceMode = nullptr;
    QPushButton* ButtonEnableMaintenanceMode = nullptr;
    QPushButton* ButtonClose = nullptr;
    QMenu* PopupEasySelection = nullptr;

public slots:
    void ButtonActionsClick();
    void ButtonDisableMaintenanceModeClick();
    void ButtonEnableMaintenanceModeClick();
    void SelectAll1Click();
    void SelectNone1Click();
    void InvertSelection1Click();
    void SelectEnabled1Click();
    void SelectDisabled1Click();
    void ListViewDevicesChange();

private:
    template <typename Rule>
    void CheckRows(Rule rule);

    std::vector<AdditionalInfoMaintenance> rows_;
    int command_ = MaintenanceCancelled;
    std::string title_;
};

} // namespace monitor::forms
