/*
 * Runs the main window, which owns the translator, the handler and the list model and lends the
 * handler to the dialogs that need it. A timer, first started when the window is shown, copies the
 * handler's state into the list, the light, the tray icon and the counters. Commands on one head
 * station pass through SelectedDevice, which turns the selected row into a device index; resets of
 * the whole table pass through RunAction. The settings form is destroyed on closing, so code that
 * uses it later tests the pointer first.
 */
#include "monitor/forms/TFormMain.h"

#include "monitor/base/DebugLogClass.h"
#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/core/PollingProtocol.h"
#include "monitor/core/TrafficLightTexts.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/DeviceAction.h"
#include "monitor/forms/DeviceLinks.h"
#include "monitor/forms/DeviceListDelegate.h"
#include "monitor/forms/DeviceListModel.h"
#include "monitor/forms/FormTexts.h"
#include "monitor/forms/LightIndex.h"
#include "monitor/forms/PortText.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/forms/TAboutForm.h"
#include "monitor/forms/TDebugForm.h"
#include "monitor/forms/TFormActionResult.h"
#include "monitor/forms/TFormDetails.h"
#include "monitor/forms/TFormMaintenance.h"
#include "monitor/forms/TFormMinimized.h"
#include "monitor/forms/TFormRemoteUpdate.h"
#include "monitor/forms/TFormUsbUpdate.h"
#include "monitor/forms/TSettingsForm.h"
#include "monitor/forms/TrafficLightPictures.h"
#include "monitor/package/ZanDrolixPackage.h"
#include "monitor/translator/TranslateForm.h"
#include "monitor/translator/Translator.h"
#include "platform/ui/ColumnWidths.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

namespace monitor::forms {

namespace {

// The entry form is kept in a function-local static, created at the first call, so SetEntryForms
// can run before a main window exists. It stays empty until then, and ButtonAddClick tests for
// that.
TFormMain::MultipleEntryForm& MultipleEntry()
{
    static TFormMain::MultipleEntryForm form;
    return form;
}

// Works like MultipleEntry, for the form that edits one device; ButtonEditClick tests whether it
// is set.
TFormMain::SingleEntryForm& SingleEntry()
{
    static TFormMain::SingleEntryForm form;
    return form;
}

// A port as the entry forms give it: 1..65535 in decimal digits (as the Add form checks it), else 0.
std::uint16_t PortNumber(const std::string& text)
{
    // The range is tested before the narrowing cast: 65616 gives 0 here, while the cast alone
    // would cut it down to port 80.
    const std::uint32_t value = PortValue(text);
    return value >= 1 && value <= 0xFFFF ? static_cast<std::uint16_t>(value) : 0;
}

// This is the folder of the executable, not the working directory, so the result does not depend
// on where the program was started from.
std::filesystem::path ProgramFolder()
{
    return QCoreApplication::applicationDirPath().toStdString();
}

} // namespace

// Both forms are replaced together and apply to the whole program, not to one window; an empty
// function makes the matching command answer that it is not available.
void TFormMain::SetEntryForms(MultipleEntryForm multiple, SingleEntryForm single)
{
    MultipleEntry() = std::move(multiple);
    SingleEntry() = std::move(single);
}

// The order of the steps matters: the model needs the handler, the table in BuildControls needs
// the model, BuildMenus needs the table for its pop-up actions, and the settings form needs all of
// them because its callback adds devices to the list.
TFormMain::TFormMain(const SettingsPaths* paths)
{
    setObjectName(QStringLiteral("FormMain"));
    // The translator of the whole program, with the language files of the program's folder.
    translator_ = std::make_unique<Translator>();
    // The installed pointer is borrowed; translator_ keeps ownership, so the destructor uninstalls
    // it before the member is freed.
    InstallTranslator(translator_.get());
    translator_->SetScrambledFiles(true);
    translator_->AddLanguageFolder(ProgramFolder(), LanguagePattern);

    // The handler is given the address of handlerSettings_, and the settings form below gets the
    // same object, so both work on one set of settings.
    handler_ = std::make_unique<ZDHandler>(&handlerSettings_, HttpUserAgent);
    model_ = new DeviceListModel(*handler_, this);
    BuildControls();
    BuildMenus();
    SetMainForm(this);
    // Alt+F11 opens the debug window from anywhere in the program.
    auto* debugKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F11), this);
    debugKey->setContext(Qt::ApplicationShortcut);
    connect(debugKey, &QShortcut::activated, this, &TFormMain::ShowDebugWindow);

    // The caption is the title text alone: an application display name would be appended to the
    // caption of every window.
    setWindowTitle(TitleText());
    ImageTrafficLight->setPixmap(TrafficLightPicture(0));

    // Without paths from the caller, the settings paths are worked out from the current time.
    const SettingsPaths settingsPaths = paths ? *paths : MakeSettingsPaths(std::time(nullptr));
    // The callback adds devices with messages switched off, so an entry that is already listed or
    // does not fit is skipped silently. The config holds pointers into the entry's strings, which
    // last for the length of the call.
    settingsForm_ = new TSettingsForm(this, *handler_, handlerSettings_, settingsPaths.file, settingsPaths.alternative,
                                      [this](const DeviceEntry& entry, bool ignoreSyncs) {
                                          ZanDrolixConfigStruct config;
                                          config.address = entry.host.c_str();
                                          config.port = entry.port;
                                          config.userName = entry.user.c_str();
                                          config.password = entry.password.c_str();
                                          config.ignoreSystemWarnings = entry.ignoreSystemWarnings;
                                          AddDeviceToList(config, false, ignoreSyncs);
                                      });
    debugForm_ = new TDebugForm(this, *handler_);
    measurementStart_ = QDateTime::currentDateTime();

    // The settings have chosen the language: the columns fit its headings (the model translates them).
    std::vector<ui::ColumnTexts> columns;
    for (const ListColumn& column : ListColumns)
        columns.push_back({column.width, {QString::fromUtf8(column.sample)}});
    ui::FitColumnsToTexts(*ListViewDevices, *ListViewDevices->horizontalHeader(), columns);
    ui::WidenForColumnsOnFirstShow(*this, *ListViewDevices, *ListViewDevices->horizontalHeader());
}

