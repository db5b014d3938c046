/*
 * Lays out the fields for one address, port, user, password and warning choice, and leaves their
 * values in the public widgets for whoever opened the form. The constructor builds the widgets,
 * arranges them in a grid, connects the buttons and only then translates the form and fills the
 * user list. After that two slots change fields: one takes address and port from a picked device,
 * the other puts the default port back. Ok and Cancel go straight to accept and reject, so no code
 * of this class runs between the click and the close.
 */
#include "monitor/forms/TFormSelect.h"

#include "monitor/forms/DiscoveryClass.h"
#include "monitor/forms/EntryForms.h"
#include "monitor/forms/EntryTexts.h"
#include "monitor/translator/TranslateForm.h"
#include "platform/ui/NamedWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace monitor::forms {

TFormSelect::TFormSelect(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormSelect"));
    setWindowTitle(QString::fromUtf8(SelectCaption));
    EditAddress = ui::NewLineEdit(this, "EditAddress", AddressMaxLength);
    DiscoverIPNrButton = ui::NewButton(this, "DiscoverIPNrButton", DiscoverIpNumber);
    EditPortNumber = ui::NewLineEdit(this, "EditPortNumber", PortMaxLength);
    EditPortNumber->setText(QString::fromUtf8(DefaultPortText));
    Button1 = ui::NewButton(this, "Button1", DefaultCaption);
    EditUserName = new QComboBox(this);
    EditUserName->setObjectName(QStringLiteral("EditUserName"));
    EditUserName->setEditable(true);
    // An editable combo box has a line edit, any other returns null here, so setEditable(true)
    // must come first.
    EditUserName->lineEdit()->setMaxLength(LoginMaxLength);
    EditPassword = ui::NewLineEdit(this, "EditPassword", LoginMaxLength);
    EditPassword->setEchoMode(QLineEdit::Password);
    CheckBoxIgnoreWarnings = new QCheckBox(this);
    CheckBoxIgnoreWarnings->setObjectName(QStringLiteral("CheckBoxIgnoreWarnings"));
    ButtonOk = ui::NewButton(this, "ButtonOk", OkCaption);
    ButtonOk->setDefault(true);
    ButtonCancel = ui::NewButton(this, "ButtonCancel", "Cancel");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QString::fromUtf8(AddressLabel), this), 0, 0);
    auto* address = new QHBoxLayout;
    address->addWidget(new QLabel(QString::fromUtf8(HttpPrefix), this));
    address->addWidget(EditAddress, 1);
    address->addWidget(DiscoverIPNrButton);
    grid->addLayout(address, 0, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(PortNumberLabel), this), 1, 0);
    auto* port = new QHBoxLayout;
    port->addWidget(EditPortNumber);
    port->addWidget(Button1);
    port->addStretch();
    grid->addLayout(port, 1, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(LoginUserLabel), this), 2, 0);
    auto* user = new QHBoxLayout;
    user->addWidget(EditUserName);
    user->addWidget(new QLabel(QString::fromUtf8(PasswordNote), this));
    grid->addLayout(user, 2, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(LoginPasswordLabel), this), 3, 0);
    auto* password = new QHBoxLayout;
    password->addWidget(EditPassword);
    password->addWidget(new QLabel(QString::fromUtf8(PasswordNote), this));
    grid->addLayout(password, 3, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(IgnoreWarningsLabel), this), 4, 0);
    grid->addWidget(CheckBoxIgnoreWarnings, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(DiscoverIPNrButton, &QPushButton::clicked, this, &TFormSelect::DiscoverIPNrButtonClick);
    connect(Button1, &QPushButton::clicked, this, &TFormSelect::Button1Click);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    TranslateForm(this);
    // The list is filled after TranslateForm, so the choices appear exactly as UserChoices holds
    // them. Adding the first item to an empty combo box also makes it current, so the form opens
    // with that choice in the field.
    EditUserName->clear();
    for (const char* choice : UserChoices)
        EditUserName->addItem(QString::fromUtf8(choice));
}

// Address and port change together or not at all: without a discovery object, or with any result
// of PickOne other than 1, the method returns before it touches a field.
void TFormSelect::DiscoverIPNrButtonClick()
{
    const std::unique_ptr<DiscoveryClass> discovery = OpenDiscovery(this);
    if (!discovery)
        return;
    discovery::ZanDrolixAddressInfo record{};
    if (discovery->PickOne(discovery::kPortKindHttp, record) != 1)
        return;
    EditAddress->setText(QString::fromUtf8(record.Address));
    EditPortNumber->setText(QString::number(record.Port));
}

void TFormSelect::Button1Click() { EditPortNumber->setText(QString::fromUtf8(DefaultPortText)); }

} // namespace monitor::forms
