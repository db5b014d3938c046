/*
 * Fills a window of engine and translator figures from three timers and writes four controls back
 * to the handler and the settings. The constructor builds and translates the widgets, sizes them,
 * loads the current values, and only then connects the signals and starts the timers. Each tick
 * reads its figures afresh: Timer1Timer the device rows, light times and global light, Timer2Timer
 * the translator's counts, Timer3Timer the settings summary. The timers also run while the window
 * is hidden. Code that uses the main window or its settings form checks that they exist.
 */
#include "monitor/forms/TDebugForm.h"

#include "monitor/base/TextUtilities.h"
#include "monitor/base/TimeCounter.h"
#include "monitor/core/OleDateClock.h"
#include "monitor/core/PollingProtocol.h"
#include "monitor/core/TrafficLightTexts.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/FormTexts.h"
#include "monitor/forms/LightIndex.h"
#include "monitor/forms/TFormMain.h"
#include "monitor/forms/TSettingsForm.h"
#include "monitor/translator/TranslateForm.h"
#include "monitor/translator/Translator.h"
#include "platform/ui/ColumnWidths.h"
#include "platform/ui/EditWidths.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

namespace monitor::forms {

namespace {

// Must match both the headings in the constructor and the cells array in Timer1Timer, where the
// position is the column number; a new column needs the same place in both.
constexpr int DebugColumns = 11;

// An OLE date (days since 1899-12-30) as local date and time.
QString DateTimeText(double oleDate)
{
    // 25569 is the OLE day number of 1970-01-01, and a day has 86400000 ms: 25569.5 gives 43200000
    // ms, noon UTC on that day, which Qt then shows in local time.
    const qint64 unixMs = static_cast<qint64>((oleDate - 25569.0) * 86400000.0);
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(unixMs), QLocale::ShortFormat);
}

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setReadOnly(true);
    return edit;
}

// Every light text: each colour, and a code without one, with each of the three states.
QStringList AllLightTexts()
{
    QStringList texts;
    // states counts from 0 to 7 and each bit is one flag: 5 is binary 101, so the first and third
    // flags are set and the second is not.
    for (int colour = LightGrey; colour <= LightRed + 1; ++colour)
        for (int states = 0; states < 8; ++states)
            texts << QString::fromStdString(
                LightText({colour, (states & 1) != 0, (states & 2) != 0, (states & 4) != 0}));
    return texts;
}

// The widest counted times, in the language in use: one day and the most days shown, each with
// 23:59:59, and the text for more.
QStringList WidestCounterTimes()
{
    constexpr std::uint64_t day = 24ull * 60 * 60 * 1000;
    QStringList texts;
    // The first two are a second short of a full day: 2 * day - 1000 is 172799000 ms, or 1 day
    // 23:59:59.
    for (std::uint64_t time : {2 * day - 1000, 100 * day - 1000, 100 * day})
        texts << QString::fromStdString(TimeCounter::FormatDuration(time));
    return texts;
}

// Returns the timer stopped; the constructor starts it after connecting its timeout. The parent
// deletes it.
QTimer* NewTimer(QObject* parent, const char* name, int interval)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(QString::fromUtf8(name));
    timer->setInterval(interval);
    return timer;
}

} // namespace