// The settings form, the debug form and the model each hold a reference to the handler, so they go
// before it is reset. Deleting the model by hand also takes it off this window's list of children,
// so Qt does not delete it a second time. The translator is uninstalled last, just before its
// member is freed.
TFormMain::~TFormMain()
{
    DestroySettingsForm();
    delete debugForm_;
    debugForm_ = nullptr;
    SetMainForm(nullptr);
    delete model_;
    model_ = nullptr;
    handler_.reset();
    InstallTranslator(nullptr);
}

// Creates the controls, their connections, the timer and the tray icon. The timer is left stopped
// for StartUpdates, and the tray icon stays hidden until the first tick shows it.
void TFormMain::BuildControls()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    ListViewDevices = new QTableView(central);
    ListViewDevices->setObjectName(QStringLiteral("ListViewDevices"));
    ListViewDevices->setModel(model_);
    ListViewDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    // SelectedDevice reads only the first selected row, which is enough because one row at most
    // can be selected.
    ListViewDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewDevices->setShowGrid(false);
    ListViewDevices->setWordWrap(false);
    ListViewDevices->setTextElideMode(Qt::ElideRight);
    ListViewDevices->setItemDelegate(new DeviceListDelegate(ListViewDevices));
    ListViewDevices->verticalHeader()->hide();
    // With this policy the pop-up menu consists of the actions attached to the view itself, which
    // BuildMenus adds at its end.
    ListViewDevices->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The clicked index is dropped, since Details1Click works from the selection.
    connect(ListViewDevices, &QTableView::doubleClicked, this, &TFormMain::Details1Click);

    ImageTrafficLight = ui::NewLabel(central, "ImageTrafficLight", "");
    ImageTrafficLight->setToolTip(QString::fromUtf8(TrafficLightHint));
    LabelMeasurementStart = ui::NewLabel(central, "LabelMeasurementStart", "");
    LabelMeasurementTime = ui::NewLabel(central, "LabelMeasurementTime", "");
    LabelRedTime = ui::NewLabel(central, "LabelRedTime", ZeroCounterTime);
    LabelOrangeTime = ui::NewLabel(central, "LabelOrangeTime", ZeroCounterTime);
    LabelGreenTime = ui::NewLabel(central, "LabelGreenTime", ZeroCounterTime);
    LabelRedPercentage = ui::NewLabel(central, "LabelRedPercentage", NoPercentage);
    LabelOrangePercentage = ui::NewLabel(central, "LabelOrangePercentage", NoPercentage);
    LabelGreenPercentage = ui::NewLabel(central, "LabelGreenPercentage", NoPercentage);
    ButtonAdd = ui::NewButton(central, "ButtonAdd", "Add...");
    ButtonEdit = ui::NewButton(central, "ButtonEdit", "Edit...");
    ButtonRemove = ui::NewButton(central, "ButtonRemove", "Remove...");
    ButtonResetTrafficLight = ui::NewButton(central, "ButtonResetTrafficLight", "Reset all");
    ButtonResetTrafficLight->setToolTip(QString::fromUtf8(ResetHint));
    connect(ButtonAdd, &QPushButton::clicked, this, &TFormMain::ButtonAddClick);
    connect(ButtonEdit, &QPushButton::clicked, this, &TFormMain::ButtonEditClick);
    connect(ButtonRemove, &QPushButton::clicked, this, &TFormMain::ButtonRemoveClick);
    connect(ButtonResetTrafficLight, &QPushButton::clicked, this, &TFormMain::ButtonResetTrafficLightClick);

    auto* counters = new QGridLayout;
    counters->addWidget(ui::NewLabel(central, "LabelStart", "Start of measurement:"), 0, 0);
    counters->addWidget(LabelMeasurementStart, 0, 1, 1, 2);
    counters->addWidget(ui::NewLabel(central, "LabelTime", "Time measured:"), 1, 0);
    counters->addWidget(LabelMeasurementTime, 1, 1, 1, 2);
    counters->addWidget(ui::NewLabel(central, "LabelRed", "Red:"), 2, 0);
    counters->addWidget(LabelRedTime, 2, 1);
    counters->addWidget(LabelRedPercentage, 2, 2);
    counters->addWidget(ui::NewLabel(central, "LabelOrange", "Orange:"), 3, 0);
    counters->addWidget(LabelOrangeTime, 3, 1);
    counters->addWidget(LabelOrangePercentage, 3, 2);
    counters->addWidget(ui::NewLabel(central, "LabelGreen", "Green:"), 4, 0);
    counters->addWidget(LabelGreenTime, 4, 1);
    counters->addWidget(LabelGreenPercentage, 4, 2);
    auto* side = new QVBoxLayout;
    side->addWidget(ImageTrafficLight, 0, Qt::AlignHCenter);
    side->addLayout(counters);
    side->addWidget(ButtonResetTrafficLight);
    side->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonAdd);
    buttons->addWidget(ButtonEdit);
    buttons->addWidget(ButtonRemove);
    buttons->addStretch();
    auto* listSide = new QVBoxLayout;
    listSide->addWidget(ListViewDevices, 1);
    listSide->addLayout(buttons);
    auto* layout = new QHBoxLayout(central);
    layout->addLayout(listSide, 1);
    layout->addLayout(side);
    setMinimumSize(MainMinimumWidth, MainMinimumHeight);

    TimerUpdateList = new QTimer(this);
    TimerUpdateList->setObjectName(QStringLiteral("TimerUpdateList"));
    TimerUpdateList->setInterval(UpdateTickMs);
    connect(TimerUpdateList, &QTimer::timeout, this, &TFormMain::TimerUpdateListTimer);

    TrayIcon = new QSystemTrayIcon(this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setIcon(TrafficIcon(0));
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is a plain click on the icon; other activations, such as a double click or a
        // request for the context menu, are ignored here.
        if (reason == QSystemTrayIcon::Trigger)
            TrayIconClick();
    });
}

