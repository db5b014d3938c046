#include "monitor/forms/TSettingsForm.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/FormTexts.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/translator/TranslateForm.h"
#include "monitor/translator/Translator.h"
#include "platform/vcl/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <strings.h>

namespace monitor::forms {

TSettingsForm::TSettingsForm(QWidget* mainWindow, ZDHandler& handler, HandlerSettings& live,
                             std::filesystem::path file, std::filesystem::path alternative, const DeviceAdder& addDevice)
    : QDialog(mainWindow), handler_(handler), settings_(live), file_(std::move(file)), alternative_(std::move(alternative))
{
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(QStringLiteral("Settings"));
    PageControl = new QTabWidget(this);
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("TabSheetGeneral"));
    ComboBoxLanguage = new QComboBox(general);
    ComboBoxLanguage->setObjectName(QStringLiteral("ComboBoxLanguage"));
    CheckBoxEnableSound =
        new QCheckBox(QStringLiteral("Enable buzzing sound when trafficlight changes to orange or red."), general);
    CheckBoxEnableSound->setObjectName(QStringLiteral("CheckBoxEnableSound"));
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(new QLabel(QStringLiteral("Language:"), general));
    generalLayout->addWidget(ComboBoxLanguage);
    generalLayout->addWidget(CheckBoxEnableSound);
    generalLayout->addStretch();
    auto* rules = new QWidget;
    rules->setObjectName(QStringLiteral("TabSheetRules"));
    CheckBoxIgnoreSyncs = new QCheckBox(QStringLiteral("Ignore Syncs"), rules);
    CheckBoxIgnoreSyncs->setObjectName(QStringLiteral("CheckBoxIgnoreSyncs"));
    auto* rulesLayout = new QVBoxLayout(rules);
    rulesLayout->addWidget(CheckBoxIgnoreSyncs);
    rulesLayout->addStretch();
    PageControl->addTab(general, QStringLiteral("General"));
    // A tab shows "&&" as a single ampersand.
    PageControl->addTab(rules, QStringLiteral("Rules && Behavior"));
    ButtonDefaults = new QPushButton(QStringLiteral("Restore defaults"), this);
    ButtonDefaults->setObjectName(QStringLiteral("ButtonDefaults"));
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonDefaults);
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, &TSettingsForm::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TSettingsForm::ButtonCancelClick);
    connect(ButtonDefaults, &QPushButton::clicked, this, &TSettingsForm::ButtonDefaultsClick);

    // Read, apply, re-create the devices, show.
    const vcl::IniFile ini(file_);
    settings_.ReadOptions(ini);
    if (Translator* translator = InstalledTranslator()) {
        translator->SelectLanguageByName(settings_.CurrentLanguage());
        if (mainWindow)
            TranslateForm(mainWindow);
    }
    handler_.SetIgnoreSyncsAll(settings_.IgnoreSyncs());
    for (const DeviceEntry& entry : MonitorSettings::ReadDevices(ini))
        addDevice(entry, settings_.IgnoreSyncs());
    ShowRecord();
}

TSettingsForm::~TSettingsForm()
{
    if (!saved_)
        SaveSettings();
}

bool TSettingsForm::SaveSettings()
{
    saved_ = true;
    if (settings_.WriteFile(file_, handler_))
        return true;
    ShowError(parentWidget(), TranslateUiText(SaveFailed));
    std::string error;
    if (settings_.WriteFile(alternative_, handler_, &error))
        return true;
    // Nowhere holds the settings now: the user must know before the program ends.
    ShowError(parentWidget(), TranslatedFormat(AlternativeSaveFailed, alternative_.string().c_str(), error.c_str()));
    return false;
}

void TSettingsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TSettingsForm::FormShow()
{
    TranslateForm(this);
    ComboBoxLanguage->clear();
    if (Translator* translator = InstalledTranslator()) {
        for (int index = 0;; ++index) {
            std::optional<std::string> name = translator->LanguageName(index);
            if (!name)
                break;
            ComboBoxLanguage->addItem(QString::fromStdString(*name));
        }
    }
    ShowRecord();
    PageControl->setCurrentIndex(0);
}

void TSettingsForm::ShowRecord()
{
    const SettingsRecord record = settings_.Record();
    int found = ComboBoxLanguage->findText(QString::fromStdString(record.currentLanguage), Qt::MatchFixedString);
    if (found < 0) {
        Translator* translator = InstalledTranslator();
        found = translator ? translator->LanguageIndex(DefaultLanguage) : -1;
    }
    ComboBoxLanguage->setCurrentIndex(found);
    CheckBoxIgnoreSyncs->setChecked(record.ignoreSyncs);
    CheckBoxEnableSound->setChecked(record.enableSound);
}

void TSettingsForm::ButtonOkClick()
{
    SettingsRecord record = settings_.Record();
    if (ComboBoxLanguage->currentIndex() >= 0)
        record.currentLanguage = ComboBoxLanguage->currentText().toStdString();
    record.ignoreSyncs = CheckBoxIgnoreSyncs->isChecked();
    record.enableSound = CheckBoxEnableSound->isChecked();
    settings_.SetRecord(record);
    Translator* translator = InstalledTranslator();
    const std::optional<std::string> current = translator ? translator->CurrentLanguageName() : std::nullopt;
    if (strcasecmp(current.value_or(DefaultLanguage).c_str(), record.currentLanguage.c_str()) != 0)
        ShowInformation(this, TranslateUiText(LanguageAfterRestart));
    handler_.SetIgnoreSyncsAll(record.ignoreSyncs);
    accept();
}

void TSettingsForm::ButtonCancelClick()
{
    ShowRecord();
    reject();
}

void TSettingsForm::ButtonDefaultsClick()
{
    settings_.SetRecord(MonitorSettings::Defaults());
    ShowRecord();
}

} // namespace monitor::forms
