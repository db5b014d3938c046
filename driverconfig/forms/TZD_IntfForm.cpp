/*
 * Builds the connection dialog in code and moves its values between the controls, a
 * ConnectionSettings value and the configuration file. The first show loads the file into the tree
 * and fills the controls. "Ok" gathers the controls again, has CheckAndStore check them and put
 * them into the same tree, then writes that tree to disk, so entries the form does not show
 * survive a save. The dialog closes as accepted only when both checking and writing succeed;
 * otherwise it stays open after an error box.
 */
#include "driverconfig/forms/TZD_IntfForm.h"

#include "driverconfig/core/ConfigTree.h"

#include "driver/common/StorageNode.h"
#include "driver/common/SyntaxParser.h"
#include "moduleupdater/discoveryforms/TMainForm_Discovery.h"
#include "monitor/base/TextUtilities.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace rostavel {

using ui::Named;
using ui::Q;

namespace {

// Text leaves the controls as UTF-8, so an é in a password is passed on as the two bytes C3 A9.
std::string S(const QString& text)
{
    return text.toUtf8().toStdString();
}

QFormLayout* RightAlignedForm(QWidget* parent)
{
    auto* layout = new QFormLayout(parent);
    layout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return layout;
}

} // namespace

// Reads no file; loading waits for the first show. The discovery window is kept as a plain pointer
// and not owned, so unless it is null it must outlive this form.
TZD_IntfForm::TZD_IntfForm(std::filesystem::path configPath, moduleupdater::TMainForm_Discovery* discovery,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
    , configPath_(std::move(configPath))
    , discovery_(discovery)
    , tree_(std::make_unique<quandrix::StorageNode>())
    , parser_(std::make_unique<quandrix::SyntaxParser>())
{
    setObjectName(QStringLiteral("ZD_IntfForm"));
    setWindowTitle(Q(monitor::FormatText(texts::CaptionFormat.data(), texts::Title.data(), texts::VersionMajor,
                                         texts::VersionMinor)));
    setFont(QFont(Q(texts::FontFamily)));
    setFixedSize(texts::ClientWidth, texts::ClientHeight);

    ConnectionGroupBox = Named(new QGroupBox(Q(texts::ConnectionGroup), this), "ConnectionGroupBox");
    // The texts and values given to the controls here last only until the first show, when
    // ShowSettings overwrites them.
    IPNrEdit = Named(new QLineEdit(Q(texts::DesignIpNr), ConnectionGroupBox), "IPNrEdit");
    DiscoverIPNrButton = ui::NewButton(ConnectionGroupBox, "DiscoverIPNrButton", texts::DiscoverButton);
    PortNrEdit = Named(new QLineEdit(Q(texts::DefaultPort), ConnectionGroupBox), "PortNrEdit");
    DefPortNrButton = ui::NewButton(ConnectionGroupBox, "DefPortNrButton", texts::DefaultPortButton);
    auto* connection = RightAlignedForm(ConnectionGroupBox);
    auto* ipRow = new QHBoxLayout;
    ipRow->addWidget(IPNrEdit, 1);
    ipRow->addWidget(DiscoverIPNrButton);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(PortNrEdit, 1);
    portRow->addWidget(DefPortNrButton);
    connection->addRow(Q(texts::IpNrLabel), ipRow);
    connection->addRow(Q(texts::PortLabel), portRow);

    RemoteGroupBox = Named(new QGroupBox(Q(texts::RemoteGroup), this), "RemoteGroupBox");
    NetworkNrComboBox = Named(new QComboBox(RemoteGroupBox), "NetworkNrComboBox");
    // The position in this list is the number that is stored, counted from 0: "Network 3" is 2.
    // Reordering the texts would change what existing files mean.
    for (std::string_view item : texts::Networks)
        NetworkNrComboBox->addItem(Q(item));
    MasterTimeoutUpDown = Named(new QSpinBox(RemoteGroupBox), "MasterTimeoutUpDown");
    // The range has to come before the value: a spin box starts with 0 to 99 and clamps setValue
    // to its range, so 240 would become 99.
    MasterTimeoutUpDown->setRange(texts::MinConnectTimeout, texts::MaxConnectTimeout);
    MasterTimeoutUpDown->setValue(texts::DefaultConnectTimeout);
    UsePasswordCheckBox = Named(new QCheckBox(Q(texts::UsePasswordBox), RemoteGroupBox), "UsePasswordCheckBox");
    UserNameComboBox = Named(new QComboBox(RemoteGroupBox), "UserNameComboBox");
    // Here too the position is the stored code: 0 logs in as the user, 1 as the administrator.
    for (std::string_view item : texts::UserNames)
        UserNameComboBox->addItem(Q(item));
    PasswordEdit = Named(new QLineEdit(RemoteGroupBox), "PasswordEdit");
    // Hides the characters on screen only; text() still returns the real password, which
    // CurrentSettings needs.
    PasswordEdit->setEchoMode(QLineEdit::Password);
    auto* remote = RightAlignedForm(RemoteGroupBox);
    remote->addRow(Q(texts::NetworkLabel), NetworkNrComboBox);
    remote->addRow(Q(texts::MasterTimeoutLabel), MasterTimeoutUpDown);
    remote->addRow(QString(), UsePasswordCheckBox);
    remote->addRow(Q(texts::UserNameLabel), UserNameComboBox);
    remote->addRow(Q(texts::PasswordLabel), PasswordEdit);

    UpdateButton = ui::NewButton(this, "UpdateButton", texts::OkButton);
    CloseButton = ui::NewButton(this, "CloseButton", texts::CancelButton);
    // Only the Cancel button answers Enter; the others act when clicked.
    for (QPushButton* button : {DiscoverIPNrButton, DefPortNrButton, UpdateButton, CloseButton})
        button->setAutoDefault(false);
    // With auto-default off, a focused button cannot take over as the default, so Enter keeps
    // meaning Cancel wherever the focus is.
    CloseButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(UpdateButton);
    buttons->addWidget(CloseButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ConnectionGroupBox);
    layout->addWidget(RemoteGroupBox);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(DiscoverIPNrButton, &QPushButton::clicked, this, &TZD_IntfForm::DiscoverIPNrButtonClick);
    connect(DefPortNrButton, &QPushButton::clicked, this, &TZD_IntfForm::DefPortNrButtonClick);
    // toggled also fires when code changes the box through setChecked; clicked would report the
    // user's clicks only.
    connect(UsePasswordCheckBox, &QCheckBox::toggled, this, &TZD_IntfForm::UsePasswordCheckBoxClick);
    connect(UpdateButton, &QPushButton::clicked, this, &TZD_IntfForm::UpdateButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TZD_IntfForm::CloseButtonClick);
    // The box starts unchecked and has sent no signal yet, so the login fields are disabled by
    // this direct call.
    UsePasswordCheckBoxClick();
}

// Defined here because the unique_ptr members need the complete StorageNode and SyntaxParser
// types, which the header only declares.
TZD_IntfForm::~TZD_IntfForm() = default;

void TZD_IntfForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        // Set before loading, because the warning box can run its own event loop and a further
        // show event must not load again. Hiding and showing the window later keeps what was
        // typed.
        shown_ = true;
        FormShow();
    }
}