// Builds the menus from tables of name, caption and slot. Each command leads to a slot of this
// window, so a menu entry, a button and a pop-up entry can share one slot and behave alike.
void TFormMain::BuildMenus()
{
    struct Item {
        const char* name;
        const char* caption;
        void (TFormMain::*slot)();
    };
    auto addMenu = [this](const char* name, const char* caption, std::initializer_list<Item> items) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(QString::fromUtf8(name));
        for (const Item& item : items) {
            // An item without a name stands for a separator, and its caption and slot are null, so
            // the loop must move on before using them.
            if (!item.name) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QString::fromUtf8(item.name));
            connect(action, &QAction::triggered, this, item.slot);
        }
    };
    addMenu("File1", "File",
            {{"Clear1", "Clear", &TFormMain::Clear1Click},
             {nullptr, nullptr, nullptr},
             {"Add1", "Add...", &TFormMain::ButtonAddClick},
             {"Modify1", "Modify...", &TFormMain::ButtonEditClick},
             {"Remove1", "Remove...", &TFormMain::ButtonRemoveClick},
             {nullptr, nullptr, nullptr},
             {"Exit1", "Exit", &TFormMain::Exit1Click}});
    addMenu("Manage1", "Manage",
            {{"ClearFrv1", "Clear FRV related data (Trafficlight)", &TFormMain::ButtonResetTrafficLightClick},
             {"ClearFrvCounters1", "Clear FRV related data (Trafficlight + Time counters)",
              &TFormMain::ResetWithTimeCounters1Click},
             {"Clearalldata1", "Clear all data (Trafficlight + Time counters)", &TFormMain::Clearalldata1Click},
             {nullptr, nullptr, nullptr},
             {"Maintenancemode1", "Maintenance mode...", &TFormMain::Maintenancemode1Click},
             {nullptr, nullptr, nullptr},
             {"RemoteUpdate1", "Head Station remote firmware update...", &TFormMain::RemoteUpdate1Click},
             {"UsbUpdate1", "Head Station USB firmware update...", &TFormMain::UsbUpdate1Click},
             {"SubmoduleUpdate1", "Submodule remote firmware update...", &TFormMain::SubmoduleUpdate1Click}});
    addMenu("View1", "View",
            {{"Details1", "Details...", &TFormMain::Details1Click},
             {"Browse1", "Browse to webpage...", &TFormMain::Browse1Click},
             {nullptr, nullptr, nullptr},
             {"Minimizedview1", "Minimized view", &TFormMain::Minimizedview1Click}});
    addMenu("Options1", "Options", {{"Settings1", "Settings", &TFormMain::Settings1Click}});
    addMenu("Help1", "Help", {{"About1", "About", &TFormMain::About1Click}});
    // The device list's pop-up menu.
    for (const Item& item : {Item{"PopupDetails1", "Details...", &TFormMain::Details1Click},
                             Item{"PopupBrowse1", "Browse to webpage...", &TFormMain::Browse1Click}}) {
        // The view is the parent of these actions and so frees them.
        auto* action = new QAction(QString::fromUtf8(item.caption), ListViewDevices);
        action->setObjectName(QString::fromUtf8(item.name));
        connect(action, &QAction::triggered, this, item.slot);
        ListViewDevices->addAction(action);
    }
}

