/*
 * Shows one device's identity, light and warnings, and lets the user act on that device. The
 * dialog keeps the device's slot number, not its data, and asks the handler again on each tick, so
 * TimerDisplayUpdateTimer is the path by which new data reaches the labels, picture and lists.
 * showEvent runs it once at once, and the timer repeats it. The buttons go the other way: reset
 * and maintenance pass through RunAction, which runs the action and reports failures, while
 * browsing opens the device's page and the check box writes its state to the handler.
 */
#include "monitor/forms/TFormDetails.h"

#include "monitor/base/DebugLogClass.h"
#include "monitor/base/TextTranslation.h"
#include "monitor/core/WarningList.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/DeviceAction.h"
#include "monitor/forms/DeviceLinks.h"
#include "monitor/forms/FormTexts.h"
#include "monitor/forms/LightIndex.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/forms/TFormActionResult.h"
#include "monitor/forms/TFormMain.h"
#include "monitor/forms/TrafficLightPictures.h"
#include "monitor/translator/TranslateForm.h"
#include "platform/ui/NamedWidgets.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace monitor::forms {

namespace {

// Starts with UnknownValue, which stays visible until a getter first succeeds for this label.
QLabel* ValueLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(QString::fromUtf8(UnknownValue), parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QTreeWidget* WarningListView(QWidget* parent, const char* name, const char* caption)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QString::fromUtf8(caption)});
    // Off, so that FillWarnings sets the width; a text wider than the view then gets a scroll bar
    // and is not cut.
    list->header()->setStretchLastSection(false);
    return list;
}

} // namespace

TFormDetails::TFormDetails(TFormMain* mainWindow, int deviceIndex, ZDHandler& handler)
    : QDialog(mainWindow), main_(mainWindow), handler_(handler), device_(deviceIndex)
{
    setObjectName(QStringLiteral("FormDetails"));
    // The dialog is deleted when it closes, so it must be created with new, and a plain pointer to
    // it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Details"));
    LabelUrlValue = ValueLabel(this, "LabelUrlValue");
    LabelDeviceNameValue = ValueLabel(this, "LabelDeviceNameValue");
    LabelDeviceNameValue->setForegroundRole(QPalette::WindowText);
    LabelSerialValue = ValueLabel(this, "LabelSerialValue");
    LabelMacAddressValue = ValueLabel(this, "LabelMacAddressValue");
    LabelSwRevValue = ValueLabel(this, "LabelSwRevValue");
    LabelUptimeValue = ValueLabel(this, "LabelUptimeValue");
    ImageTrafficLight = new QLabel(this);
    ImageTrafficLight->setObjectName(QStringLiteral("ImageTrafficLight"));
    ListViewProfibus = WarningListView(this, "ListViewProfibus", "Profibus warnings");
    ListViewSystem = WarningListView(this, "ListViewSystem", "Application/system warnings");
    CheckBoxIgnoreSystemWarnings = new QCheckBox(QStringLiteral("Ignore application/system warnings"), this);
    CheckBoxIgnoreSystemWarnings->setObjectName(QStringLiteral("CheckBoxIgnoreSystemWarnings"));
    ButtonReset = ui::NewButton(this, "ButtonReset", "Reset Indicator");
    ButtonMaintenanceDisable = ui::NewButton(this, "ButtonMaintenanceDisable", "Disable maintenance mode");
    ButtonBrowse = ui::NewButton(this, "ButtonBrowse", "Browse to webpage...");
    Button1 = ui::NewButton(this, "Button1", "Close");
    Button1->setDefault(true);

    auto* identity = new QFormLayout;
    identity->addRow(QStringLiteral("Remote URL:"), LabelUrlValue);
    identity->addRow(QStringLiteral("Device name:"), LabelDeviceNameValue);
    identity->addRow(QStringLiteral("Serial #:"), LabelSerialValue);
    identity->addRow(QStringLiteral("MAC address:"), LabelMacAddressValue);
    identity->addRow(QStringLiteral("Sw rev.:"), LabelSwRevValue);
    identity->addRow(QStringLiteral("Uptime:"), LabelUptimeValue);
    auto* top = new QHBoxLayout;
    top->addLayout(identity, 1);
    top->addWidget(ImageTrafficLight);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(ListViewProfibus);
    splitter->addWidget(ListViewSystem);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonReset);
    buttons->addWidget(ButtonMaintenanceDisable);
    buttons->addWidget(ButtonBrowse);
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addWidget(CheckBoxIgnoreSystemWarnings);
    layout->addLayout(buttons);
    resize(640, 520);

    // As a child of the dialog the timer dies with it, so no tick can reach a deleted form.
    TimerDisplayUpdate = new QTimer(this);
    TimerDisplayUpdate->setObjectName(QStringLiteral("TimerDisplayUpdate"));
    TimerDisplayUpdate->setInterval(UpdateTickMs);
    connect(TimerDisplayUpdate, &QTimer::timeout, this, &TFormDetails::TimerDisplayUpdateTimer);
    connect(ButtonReset, &QPushButton::clicked, this, &TFormDetails::ButtonResetClick);
    connect(ButtonMaintenanceDisable, &QPushButton::clicked, this, &TFormDetails::ButtonMaintenanceDisableClick);
    connect(ButtonBrowse, &QPushButton::clicked, this, &TFormDetails::ButtonBrowseClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);

    TranslateForm(this);
    ImageTrafficLight->setPixmap(TrafficLightPicture(0));
    // Read once here and not on the ticks; clicked, unlike toggled, is not emitted by setChecked,
    // so loading the state writes nothing back.
    CheckBoxIgnoreSystemWarnings->setChecked(handler_.GetIgnoreWarnings(device_));
    connect(CheckBoxIgnoreSystemWarnings, &QCheckBox::clicked, this, &TFormDetails::CheckBoxIgnoreSystemWarningsClick);
    ButtonMaintenanceDisable->setVisible(handler_.GetMaintenanceState(device_) == 1);
    TimerDisplayUpdate->start();
}

