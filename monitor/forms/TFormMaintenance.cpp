/*
 * Lets the user tick head stations in a list and choose whether maintenance mode goes on or off
 * for them. The constructor builds the controls, translates them and takes one reading of each
 * active slot of the handler; the list isn't refreshed while the dialog is open. Tree rows and
 * rows_ run in parallel, so row n of the tree is described by rows_[n]. Run shows the dialog, the
 * two command buttons leave their choice in command_ and title_ before accepting, and Run then
 * turns the checked rows into result items.
 */
#include "monitor/forms/TFormMaintenance.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/core/PollingProtocol.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/FormTexts.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/translator/TranslateForm.h"
#include "platform/ui/ColumnWidths.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/Prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace monitor::forms {

namespace {

// Takes the getter as a member pointer, so the same code reads name, serial number and URL. The
// getter's return value is not looked at: the buffer starts zeroed, so a getter that writes
// nothing gives an empty string.
std::string ReadText(int (ZDHandler::*getter)(int, char*, std::size_t), ZDHandler& handler, int index)
{
    char buffer[1024] = {};
    (handler.*getter)(index, buffer, sizeof buffer);
    return buffer;
}

// Only 0 and 1 have texts of their own; a state such as -1, the default of
// AdditionalInfoMaintenance, falls through to "not supported".
const char* StateText(int state)
{
    return state == 0 ? StateDisabled : state == 1 ? StateEnabled : StateNotSupported;
}

} // namespace

// The order matters here: widgets and menu first, then the translation, then the rows, and the
// itemChanged connection last.
TFormMaintenance::TFormMaintenance(QWidget* mainWindow, ZDHandler& handler) : QDialog(mainWindow)
{
    setObjectName(QStringLiteral("FormMaintenance"));
    setWindowTitle(QStringLiteral("Enable or disable maintenance mode..."));
    LabelMessage = new QLabel(this);
    LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
    LabelMessage->setWordWrap(true);
    ButtonActions = new QPushButton(QStringLiteral("Easy selection..."), this);
    ButtonActions->setObjectName(QStringLiteral("ButtonActions"));
    ListViewDevices = new QTreeWidget(this);
    ListViewDevices->setObjectName(QStringLiteral("ListViewDevices"));
    ListViewDevices->setRootIsDecorated(false);
    ListViewDevices->setHeaderLabels({QStringLiteral("Device name"), QStringLiteral("Serial #"),
                                      QStringLiteral("URL/Port"), QStringLiteral("Maintenance mode state")});
    ListViewDevices->header()->setStretchLastSection(false);
    ButtonDisableMaintenanceMode = new QPushButton(QStringLiteral("Disable maintenance mode"), this);
    ButtonDisableMaintenanceMode->setObjectName(QStringLiteral("ButtonDisableMaintenanceMode"));
    ButtonEnableMaintenanceMode = new QPushButton(QStringLiteral("Enable maintenance mode"), this);
    ButtonEnableMaintenanceMode->setObjectName(QStringLiteral("ButtonEnableMaintenanceMode"));
    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));

    PopupEasySelection = new QMenu(this);
    PopupEasySelection->setObjectName(QStringLiteral("PopupEasySelection"));
    const struct {
        const char* name;
        const char* caption;
        void (TFormMaintenance::*slot)();
    } entries[] = {
        {"SelectAll1", "Select all", &TFormMaintenance::SelectAll1Click},
        {"SelectNone1", "Select none", &TFormMaintenance::SelectNone1Click},
        {"InvertSelection1", "Invert selection", &TFormMaintenance::InvertSelection1Click},
        {"SelectEnabled1", "Select all 'maintenance mode enabled'", &TFormMaintenance::SelectEnabled1Click},
        {"SelectDisabled1", "Select all 'maintenance mode disabled'", &TFormMaintenance::SelectDisabled1Click},
    };
    // The object names are set apart from the captions, so an action can still be found by name
    // once TranslateForm has changed its text.
    for (const auto& entry : entries) {
        QAction* action = PopupEasySelection->addAction(QString::fromUtf8(entry.caption));
        action->setObjectName(QString::fromUtf8(entry.name));
        connect(action, &QAction::triggered, this, entry.slot);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(LabelMessage, 1);
    top->addWidget(ButtonActions, 0, Qt::AlignBottom);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ButtonDisableMaintenanceMode);
    bottom->addWidget(ButtonEnableMaintenanceMode);
    bottom->addStretch();
    bottom->addWidget(ButtonClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ListViewDevices, 1);
    layout->addLayout(bottom);
    resize(680, 400);

    connect(ButtonActions, &QPushButton::clicked, this, &TFormMaintenance::ButtonActionsClick);
    connect(ButtonDisableMaintenanceMode, &QPushButton::clicked, this,
            &TFormMaintenance::ButtonDisableMaintenanceModeClick);
    connect(ButtonEnableMaintenanceMode, &QPushButton::clicked, this,
            &TFormMaintenance::ButtonEnableMaintenanceModeClick);
    // Close goes through reject, so Run reports MaintenanceCancelled and leaves the caller's list
    // empty.
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);

    // Has to come after the last caption is set. Texts added further down, such as the message and
    // the state column, go through TranslateUiText themselves.
    TranslateForm(this);
    title_ = TranslateUiText(Cancelled);
    LabelMessage->setText(ui::Q(TranslateUiText(MaintenanceSelect) + "\r\n- " + TranslateUiText(MaintenanceAllNetworks) +
                                "\r\n- " + TranslateUiText(MaintenanceWebInterface)));

    // Slots that are not in state 1 are skipped, so a row number is not a device index. With
    // active slots 0 and 3 the list has rows 0 and 1, and rows_[1].deviceIndex is 3; that index is
    // what the result items carry.
    for (int index = 0; index < DeviceTableSize; ++index) {
        if (handler.SlotState(index) != 1)
            continue;
        AdditionalInfoMaintenance info;
        info.deviceIndex = static_cast<std::uint32_t>(index);
        info.deviceName = ReadText(&ZDHandler::GetDeviceName, handler, index);
        info.serialNumber = ReadText(&ZDHandler::GetSerialNumber, handler, index);
        info.url = ReadText(&ZDHandler::GetUrlText, handler, index);
        info.maintenanceState = handler.GetMaintenanceState(index);
        auto* item = new QTreeWidgetItem(ListViewDevices,
                                         {QString::fromStdString(info.deviceName), QString::fromStdString(info.serialNumber),
                                          QString::fromStdString(info.url),
                                          ui::Q(TranslateUiText(StateText(info.maintenanceState)))});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Devices with a known state, on or off, start checked; one with a negative state starts
        // unchecked, though the user may still check it.
        item->setCheckState(0, info.maintenanceState >= 0 ? Qt::Checked : Qt::Unchecked);
        // Pushed in the same pass that creates the tree item, which keeps both in step. Sorting
        // the tree or removing a single row would break the match that Run and CheckRows count on.
        rows_.push_back(std::move(info));
    }
    // Connected after the fill, so that the initial check marks don't run the slot once per row.
    // The direct call that follows sets the buttons, and with no active device it is what disables
    // them.
    connect(ListViewDevices, &QTreeWidget::itemChanged, this, &TFormMaintenance::ListViewDevicesChange);
    ListViewDevicesChange();
    // Headings and rows are in the language in use now.
    static constexpr int widths[] = {175, 60, 200, 175};
    ui::FitColumnsToHeadingsAndCells(*ListViewDevices, *ListViewDevices->header(), widths);
    ui::WidenForColumnsOnFirstShow(*this, *ListViewDevices, *ListViewDevices->header());
}