// The finished title also serves as the tray icon's tool tip, which the timer takes from the
// window title.
QString TFormMain::TitleText() const
{
    return QString::fromStdString(
        FormatText(TitleFormat, ProgramName, VersionMajor, VersionMinor, VersionRevision, MakerNotice));
}

void TFormMain::StartUpdates()
{
    // showEvent comes again whenever the window returns from the tray or the minimized view; the
    // flag keeps that from restarting the interval of a running timer.
    if (updatesStarted_)
        return;
    updatesStarted_ = true;
    TimerUpdateList->start();
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    StartUpdates();
}

// The timer is stopped before the settings form goes, and Closed is emitted last, when both are
// done. Exit1Click also arrives here, through close(). Hiding the window does not, so updates go
// on while it is in the tray.
void TFormMain::closeEvent(QCloseEvent* event)
{
    TimerUpdateList->stop();
    DestroySettingsForm();
    event->accept();
    emit Closed();
}

void TFormMain::DestroySettingsForm()
{
    // Deleting null does nothing, so closeEvent and the destructor can both call this; clearing
    // the pointer is what makes the second call harmless.
    delete settingsForm_;
    settingsForm_ = nullptr;
}

// Refreshes the whole window from the handler. The timer is stopped during the work and started
// again at the end, so a slow pass cannot be entered a second time and the interval counts from
// the end of one pass to the start of the next.
void TFormMain::TimerUpdateListTimer()
{
    if (!handler_)
        return;
    TimerUpdateList->stop();
    // The setting is copied at each tick, so the commands can use logToFile_ without asking the
    // settings form; a change takes effect for them at the next tick.
    if (settingsForm_)
        logToFile_ = settingsForm_->Settings().LogToFile();
    model_->Invalidate();

    // One snapshot feeds both the tray icon and the large light, so the two show the same moment.
    const DeviceSnapshot global = handler_->GetGlobalSnapshot();
    const int iconIndex = TrafficIconIndex(global);
    // The icon is set only when its index changes, not at each tick.
    if (iconIndex != trayIconIndex_) {
        TrayIcon->setIcon(TrafficIcon(iconIndex));
        trayIconIndex_ = iconIndex;
    }
    TrayIcon->setToolTip(windowTitle());
    TrayIcon->setVisible(true);

    const int imageIndex = TrafficLightImageIndex(global);
    if (imageIndex != shownImageIndex_) {
        ImageTrafficLight->setPixmap(TrafficLightPicture(imageIndex));
        // Because this stands inside the test for a changed image, the sound plays once when an
        // alert image appears and not again while it stays. A change from one alert image to a
        // different one plays it again.
        if (IsAlertImage(imageIndex) && settingsForm_ && settingsForm_->Settings().EnableSound())
            PlayAlertSound();
        shownImageIndex_ = imageIndex;
    }

    const struct {
        std::uint32_t colour;
        QLabel* time;
        QLabel* percentage;
    } counters[] = {{LightRed, LabelRedTime, LabelRedPercentage},
                    {LightOrange, LabelOrangeTime, LabelOrangePercentage},
                    {LightGreen, LabelGreenTime, LabelGreenPercentage}};
    std::string text;
    for (const auto& counter : counters) {
        // A result of 0 means that text was filled; otherwise the label keeps what it showed
        // before. The same holds for the percentages and the total time.
        if (handler_->FormatCounterTime(counter.colour, text) == 0)
            counter.time->setText(QString::fromStdString(text));
        if (handler_->FormatCounterPercentage(counter.colour, text) == 0)
            counter.percentage->setText(QString::fromStdString(text));
    }
    if (handler_->FormatTotalTime(text) == 0)
        LabelMeasurementTime->setText(QString::fromStdString(text));
    // The start is written at each tick, so ResetCounters only has to change the value and the
    // label follows.
    LabelMeasurementStart->setText(QLocale().toString(measurementStart_, QLocale::ShortFormat));
    TimerUpdateList->start();
}