// Calling this again would replace unsaved entries with what the file holds.
void TZD_IntfForm::FormShow()
{
    std::string damage;
    // The controls are filled before the warning opens, so the default settings it speaks of are
    // already in place. A missing or empty file leaves the damage text empty and gives no box.
    ShowSettings(LoadSettings(*tree_, configPath_, *parser_, &damage));
    if (!damage.empty())
        ui::ShowMessageBox(this, QMessageBox::Warning, Q(texts::WarningCaption),
                           Q(monitor::FormatText(texts::UnreadableFile.data(), configPath_.string().c_str(),
                                                 damage.c_str())),
                           QMessageBox::Ok, QStringLiteral("UnreadableFile"));
}

// Takes the entries raw: no trimming, no checks, and the login fields even while they are
// disabled. A port typed as " 0x9000 " goes on with its spaces.
ConnectionSettings TZD_IntfForm::CurrentSettings() const
{
    ConnectionSettings settings;
    settings.ipNr = S(IPNrEdit->text());
    settings.portNr = S(PortNrEdit->text());
    settings.networkNr = NetworkNrComboBox->currentIndex();
    settings.connectTimeout = MasterTimeoutUpDown->value();
    settings.usePassword = UsePasswordCheckBox->isChecked();
    settings.userNameCode = UserNameComboBox->currentIndex();
    settings.password = S(PasswordEdit->text());
    return settings;
}

void TZD_IntfForm::ShowSettings(const ConnectionSettings& settings)
{
    IPNrEdit->setText(Q(settings.ipNr));
    PortNrEdit->setText(Q(settings.portNr));
    NetworkNrComboBox->setCurrentIndex(settings.networkNr);
    // The spin box clamps a value outside its range to the nearest limit.
    MasterTimeoutUpDown->setValue(settings.connectTimeout);
    UsePasswordCheckBox->setChecked(settings.usePassword);
    UserNameComboBox->setCurrentIndex(settings.userNameCode);
    PasswordEdit->setText(Q(settings.password));
    // setChecked sends no signal when the state stays the same, so the login fields are brought in
    // line here in either case.
    UsePasswordCheckBoxClick();
}

void TZD_IntfForm::ShowError(std::string_view text)
{
    ui::ShowMessageBox(this, QMessageBox::Critical, Q(texts::ErrorCaption), Q(text), QMessageBox::Ok,
                       QStringLiteral("MessageBox"));
}

void TZD_IntfForm::DiscoverIPNrButtonClick()
{
    if (discovery_ == nullptr)
        return;
    discovery_->ShowSelectionPanel(true);
    // Anything but acceptance leaves the address as it was typed.
    if (ui::Prompt(*discovery_) == QDialog::Accepted)
        IPNrEdit->setText(Q(discovery_->SelectedAddress()));
}

void TZD_IntfForm::DefPortNrButtonClick()
{
    PortNrEdit->setText(Q(texts::DefaultPort));
}

void TZD_IntfForm::UsePasswordCheckBoxClick()
{
    const bool on = UsePasswordCheckBox->isChecked();
    UserNameComboBox->setEnabled(on);
    PasswordEdit->setEnabled(on);
}

void TZD_IntfForm::UpdateButtonClick()
{
    // Only the tree in memory can change here; the file is first touched by SaveConfigTree below.
    const StoreResult result = CheckAndStore(CurrentSettings(), *tree_, *parser_);
    if (!result.Ok()) {
        ShowError(result.message);
        // A result naming neither the address nor the password puts the focus on the port.
        QWidget* field = result.field == SettingsField::IpNr       ? static_cast<QWidget*>(IPNrEdit)
                         : result.field == SettingsField::Password ? static_cast<QWidget*>(PasswordEdit)
                                                                   : static_cast<QWidget*>(PortNrEdit);
        field->setFocus();
        return;
    }
    // Zero means written. After a failure the tree already holds the new values, and the window
    // stays open so that "Ok" can be pressed again.
    if (SaveConfigTree(*tree_, configPath_) != 0) {
        ShowError(texts::SaveFailed);
        return;
    }
    accept();
}

void TZD_IntfForm::CloseButtonClick()
{
    reject();
}

} // namespace rostavel