// The list is emptied before the prompt, so a cancelled run never leaves old devices in it. The
// result field of each item is still 0 here, as nothing in this dialog sets it.
std::pair<int, std::string> TFormMaintenance::Run(ActionResponseList& list)
{
    list.clear();
    if (ui::Prompt(*this) != QDialog::Accepted)
        return {MaintenanceCancelled, TranslateUiText(Cancelled)};
    for (int row = 0; row < ListViewDevices->topLevelItemCount(); ++row) {
        if (ListViewDevices->topLevelItem(row)->checkState(0) != Qt::Checked)
            continue;
        const AdditionalInfoMaintenance& info = rows_[static_cast<std::size_t>(row)];
        list.push_back({info.deviceIndex, info.deviceName, info.serialNumber, info.url, info.result});
    }
    return {command_, title_};
}

void TFormMaintenance::ButtonActionsClick()
{
    PopupEasySelection->popup(ButtonActions->mapToGlobal(QPoint(0, ButtonActions->height())));
}

// command_ and title_ are stored before accept, because Run reads them as soon as the prompt has
// returned.
void TFormMaintenance::ButtonDisableMaintenanceModeClick()
{
    command_ = MaintenanceDisable;
    title_ = TranslateUiText(DisableMaintenance);
    accept();
}

void TFormMaintenance::ButtonEnableMaintenanceModeClick()
{
    command_ = MaintenanceEnable;
    title_ = TranslateUiText(EnableMaintenance);
    accept();
}

// Asks the rule for each row's new check state, giving it the row's data and its present state.
// Repainting is held back during the loop, but signals are not: a row whose state changes still
// emits itemChanged, so ListViewDevicesChange keeps the command buttons right without a call here.
template <typename Rule>
void TFormMaintenance::CheckRows(Rule rule)
{
    ListViewDevices->setUpdatesEnabled(false);
    for (int row = 0; row < ListViewDevices->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = ListViewDevices->topLevelItem(row);
        const bool checked = rule(rows_[static_cast<std::size_t>(row)], item->checkState(0) == Qt::Checked);
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    ListViewDevices->setUpdatesEnabled(true);
}

// Takes in rows with an unknown maintenance state too; the rule ignores the row's data.
void TFormMaintenance::SelectAll1Click()
{
    CheckRows([](const AdditionalInfoMaintenance&, bool) { return true; });
}

void TFormMaintenance::SelectNone1Click()
{
    CheckRows([](const AdditionalInfoMaintenance&, bool) { return false; });
}

void TFormMaintenance::InvertSelection1Click()
{
    CheckRows([](const AdditionalInfoMaintenance&, bool checked) { return !checked; });
}

// Replaces the selection instead of adding to it: rows in another state lose their check mark. A
// device with state -1 is matched neither here nor by SelectDisabled1Click.
void TFormMaintenance::SelectEnabled1Click()
{
    CheckRows([](const AdditionalInfoMaintenance& info, bool) { return info.maintenanceState == 1; });
}

void TFormMaintenance::SelectDisabled1Click()
{
    CheckRows([](const AdditionalInfoMaintenance& info, bool) { return info.maintenanceState == 0; });
}

// Both commands need at least one checked row, so Run can't return a command with an empty list
// after a click on them.
void TFormMaintenance::ListViewDevicesChange()
{
    bool anyChecked = false;
    for (int row = 0; row < ListViewDevices->topLevelItemCount(); ++row)
        anyChecked = anyChecked || ListViewDevices->topLevelItem(row)->checkState(0) == Qt::Checked;
    ButtonDisableMaintenanceMode->setEnabled(anyChecked);
    ButtonEnableMaintenanceMode->setEnabled(anyChecked);
}

} // namespace monitor::forms