// Returns the new device index, -1 if the address and port are already listed, or -2 if the
// handler refuses the device. Both parts count: the same address on ports 80 and 8080 makes two
// entries. showMessages decides whether the user hears of a failure.
int TFormMain::AddDeviceToList(const ZanDrolixConfigStruct& config, bool showMessages, bool ignoreSyncs)
{
    if (handler_->FindDevice(config.address, config.port) >= 0) {
        if (showMessages)
            ShowError(this, TranslatedFormat(AlreadyListed, config.address ? config.address : ""));
        return -1;
    }
    const int index = handler_->AddDevice(config, ignoreSyncs);
    if (index < 0) {
        if (showMessages)
            ShowError(this, TranslateUiText(UnableToAdd));
        return -2;
    }
    // The row is added only after the handler has accepted the device, so the list never gets a
    // row without a device index behind it.
    model_->AppendDevice(index);
    return index;
}

// Returns the device index of the selected row, or -1 after telling the user why there is none, so
// callers simply return on a negative value. The caller's text is used when the row's device has
// no valid index or its slot state is not 1.
int TFormMain::SelectedDevice(const char* invalidText)
{
    const QModelIndexList rows = ListViewDevices->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        ShowError(this, TranslateUiText(SelectDevice));
        return -1;
    }
    const int device = model_->DeviceIndex(rows.first().row());
    if (device < 0 || handler_->SlotState(device) != 1) {
        ShowError(this, TranslateUiText(invalidText));
        return -1;
    }
    return device;
}