// Updates at once, so the user does not look at the initial texts until the first tick.
void TFormDetails::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    TimerDisplayUpdateTimer();
}

void TFormDetails::TimerDisplayUpdateTimer()
{
    using Getter = int (ZDHandler::*)(int, char*, std::size_t);
    // The getters share one signature, so a table can pair each with its label; another text value
    // needs one more entry here.
    const struct {
        Getter getter;
        QLabel* label;
    } values[] = {{&ZDHandler::GetUrlText, LabelUrlValue},          {&ZDHandler::GetDeviceName, LabelDeviceNameValue},
                  {&ZDHandler::GetSerialNumber, LabelSerialValue},   {&ZDHandler::GetSoftwareRevision, LabelSwRevValue},
                  {&ZDHandler::GetMacAddress, LabelMacAddressValue}, {&ZDHandler::GetUptime, LabelUptimeValue}};
    std::string buffer(10240, '\0');
    for (const auto& value : values) {
        // Anything but 0 leaves the label's last text standing. The buffer is reused, and c_str()
        // ends the text at the first zero byte.
        if ((handler_.*value.getter)(device_, buffer.data(), buffer.size()) == 0)
            value.label->setText(QString::fromUtf8(buffer.c_str()));
    }
    WarningList profibus;
    // Returns the snapshot for the light and takes the Profibus list in the same call; the system
    // warnings need a call of their own.
    const DeviceSnapshot snapshot = handler_.GetDeviceSnapshot(device_, &profibus);
    FillWarnings(ListViewProfibus, profibus);
    WarningList system;
    handler_.GetSystemWarnings(device_, system);
    FillWarnings(ListViewSystem, system);
    const int imageIndex = TrafficLightImageIndex(snapshot);
    // The picture is set only when the index changes, which spares the label a repaint on each
    // tick.
    if (imageIndex != shownImageIndex_) {
        ImageTrafficLight->setPixmap(TrafficLightPicture(imageIndex));
        shownImageIndex_ = imageIndex;
    }
    // Checked again on each tick, as the state may change while the dialog is open.
    ButtonMaintenanceDisable->setVisible(handler_.GetMaintenanceState(device_) == 1);
}

// Adjusts the row count first and then rewrites each row, so items are reused between ticks and
// the list is not cleared under the user's scroll position.
void TFormDetails::FillWarnings(QTreeWidget* list, const WarningList& warnings)
{
    list->setUpdatesEnabled(false);
    const int count = static_cast<int>(warnings.Count());
    while (list->topLevelItemCount() < count)
        new QTreeWidgetItem(list);
    while (list->topLevelItemCount() > count)
        delete list->takeTopLevelItem(list->topLevelItemCount() - 1);
    // The column is never narrower than the view, with 32 pixels set aside beside the text: a view
    // 400 wide starts needed at 368, so a text 300 wide gives a column of 400 and one 500 wide
    // gives 532.
    int needed = list->viewport()->width() - 32;
    const QFontMetrics metrics(list->font());
    for (int row = 0; row < count; ++row) {
        const WarningItem& warning = warnings.Item(static_cast<std::size_t>(row));
        QTreeWidgetItem* item = list->topLevelItem(row);
        const QString text = QString::fromStdString(warning.text);
        item->setText(0, text);
        // An ignored warning shows its icon without the warning mark.
        const int icon = static_cast<int>(warning.ignored ? warning.iconIndex & ~4u : warning.iconIndex);
        item->setIcon(0, TrafficIcon(icon));
        needed = std::max(needed, metrics.horizontalAdvance(text));
    }
    list->setColumnWidth(0, needed + 32);
    list->setUpdatesEnabled(true);
}

// The tags, the title and the handler method are all that differs between the two actions.
void TFormDetails::RunAction(const char* openTag, const char* closeTag, const char* title, HandlerAction action)
{
    const ActionResponseList list =
        RunDeviceAction(handler_, device_, action, openTag, closeTag, main_ && main_->LogToFile());
    // Shown only when the device failed; a freed slot added nobody, so nothing is sent or shown.
    if (!list.empty())
        ShowActionResults(TranslateUiText(title).c_str(), list, false, this);
}

void TFormDetails::ButtonResetClick()
{
    RunAction(TagDetailsResetOpen, TagDetailsResetClose, ResettingMeasurements, &ZDHandler::ClearProfibusWarnings);
}

void TFormDetails::ButtonMaintenanceDisableClick()
{
    RunAction(TagDetailsDisableOpen, TagDetailsDisableClose, DisableMaintenance, &ZDHandler::DisableMaintenanceMode);
}

void TFormDetails::ButtonBrowseClick()
{
    char address[1024] = {};
    std::uint16_t port = 0;
    if (handler_.GetAddressAndPort(device_, address, sizeof address, &port) != 0)
        return;
    // WebPageUrl may give no address; the click then does nothing, just as when the handler
    // returns other than 0 above.
    if (const std::optional<std::string> url = WebPageUrl(address, port))
        OpenWebPage(this, QUrl(QString::fromStdString(*url), QUrl::StrictMode));
}

// Only the handler is told; what the dialog shows is read back from it on the next tick.
void TFormDetails::CheckBoxIgnoreSystemWarningsClick()
{
    handler_.SetIgnoreWarnings(device_, CheckBoxIgnoreSystemWarnings->isChecked());
}

} // namespace monitor::forms