TDebugForm::TDebugForm(TFormMain* mainWindow, ZDHandler& handler)
    : QWidget(mainWindow, Qt::Window), main_(mainWindow), handler_(handler)
{
    setObjectName(QStringLiteral("DebugForm"));
    setWindowTitle(QStringLiteral("Debug info..."));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("ZanDrolix"), QStringLiteral("Connect count"), QStringLiteral("Failure count"),
                                QStringLiteral("Succesful count"), QStringLiteral("Current State"),
                                QStringLiteral("Completed Cycles"), QStringLiteral("Connected since"),
                                QStringLiteral("Connected"), QStringLiteral("Light"),
                                QStringLiteral("Thread active since"), QStringLiteral("Acyclic state (cmd/res)")});
    auto* legend = new QLabel(
        QStringLiteral("Icon and light legend: (image-index, app/sys-warnings present, device missing)"), this);
    EditRed = ReadOnlyEdit(this, "EditRed");
    EditOrange = ReadOnlyEdit(this, "EditOrange");
    EditGreen = ReadOnlyEdit(this, "EditGreen");
    EditGlobalTrafficIndex = ReadOnlyEdit(this, "EditGlobalTrafficIndex");
    EditTotalTranslations = ReadOnlyEdit(this, "EditTotalTranslations");
    EditTranslationsSec = ReadOnlyEdit(this, "EditTranslationsSec");
    ListBoxSettings = new QListWidget(this);
    ListBoxSettings->setObjectName(QStringLiteral("ListBoxSettings"));
    UpDownTransactionTimeout = new QSpinBox(this);
    UpDownTransactionTimeout->setObjectName(QStringLiteral("UpDownTransactionTimeout"));
    UpDownTransactionTimeout->setRange(1, 100);
    CheckBoxRefresh = new QCheckBox(QStringLiteral("Periodic refresh threads:"), this);
    CheckBoxRefresh->setObjectName(QStringLiteral("CheckBoxRefresh"));
    UpDownThreadRefreshInterval = new QSpinBox(this);
    UpDownThreadRefreshInterval->setObjectName(QStringLiteral("UpDownThreadRefreshInterval"));
    UpDownThreadRefreshInterval->setRange(1, 3600);
    CheckBoxLogToFile = new QCheckBox(QStringLiteral("Log debug output to file"), this);
    CheckBoxLogToFile->setObjectName(QStringLiteral("CheckBoxLogToFile"));

    auto* times = new QFormLayout;
    times->addRow(QStringLiteral("Red time:"), EditRed);
    times->addRow(QStringLiteral("Orange time:"), EditOrange);
    times->addRow(QStringLiteral("Green time:"), EditGreen);
    auto* globalBox = new QGroupBox(QStringLiteral("Global light index"), this);
    (new QVBoxLayout(globalBox))->addWidget(EditGlobalTrafficIndex);
    auto* translations = new QFormLayout;
    translations->addRow(QStringLiteral("Translations done:"), EditTotalTranslations);
    translations->addRow(QStringLiteral("Translations/sec:"), EditTranslationsSec);
    auto* settingsBox = new QGroupBox(QStringLiteral("Current settings"), this);
    (new QVBoxLayout(settingsBox))->addWidget(ListBoxSettings);
    auto* tweaksBox = new QGroupBox(QStringLiteral("Tweaks"), this);
    auto* tweaks = new QFormLayout(tweaksBox);
    tweaks->addRow(QStringLiteral("Transaction timeout (seconds):"), UpDownTransactionTimeout);
    tweaks->addRow(CheckBoxRefresh);
    tweaks->addRow(QStringLiteral("Periodic refresh interval (minutes):"), UpDownThreadRefreshInterval);
    tweaks->addRow(CheckBoxLogToFile);
    auto* lower = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addLayout(times);
    left->addWidget(globalBox);
    left->addLayout(translations);
    lower->addLayout(left);
    lower->addWidget(settingsBox, 1);
    lower->addWidget(tweaksBox);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addWidget(legend);
    layout->addLayout(lower);
    resize(1100, 560);

    // Must come before the measuring below, since widths taken from untranslated texts could be
    // too small for the language in use.
    TranslateForm(this);
    // The fields the timers fill are as wide as the widest text each may show.
    for (QLineEdit* edit : {EditRed, EditOrange, EditGreen})
        ui::FitEditToTexts(*edit, WidestCounterTimes());
    ui::FitEditToTexts(*EditGlobalTrafficIndex, AllLightTexts());
    for (QLineEdit* edit : {EditTotalTranslations, EditTranslationsSec})
        ui::FitEditToTexts(*edit, {QString::number(std::numeric_limits<int>::max())});
    // The headings are in the language in use now; the cells widen their columns as they come.
    ListView1->header()->setStretchLastSection(false);
    ui::FitColumnsToHeadingsAndCells(*ListView1, *ListView1->header(), {});
    ui::WidenForColumnsOnFirstShow(*this, *ListView1, *ListView1->header());
    if (main_ && main_->SettingsForm()) {
        const MonitorSettings& settings = main_->SettingsForm()->Settings();
        CheckBoxRefresh->setChecked(settings.RefreshEnabled());
        UpDownThreadRefreshInterval->setValue(settings.RefreshInterval());
        CheckBoxLogToFile->setChecked(settings.LogToFile());
    }
    // Set before valueChanged is connected, so loading writes nothing back. The division drops
    // part seconds and the range starts at 1: 2500 ms shows as 2 and 500 ms as 1, while the
    // handler keeps its own value until the box changes.
    UpDownTransactionTimeout->setValue(handler_.GetResponseTimeout() / 1000);
    connect(UpDownTransactionTimeout, &QSpinBox::valueChanged, this, &TDebugForm::UpDownTransactionTimeoutChanging);
    connect(UpDownThreadRefreshInterval, &QSpinBox::valueChanged, this,
            &TDebugForm::UpDownThreadRefreshIntervalChanging);
    connect(CheckBoxRefresh, &QCheckBox::clicked, this, &TDebugForm::CheckBoxRefreshClick);
    connect(CheckBoxLogToFile, &QCheckBox::clicked, this, &TDebugForm::CheckBoxLogToFileClick);

    Timer1 = NewTimer(this, "Timer1", UpdateTickMs);
    Timer2 = NewTimer(this, "Timer2", TranslatorTickMs);
    Timer3 = NewTimer(this, "Timer3", UpdateTickMs);
    connect(Timer1, &QTimer::timeout, this, &TDebugForm::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TDebugForm::Timer2Timer);
    connect(Timer3, &QTimer::timeout, this, &TDebugForm::Timer3Timer);
    Timer1->start();
    Timer2->start();
    Timer3->start();
}

// Places the window at the main window's position on each show event, so a position the user
// dragged it to is not kept after hiding.
void TDebugForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (main_)
        move(main_->pos());
}