void TFormMain::ButtonAddClick()
{
    // The table is checked first so that the user does not fill in a form for nothing. One free
    // slot is enough to go on; if the form then returns more devices than fit, AddDeviceToList
    // reports each one that fails.
    if (handler_->CountFreeSlots() == 0) {
        ShowError(this, TranslatedFormat(MaxDevices, static_cast<unsigned>(DeviceTableSize)));
        return;
    }
    if (!MultipleEntry()) {
        ShowInformation(this, TranslateUiText(NotAvailable));
        return;
    }
    std::vector<DeviceEntryInput> devices;
    // A false result means the form was not confirmed, and nothing is added.
    if (!MultipleEntry()(this, devices))
        return;
    const bool ignoreSyncs = settingsForm_ && settingsForm_->Settings().IgnoreSyncs();
    // Each entry is added on its own, so a duplicate among them gives a message and the rest still
    // go in.
    for (const DeviceEntryInput& device : devices) {
        ZanDrolixConfigStruct config;
        config.address = device.address.c_str();
        config.port = PortNumber(device.port);
        config.userName = device.user.c_str();
        config.password = device.password.c_str();
        config.ignoreSystemWarnings = device.ignoreSystemWarnings;
        AddDeviceToList(config, true, ignoreSyncs);
    }
}

void TFormMain::ButtonEditClick()
{
    const int device = SelectedDevice(InvalidToModify);
    if (device < 0)
        return;
    if (!SingleEntry()) {
        ShowInformation(this, TranslateUiText(NotAvailable));
        return;
    }
    char address[1024] = {};
    // GetUserAndPassword takes a single size for both buffers, so these two must stay equally
    // long.
    char user[2048] = {};
    char password[2048] = {};
    std::uint16_t port = 0;
    if (handler_->GetAddressAndPort(device, address, sizeof address, &port) != 0 ||
        handler_->GetUserAndPassword(device, user, password, sizeof password) != 0)
        return;
    DeviceEntryInput input{address, std::to_string(port), user, password, handler_->GetIgnoreWarnings(device)};
    // The form edits input in place, so after an invalid port it opens again with what the user
    // typed. Only that case repeats; a duplicate, a failed change and a success all end the
    // command.
    while (SingleEntry()(this, input)) {
        const std::uint16_t newPort = PortNumber(input.port);
        if (newPort == 0) {
            ShowError(this, TranslateUiText(InvalidPort));
            continue;
        }
        const int found = handler_->FindDevice(input.address.c_str(), newPort);
        // Finding the edited device itself is no conflict: that happens when only the user name,
        // the password or the check box was changed.
        if (found >= 0 && found != device) {
            ShowError(this, TranslateUiText(OtherDeviceListed));
            return;
        }
        ZanDrolixConfigStruct config;
        config.address = input.address.c_str();
        config.port = newPort;
        config.userName = input.user.c_str();
        config.password = input.password.c_str();
        config.ignoreSystemWarnings = input.ignoreSystemWarnings;
        if (handler_->ModifyDevice(device, config) < 0)
            ShowError(this, TranslateUiText(UnableToModify));
        return;
    }
}

// Nothing is changed until the user has agreed. The device is then taken from the handler, and its
// index is turned back into a row, because the list counts rows and the handler counts devices.
void TFormMain::ButtonRemoveClick()
{
    const int device = SelectedDevice(InvalidToRemove);
    if (device < 0)
        return;
    char url[2048] = {};
    handler_->GetUrlText(device, url, sizeof url);
    if (!AskYesNo(this, TranslatedFormat(RemoveQuestion, url)))
        return;
    handler_->RemoveDevice(device);
    model_->RemoveRow(model_->RowOf(device));
}

void TFormMain::Clear1Click()
{
    // Row 0 is taken each time because the rows behind it move up; an index counting upwards would
    // skip every second one. With three rows the loop runs three times. No question is asked, and
    // the time counters are left alone.
    while (model_->rowCount() > 0) {
        handler_->RemoveDevice(model_->DeviceIndex(0));
        model_->RemoveRow(0);
    }
}

void TFormMain::Details1Click()
{
    const int device = SelectedDevice(InvalidToShow);
    if (device < 0)
        return;
    // There is no delete here because the details window frees itself when closed. It is shown
    // without waiting, so several can be open at once.
    auto* details = new TFormDetails(this, device, *handler_);
    details->show();
}

void TFormMain::Browse1Click()
{
    const int device = SelectedDevice(InvalidToShow);
    if (device < 0)
        return;
    char address[1024] = {};
    std::uint16_t port = 0;
    if (handler_->GetAddressAndPort(device, address, sizeof address, &port) != 0)
        return;
    // No URL comes back for an address that cannot form one, and the user is then shown that
    // address instead of a browser.
    if (const std::optional<std::string> url = WebPageUrl(address, port))
        OpenWebPage(this, QUrl(QString::fromStdString(*url), QUrl::StrictMode));
    else
        ShowError(this, TranslatedFormat(InvalidHost, address));
}

// Runs one handler action on all devices, with the two tags passed along for the log, and then
// shows the collected responses. While the main window is hidden, the active window becomes the
// owner of the results.
void TFormMain::RunAction(const char* openTag, const char* closeTag, const char* title, HandlerAction action)
{
    const ActionResponseList list = RunDeviceAction(*handler_, AllDevices, action, openTag, closeTag, logToFile_);
    ShowActionResults(TranslateUiText(title).c_str(), list, true, isVisible() ? this : QApplication::activeWindow());
}

// The handler's counters and the start time are reset together; resetting one alone would make the
// displayed start disagree with the measured time.
void TFormMain::ResetCounters()
{
    handler_->ResetTimeCounters();
    measurementStart_ = QDateTime::currentDateTime();
}

void TFormMain::ButtonResetTrafficLightClick()
{
    RunAction(TagResetOpen, TagResetClose, ResettingMeasurements, &ZDHandler::ClearProfibusWarnings);
}

// The light is reset first and its results are shown, then the counters follow. They are reset
// whatever the single devices answered.
void TFormMain::ResetWithTimeCounters1Click()
{
    ButtonResetTrafficLightClick();
    ResetCounters();
}

void TFormMain::Clearalldata1Click()
{
    if (!AskYesNo(this, TranslateUiText(ClearAllQuestion)))
        return;
    RunAction(TagClearAllOpen, TagClearAllClose, ClearAllData, &ZDHandler::ClearAllData);
    ResetCounters();
}

// Asks for the wanted mode, carries it out and shows the responses. The inner block ends the
// dialog before the handler starts its work, and the outer one ends the log before the results are
// shown, which is why list and choice are declared outside both.
void TFormMain::Maintenancemode1Click()
{
    ActionResponseList list;
    std::pair<int, std::string> choice;
    {
        DebugLogClass log;
        log.SetWriteToFile(logToFile_);
        log.AddText(TagMaintenanceOpen);
        {
            TFormMaintenance dialog(this, *handler_);
            choice = dialog.Run(list);
        }
        if (choice.first == MaintenanceDisable) {
            log.AddText(RequestedDisable);
            handler_->DisableMaintenanceMode(list, log);
        } else if (choice.first == MaintenanceEnable) {
            log.AddText(RequestedEnable);
            handler_->EnableMaintenanceMode(list, log);
        } else {
            // A cancelled dialog is logged too, so the opening and closing tags always enclose an
            // entry.
            log.AddText(RequestedCancelled);
        }
        log.AddText(TagMaintenanceClose);
    }
    if (choice.first != MaintenanceCancelled)
        ShowActionResults(choice.second.c_str(), list, true, this);
}