// Keeps one row per device and rewrites the cells on each tick. Rows are reused, not rebuilt, so a
// steady device count creates and deletes no items.
void TDebugForm::Timer1Timer()
{
    const int count = handler_.CountDevices();
    while (ListView1->topLevelItemCount() < count)
        new QTreeWidgetItem(ListView1);
    // takeTopLevelItem hands the item to the caller, so it must be deleted here. Which row goes
    // does not matter, as the loop below rewrites the texts.
    while (ListView1->topLevelItemCount() > count)
        delete ListView1->takeTopLevelItem(0);

    ListView1->setUpdatesEnabled(false);
    int row = 0;
    char url[2048] = {};
    // Slots in state 1 fill the rows without gaps: slots 0, 3 and 7 go to rows 0, 1 and 2. The
    // test of row against count stops the loop before topLevelItem would return null, should more
    // slots be in state 1 than were counted above.
    for (int index = 0; index < DeviceTableSize && row < count; ++index) {
        if (handler_.SlotState(index) != 1)
            continue;
        QTreeWidgetItem* item = ListView1->topLevelItem(row++);
        // Emptied for each device, so a GetUrlText call that writes nothing cannot leave the
        // previous device's address in this row.
        url[0] = '\0';
        handler_.GetUrlText(index, url, sizeof url);
        const QString cells[DebugColumns] = {
            QString::fromUtf8(url),
            QString::number(handler_.GetConnectFailures(index)),
            QString::number(handler_.GetFailedSteps(index)),
            QString::number(handler_.GetSuccessfulSteps(index)),
            QString::number(handler_.GetPollStep(index)),
            QString::number(handler_.GetCompletedCycles(index)),
            DateTimeText(handler_.GetConnectTime(index)),
            QString::fromStdString(YesNoText(handler_.IsConnected(index))),
            QString::fromStdString(LightText(handler_.GetDeviceSnapshot(index, nullptr))),
            DateTimeText(handler_.GetThreadStartTime(index)),
            QString::fromStdString(handler_.GetRemoteActionStateText(index)),
        };
        for (int column = 0; column < DebugColumns; ++column)
            item->setText(column, cells[column]);
    }
    // A hidden window still gets its texts, but this widening waits for ticks on which it is
    // visible.
    if (isVisible())
        ui::WidenColumnsToContents(*ListView1, *ListView1->header());
    ListView1->setUpdatesEnabled(true);

    std::string text;
    const struct {
        std::uint32_t colour;
        QLineEdit* edit;
    } counters[] = {{LightRed, EditRed}, {LightOrange, EditOrange}, {LightGreen, EditGreen}};
    for (const auto& counter : counters) {
        // text is shared by the three calls and shown only on a 0 result; otherwise the field
        // keeps its last text.
        if (handler_.FormatCounterTime(counter.colour, text) == 0)
            counter.edit->setText(QString::fromStdString(text));
    }
    EditGlobalTrafficIndex->setText(QString::fromStdString(LightText(handler_.GetGlobalSnapshot())));
}

void TDebugForm::Timer2Timer()
{
    Translator* translator = InstalledTranslator();
    if (!translator)
        return;
    EditTotalTranslations->setText(QString::number(translator->LookupCount()));
    EditTranslationsSec->setText(QString::number(translator->TakeRecentLookups()));
}

// Rebuilds the list from scratch on each tick, so a selection in it does not last. Updates are off
// meanwhile, to keep the emptied list from being painted.
void TDebugForm::Timer3Timer()
{
    if (!main_ || !main_->SettingsForm())
        return;
    ListBoxSettings->setUpdatesEnabled(false);
    ListBoxSettings->clear();
    for (const std::string& line : main_->SettingsForm()->Settings().SummaryLines())
        ListBoxSettings->addItem(QString::fromStdString(line));
    ListBoxSettings->setUpdatesEnabled(true);
}

// The spin box limits seconds to 1..100, so the handler gets 1000 to 100000 ms. With Qt's default
// keyboard tracking each typed digit counts: typing 25 sets 2 seconds first, then 25.
void TDebugForm::UpDownTransactionTimeoutChanging(int seconds) { handler_.SetResponseTimeout(seconds * 1000); }

// The value goes into the settings object in minutes, unscaled; without a settings form the change
// is dropped.
void TDebugForm::UpDownThreadRefreshIntervalChanging(int minutes)
{
    if (main_ && main_->SettingsForm())
        main_->SettingsForm()->Settings().SetRefreshInterval(minutes);
}

// isChecked already gives the new state here, because Qt toggles the box before it emits clicked.
void TDebugForm::CheckBoxRefreshClick()
{
    if (main_ && main_->SettingsForm())
        main_->SettingsForm()->Settings().SetRefreshEnabled(CheckBoxRefresh->isChecked());
}

// Changes the same settings object that Timer3Timer reads, so its next summary is built after the
// change.
void TDebugForm::CheckBoxLogToFileClick()
{
    if (main_ && main_->SettingsForm())
        main_->SettingsForm()->Settings().SetLogToFile(CheckBoxLogToFile->isChecked());
}

} // namespace monitor::forms