// Returns the opened package, owned by the caller, or null if the user cancelled or the package
// cannot be used. In the second case the reason has already been shown, so callers just return.
std::unique_ptr<package::ZanDrolixPackage> TFormMain::ChooseUpdatePackage()
{
    QFileDialog dialog(this, QString::fromStdString(TranslateUiText(UpdatePackageTitle)), QString(),
                       QString::fromStdString(TranslateUiText(UpdatePackageFilter)));
    dialog.setObjectName(QStringLiteral("OpenUpdateFileDialog"));
    dialog.setDefaultSuffix(QStringLiteral("pkg"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (ui::Prompt(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return nullptr;
    // A code other than 0 after construction marks the package as unusable, and reason then holds
    // the text for the message.
    int code = 0;
    std::string reason;
    auto package =
        std::make_unique<package::ZanDrolixPackage>(dialog.selectedFiles().first().toStdString(), &code, &reason);
    if (code != 0) {
        ShowInformation(this, FormatText(PackageUnusable, reason.c_str()));
        return nullptr;
    }
    return package;
}

void TFormMain::RemoteUpdate1Click()
{
    const std::unique_ptr<package::ZanDrolixPackage> package = ChooseUpdatePackage();
    if (!package || !settingsForm_)
        return;
    MonitorSettings& settings = settingsForm_->Settings();
    // The form only borrows the package. It is declared after the owning pointer and so is
    // destroyed before it.
    TFormRemoteUpdate form(this, logToFile_, settings.RemoteUpdateShowState(), package.get(), *handler_);
    ui::Prompt(form);
    // The filter the user left in the form is kept in the settings, so the next update form opens
    // with it.
    settings.SetRemoteUpdateShowState(form.GetShowFilter());
}

void TFormMain::UsbUpdate1Click()
{
    const std::unique_ptr<package::ZanDrolixPackage> package = ChooseUpdatePackage();
    if (!package)
        return;
    TFormUsbUpdate form(this, logToFile_, package.get());
    ui::Prompt(form);
}

void TFormMain::SubmoduleUpdate1Click()
{
    const int device = SelectedDevice(InvalidToShow);
    if (device < 0)
        return;
    const std::filesystem::path program = ProgramFolder() / ModuleUpdaterProgram;
    // With an error code passed in, a missing or unreachable file gives false instead of an
    // exception, and the user gets the message below.
    std::error_code error;
    if (!std::filesystem::is_regular_file(program, error)) {
        ShowInformation(this, FormatText(ModuleUpdaterMissing, program.filename().c_str()));
        return;
    }
    char address[1024] = {};
    std::uint16_t port = 0;
    handler_->GetAddressAndPort(device, address, sizeof address, &port);
    // No arguments come back for an address that cannot be used, and the program is then not
    // started.
    const std::optional<std::vector<std::string>> arguments = ModuleUpdaterArguments(address);
    if (!arguments) {
        ShowError(this, TranslatedFormat(InvalidHost, address));
        return;
    }
    if (!StartProgram(program.string(), *arguments))
        ShowInformation(this, ModuleUpdaterFailed);
}

// Replaces the main window by the small one until that is closed. The flag is set for this time so
// that a click on the tray icon does not bring the main window up beside it. The update timer
// keeps running meanwhile.
void TFormMain::Minimizedview1Click()
{
    TFormMinimized minimized(this);
    hide();
    minimizedViewActive_ = true;
    ui::Prompt(minimized);
    minimizedViewActive_ = false;
    show();
}

void TFormMain::Settings1Click()
{
    if (settingsForm_)
        ui::Prompt(*settingsForm_);
}

void TFormMain::About1Click()
{
    TAboutForm about(this);
    ui::Prompt(about);
}

void TFormMain::Exit1Click() { close(); }

void TFormMain::TrayIconClick()
{
    if (minimizedViewActive_)
        return;
    // Toggles between shown and hidden; a hidden window is not closed, so it keeps its timer and
    // its settings form.
    setVisible(!isVisible());
}

void TFormMain::ShowDebugWindow()
{
    if (debugForm_) {
        // The window exists from construction on and is only shown here; raise brings it to the
        // front if it is already open behind others.
        debugForm_->show();
        debugForm_->raise();
    }
}

} // namespace monitor::forms
