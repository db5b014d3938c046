#include "monitor/forms/TFormSelectMore.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/DiscoveryClass.h"
#include "monitor/forms/EntryTexts.h"
#include "monitor/forms/PortText.h"
#include "monitor/forms/Prompt.h"
#include "monitor/forms/TFormMain.h"
#include "monitor/translator/TranslateForm.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/Prompt.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace monitor::forms {

namespace {

DiscoveryFactory& Factory()
{
    static DiscoveryFactory factory;
    return factory;
}

QString Translated(const char* text) { return QString::fromStdString(TranslateUiText(text)); }

template <typename... Args>
std::string TranslatedFormat(const char* format, Args... args)
{
    return FormatText(TranslateUiFormat(format).c_str(), args...);
}

// Pictures 0 (valid) and 1 (invalid) of the validity image list.
QPixmap ValidityPicture(bool valid)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(valid ? QColor(0, 160, 0) : QColor(220, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 14, 14);
    return picture;
}

void SetInvalid(QWidget* field, const QString& hint)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, QColor(InvalidRed, InvalidGreen, InvalidBlue));
    field->setPalette(palette);
    field->setToolTip(hint);
}

void SetNormal(QWidget* field)
{
    field->setPalette(QPalette());
    field->setToolTip(QString());
}

// A port text as a number; 0 when it is not a number.
std::uint32_t PortValue(const QString& text) { return monitor::forms::PortValue(text.toStdString()); }

QComboBox* NewUserCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->lineEdit()->setMaxLength(LoginMaxLength);
    for (const char* choice : UserChoices)
        combo->addItem(QString::fromUtf8(choice));
    combo->setEditText(QString());
    return combo;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

void SetDiscoveryFactory(DiscoveryFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<DiscoveryClass> MakeDiscovery(void* owner)
{
    if (Factory())
        return Factory()(owner);
    return std::make_unique<DiscoveryClass>(owner);
}

// ---------------------------------------------------------------------------------------------------
// One row.

TFormSelectMoreSubform::TFormSelectMoreSubform(QWidget* parent, std::uint16_t port, const std::string& address,
                                               ZDHandler& handler, TFormSelectMore* listForm)
    : QWidget(parent), ListForm(listForm), Handler(handler)
{
    setObjectName(QStringLiteral("FormSelectMoreSubform"));
    setFixedHeight(SubformHeight);
    ImageValidity = new QLabel(this);
    ImageValidity->setObjectName(QStringLiteral("ImageValidity"));
    ImageValidity->setFixedSize(16, 16);
    EditAddress = NewEdit(this, "EditAddress", AddressMaxLength);
    EditPort = NewEdit(this, "EditPort", PortMaxLength);
    EditUserName = NewUserCombo(this);
    EditUserName->setObjectName(QStringLiteral("EditUserName"));
    EditPassword = NewEdit(this, "EditPassword", LoginMaxLength);
    EditPassword->setEchoMode(QLineEdit::Password);
    CheckBoxIgnore = new QCheckBox(this);
    CheckBoxIgnore->setObjectName(QStringLiteral("CheckBoxIgnore"));
    ButtonRemoveMe = ui::NewButton(this, "ButtonRemoveMe", RemoveMeCaption);
    ButtonRemoveMe->setToolTip(QString::fromUtf8(RemoveMeHint));
    ButtonRemoveMe->setFixedWidth(24);
    ShapeSelected = new QFrame(this);
    ShapeSelected->setObjectName(QStringLiteral("ShapeSelected"));
    ShapeSelected->setFrameShape(QFrame::Box);
    ShapeSelected->setStyleSheet(QStringLiteral("QFrame#ShapeSelected { border: 1px solid blue; }"));
    ShapeSelected->setAttribute(Qt::WA_TransparentForMouseEvents);
    ShapeSelected->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 2, 3, 2);
    layout->addWidget(ImageValidity);
    layout->addWidget(EditAddress, 3);
    layout->addWidget(EditPort, 1);
    layout->addWidget(EditUserName, 2);
    layout->addWidget(EditPassword, 2);
    layout->addWidget(CheckBoxIgnore);
    layout->addWidget(ButtonRemoveMe);
    for (QWidget* field : {static_cast<QWidget*>(EditAddress), static_cast<QWidget*>(EditPort),
                           static_cast<QWidget*>(EditUserName), static_cast<QWidget*>(EditPassword),
                           static_cast<QWidget*>(CheckBoxIgnore)})
        field->installEventFilter(this);
    EditUserName->lineEdit()->installEventFilter(this);
    connect(EditAddress, &QLineEdit::textChanged, this, &TFormSelectMoreSubform::EditAddressChange);
    connect(EditPort, &QLineEdit::textChanged, this, &TFormSelectMoreSubform::EditPortChange);
    connect(ButtonRemoveMe, &QPushButton::clicked, this, &TFormSelectMoreSubform::ButtonRemoveMeClick);
    FillRow(address, port);
}

void TFormSelectMoreSubform::FillRow(const std::string& address, std::uint16_t port)
{
    const QSignalBlocker blockAddress(EditAddress);
    const QSignalBlocker blockPort(EditPort);
    EditAddress->setText(QString::fromStdString(address));
    EditPort->setText(QString::number(port));
    EditUserName->setEditText(QString());
    EditPassword->clear();
    CheckBoxIgnore->setChecked(false);
    Validate();
}

bool TFormSelectMoreSubform::HasAddress() const { return !EditAddress->text().isEmpty(); }

bool TFormSelectMoreSubform::PortIsValid() const
{
    const std::uint32_t port = PortValue(EditPort->text());
    return port >= 1 && port <= 65535;
}

bool TFormSelectMoreSubform::Matches(const std::string& address, std::uint16_t port) const
{
    return EditAddress->text().compare(QString::fromStdString(address), Qt::CaseInsensitive) == 0 &&
           PortValue(EditPort->text()) == port;
}

void TFormSelectMoreSubform::SetValidity(bool valid, const QString& text)
{
    ImageValidity->setPixmap(ValidityPicture(valid));
    ImageValidity->setToolTip(text);
    ImageValidity->setProperty("Valid", valid);
}

QString TFormSelectMoreSubform::ValidityText() const { return ImageValidity->toolTip(); }

bool TFormSelectMoreSubform::Validate()
{
    SetNormal(EditAddress);
    SetNormal(EditPort);
    if (!HasAddress()) {
        const QString text = Translated(AddressInvalid);
        SetInvalid(EditAddress, text);
        SetValidity(false, text);
        return false;
    }
    if (!PortIsValid()) {
        const QString text = Translated(PortInvalid);
        SetInvalid(EditPort, text);
        SetValidity(false, text);
        return false;
    }
    const std::string address = EditAddress->text().toStdString();
    if (Handler.FindDevice(address.c_str(), static_cast<std::uint16_t>(PortValue(EditPort->text()))) >= 0) {
        const QString text = Translated(ConfigurationExists);
        SetInvalid(EditAddress, text);
        SetInvalid(EditPort, text);
        SetValidity(false, text);
        return false;
    }
    SetValidity(true, Translated(ConfigurationOk));
    return true;
}

bool TFormSelectMoreSubform::GetEntry(ZanDrolixConfigStruct& entry)
{
    if (!Validate())
        return false;
    entryAddress_ = EditAddress->text().toStdString();
    entryUser_ = EditUserName->currentText().toStdString();
    entryPassword_ = EditPassword->text().toStdString();
    entry.address = entryAddress_.c_str();
    entry.port = static_cast<std::uint16_t>(PortValue(EditPort->text()));
    entry.userName = entryUser_.c_str();
    entry.password = entryPassword_.c_str();
    entry.ignoreSystemWarnings = CheckBoxIgnore->isChecked();
    return true;
}

void TFormSelectMoreSubform::ShowPassword(bool show)
{
    EditPassword->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
}

void TFormSelectMoreSubform::SetSelected(bool selected)
{
    selected_ = selected;
    ShapeSelected->setVisible(selected);
    ShapeSelected->raise();
}

void TFormSelectMoreSubform::OnActivateForm()
{
    if (ListForm)
        ListForm->SelectRow(this);
}

void TFormSelectMoreSubform::EditAddressChange() { Validate(); }

void TFormSelectMoreSubform::EditPortChange() { Validate(); }

void TFormSelectMoreSubform::ButtonRemoveMeClick()
{
    if (!ListForm || !ListForm->RemoveRow(this))
        return;
    hide();
    deleteLater();
    ListForm->ArrangeRows();
    ListForm->FitHeight();
}

bool TFormSelectMoreSubform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        OnActivateForm();
    return QWidget::eventFilter(watched, event);
}

void TFormSelectMoreSubform::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ShapeSelected->setGeometry(rect());
}

// ---------------------------------------------------------------------------------------------------
// The multi-row form.

TFormSelectMore::TFormSelectMore(QWidget* owner, ZDHandler& handler) : QDialog(owner), Handler(handler)
{
    setObjectName(QStringLiteral("FormSelectMore"));
    setWindowTitle(QString::fromUtf8(SelectCaption));
    setMinimumSize(SelectMoreMinimumWidth, SelectMoreMinimumHeight);
    setMaximumHeight(SelectMoreMaximumHeight);

    auto* top = new QHBoxLayout;
    ButtonDiscover = ui::NewButton(this, "ButtonDiscover", DiscoverDevices);
    ButtonAddManually = ui::NewButton(this, "ButtonAddManually", AddManually);
    top->addWidget(ButtonDiscover);
    top->addWidget(ButtonAddManually);
    top->addStretch();

    PanelHeader = new QFrame(this);
    PanelHeader->setObjectName(QStringLiteral("PanelHeader"));
    ButtonActions = ui::NewButton(PanelHeader, "ButtonActions", "Easy selection...");
    auto* header = new QGridLayout(PanelHeader);
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(ButtonActions, 0, 0, Qt::AlignLeft);
    auto* ignore = new QLabel(QString::fromUtf8(IgnoreWarningsLabel) + QStringLiteral(" \u2193"), PanelHeader);
    ignore->setObjectName(QStringLiteral("LabelIgnore"));
    header->addWidget(ignore, 0, 1, Qt::AlignRight | Qt::AlignBottom);
    // The headings are placed over the rows' fields (PlaceHeadings).
    headingStrip_ = new QWidget(PanelHeader);
    headingStrip_->setObjectName(QStringLiteral("PanelHeadings"));
    const char* const headingNames[] = {"LabelRemoteAddress", "LabelTcpPort", "LabelLoginUser", "LabelLoginPassword"};
    const char* const headingTexts[] = {RemoteAddressLabel, TcpPortLabel, LoginUserLabel, LoginPasswordLabel};
    for (std::size_t column = 0; column < headings_.size(); ++column) {
        headings_[column] = new QLabel(QString::fromUtf8(headingTexts[column]), headingStrip_);
        headings_[column]->setObjectName(QString::fromUtf8(headingNames[column]));
    }
    headingStrip_->setFixedHeight(headings_[0]->sizeHint().height());
    header->addWidget(headingStrip_, 1, 0, 1, 2);

    ScrollBoxDevices = new QScrollArea(this);
    ScrollBoxDevices->setObjectName(QStringLiteral("ScrollBoxDevices"));
    ScrollBoxDevices->setWidgetResizable(false);
    ScrollBoxDevices->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowsArea_ = new QWidget;
    rowsArea_->setObjectName(QStringLiteral("ScrollBoxRows"));
    ScrollBoxDevices->setWidget(rowsArea_);
    ScrollBoxDevices->viewport()->installEventFilter(this);

    ButtonOk = ui::NewButton(this, "ButtonOk", OkCaption);
    ButtonOk->setDefault(true);
    ButtonCancel = ui::NewButton(this, "ButtonCancel", "Cancel");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ButtonOk);
    bottom->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PanelHeader);
    layout->addWidget(ScrollBoxDevices, 1);
    layout->addLayout(bottom);

    PopupMenuCommonActions = new QMenu(this);
    PopupMenuCommonActions->setObjectName(QStringLiteral("PopupMenuCommonActions"));
    Showpasswords1 = PopupMenuCommonActions->addAction(QString::fromUtf8(ShowPasswords));
    Showpasswords1->setObjectName(QStringLiteral("Showpasswords1"));
    Showpasswords1->setCheckable(true);
    connect(Showpasswords1, &QAction::triggered, this, &TFormSelectMore::Showpasswords1Click);
    struct Item {
        const char* name;
        const char* caption;
        void (TFormSelectMore::*slot)();
    };
    for (const Item& item :
         {Item{"Copyselectedporttoothers1", CopyPort, &TFormSelectMore::Copyselectedporttoothers1Click},
          Item{"Copyselectedusernametoothers1", CopyUserName, &TFormSelectMore::Copyselectedusernametoothers1Click},
          Item{"Copyselectedpasswordtoothers1", CopyPassword, &TFormSelectMore::Copyselectedpasswordtoothers1Click},
          Item{"Copyselectedignorecheckboxtoothers1", CopyIgnore,
               &TFormSelectMore::Copyselectedignorecheckboxtoothers1Click}}) {
        QAction* action = PopupMenuCommonActions->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromUtf8(item.name));
        connect(action, &QAction::triggered, this, item.slot);
    }

    connect(ButtonDiscover, &QPushButton::clicked, this, &TFormSelectMore::ButtonDiscoverClick);
    connect(ButtonAddManually, &QPushButton::clicked, this, &TFormSelectMore::ButtonAddManuallyClick);
    connect(ButtonActions, &QPushButton::clicked, this, &TFormSelectMore::ButtonActionsClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormSelectMore::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(SelectMoreMinimumWidth + 200, SelectMoreMinimumHeight);
    TranslateForm(this);
    AddRow(std::string(), DefaultHttpPort, false);
}

TFormSelectMoreSubform* TFormSelectMore::Row(int index) const
{
    return index >= 0 && index < RowCount() ? Rows[static_cast<std::size_t>(index)] : nullptr;
}

int TFormSelectMore::AddRow(const std::string& address, std::uint16_t port, bool fromDiscovery)
{
    const int limit = Handler.CountFreeSlots();
    if (RowCount() >= limit) {
        ShowError(this, TranslatedFormat(MaximumToAdd, static_cast<unsigned>(std::max(limit, 0))));
        return 3;
    }
    if (!address.empty())
        for (TFormSelectMoreSubform* row : Rows)
            if (row->Matches(address, port)) {
                ShowError(this, TranslatedFormat(AlreadyInList, address.c_str()));
                return 2;
            }
    if (fromDiscovery) {
        // Rows without an address go to the end, in their order; the first of them takes the device.
        const auto firstEmpty = std::stable_partition(Rows.begin(), Rows.end(),
                                                      [](TFormSelectMoreSubform* row) { return row->HasAddress(); });
        if (firstEmpty != Rows.end()) {
            (*firstEmpty)->FillRow(address, port);
            ArrangeRows();
            return 1;
        }
    }
    auto* row = new TFormSelectMoreSubform(rowsArea_, port, address, Handler, this);
    FitFieldsToHeadings(row);
    row->ShowPassword(Showpasswords1->isChecked());
    row->show();
    Rows.push_back(row);
    FitHeight();
    ArrangeRows();
    return 0;
}

bool TFormSelectMore::RemoveRow(TFormSelectMoreSubform* row)
{
    if (RowCount() <= 1)
        return false;
    const auto found = std::find(Rows.begin(), Rows.end(), row);
    if (found == Rows.end())
        return false;
    Rows.erase(found);
    return true;
}

void TFormSelectMore::SelectRow(TFormSelectMoreSubform* row)
{
    for (TFormSelectMoreSubform* each : Rows)
        each->SetSelected(RowCount() > 1 && each == row);
}

TFormSelectMoreSubform* TFormSelectMore::SelectedRow()
{
    for (TFormSelectMoreSubform* row : Rows)
        if (row->Selected())
            return row;
    return nullptr;
}

bool TFormSelectMore::GetRow(int index, ZanDrolixConfigStruct& entry)
{
    TFormSelectMoreSubform* row = Row(index);
    return row && row->GetEntry(entry);
}

void TFormSelectMore::ArrangeRows()
{
    const int width = ScrollBoxDevices->viewport()->width();
    int top = 0;
    for (TFormSelectMoreSubform* row : Rows) {
        row->ButtonRemoveMe->setEnabled(RowCount() > 1);
        row->setGeometry(0, top, width, row->height());
        top += row->height();
    }
    rowsArea_->resize(width, top);
    if (RowCount() <= 1)
        for (TFormSelectMoreSubform* row : Rows)
            row->SetSelected(false);
    PlaceHeadings();
}

void TFormSelectMore::FitFieldsToHeadings(TFormSelectMoreSubform* row) const
{
    QWidget* const fields[] = {row->EditAddress, row->EditPort, row->EditUserName, row->EditPassword};
    for (std::size_t column = 0; column < headings_.size(); ++column)
        fields[column]->setMinimumWidth(
            std::max(fields[column]->minimumSizeHint().width(), headings_[column]->sizeHint().width()));
}

void TFormSelectMore::PlaceHeadings()
{
    const TFormSelectMoreSubform* first = Row(0);
    if (first == nullptr)
        return;
    const QWidget* const fields[] = {first->EditAddress, first->EditPort, first->EditUserName, first->EditPassword};
    for (std::size_t column = 0; column < headings_.size(); ++column) {
        const QPoint at = headingStrip_->mapFrom(this, fields[column]->mapTo(this, QPoint(0, 0)));
        headings_[column]->setGeometry(at.x(), 0, fields[column]->width(), headingStrip_->height());
    }
}

void TFormSelectMore::FitHeight()
{
    int rows = 0;
    for (TFormSelectMoreSubform* row : Rows)
        rows += row->height();
    const int wanted = rows + height() - ScrollBoxDevices->height();
    resize(width(), std::clamp(wanted, minimumHeight(), maximumHeight()));
}

void TFormSelectMore::ScrollBoxDevicesResize()
{
    ArrangeRows();
}

bool TFormSelectMore::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ScrollBoxDevices->viewport() && event->type() == QEvent::Resize)
        ScrollBoxDevicesResize();
    return QDialog::eventFilter(watched, event);
}

void TFormSelectMore::showEvent(QShowEvent* event)
{
    // Passwords are hidden whenever the form opens.
    Showpasswords1->setChecked(false);
    Showpasswords1Click();
    QDialog::showEvent(event);
    ArrangeRows();
}

void TFormSelectMore::ButtonAddManuallyClick() { AddRow(std::string(), DefaultHttpPort, false); }

void TFormSelectMore::ButtonDiscoverClick()
{
    const std::unique_ptr<DiscoveryClass> discovery = MakeDiscovery(this);
    std::string error;
    if (discovery->GetError(error)) {
        ShowError(this, error);
        return;
    }
    std::vector<discovery::ZanDrolixAddressInfo> records;
    if (discovery->PickMore(discovery::kPortKindHttp, records) <= 0)
        return;
    for (const discovery::ZanDrolixAddressInfo& record : records)
        if (AddRow(record.Address, record.Port, true) == 3)
            break;
}

void TFormSelectMore::ButtonActionsClick()
{
    PopupMenuCommonActions->popup(ButtonActions->mapToGlobal(QPoint(0, ButtonActions->height())));
}

void TFormSelectMore::Showpasswords1Click()
{
    for (TFormSelectMoreSubform* row : Rows)
        row->ShowPassword(Showpasswords1->isChecked());
}

template <typename Copy>
void TFormSelectMore::CopyToOthers(Copy copy)
{
    TFormSelectMoreSubform* source = SelectedRow();
    if (!source) {
        ShowError(this, TranslateUiText(SelectConfiguration));
        return;
    }
    for (TFormSelectMoreSubform* row : Rows)
        if (row != source)
            copy(*source, *row);
}

void TFormSelectMore::Copyselectedporttoothers1Click()
{
    TFormSelectMoreSubform* source = SelectedRow();
    if (source && !source->PortIsValid()) {
        ShowError(this, TranslateUiText(InvalidPortNumber));
        return;
    }
    CopyToOthers([](TFormSelectMoreSubform& from, TFormSelectMoreSubform& to) {
        to.EditPort->setText(from.EditPort->text());
    });
}

void TFormSelectMore::Copyselectedusernametoothers1Click()
{
    CopyToOthers([](TFormSelectMoreSubform& from, TFormSelectMoreSubform& to) {
        to.EditUserName->setEditText(from.EditUserName->currentText());
    });
}

void TFormSelectMore::Copyselectedpasswordtoothers1Click()
{
    CopyToOthers([](TFormSelectMoreSubform& from, TFormSelectMoreSubform& to) {
        to.EditPassword->setText(from.EditPassword->text());
    });
}

void TFormSelectMore::Copyselectedignorecheckboxtoothers1Click()
{
    CopyToOthers([](TFormSelectMoreSubform& from, TFormSelectMoreSubform& to) {
        to.CheckBoxIgnore->setChecked(from.CheckBoxIgnore->isChecked());
    });
}

void TFormSelectMore::ButtonOkClick()
{
    for (TFormSelectMoreSubform* row : Rows)
        if (!row->Validate()) {
            ShowError(this, TranslateUiText(InvalidFields));
            return;
        }
    accept();
}

// ---------------------------------------------------------------------------------------------------
// The single-device form.

TFormSelect::TFormSelect(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormSelect"));
    setWindowTitle(QString::fromUtf8(SelectCaption));
    EditAddress = NewEdit(this, "EditAddress", AddressMaxLength);
    DiscoverIPNrButton = ui::NewButton(this, "DiscoverIPNrButton", DiscoverIpNumber);
    EditPortNumber = NewEdit(this, "EditPortNumber", PortMaxLength);
    EditPortNumber->setText(QString::fromUtf8(DefaultPortText));
    Button1 = ui::NewButton(this, "Button1", DefaultCaption);
    EditUserName = new QComboBox(this);
    EditUserName->setObjectName(QStringLiteral("EditUserName"));
    EditUserName->setEditable(true);
    EditUserName->lineEdit()->setMaxLength(LoginMaxLength);
    EditPassword = NewEdit(this, "EditPassword", LoginMaxLength);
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
    EditUserName->clear();
    for (const char* choice : UserChoices)
        EditUserName->addItem(QString::fromUtf8(choice));
}

void TFormSelect::DiscoverIPNrButtonClick()
{
    const std::unique_ptr<DiscoveryClass> discovery = MakeDiscovery(this);
    std::string error;
    if (discovery->GetError(error)) {
        ShowError(this, error);
        return;
    }
    discovery::ZanDrolixAddressInfo record{};
    if (discovery->PickOne(discovery::kPortKindHttp, record) != 1)
        return;
    EditAddress->setText(QString::fromUtf8(record.Address));
    EditPortNumber->setText(QString::number(record.Port));
}

void TFormSelect::Button1Click() { EditPortNumber->setText(QString::fromUtf8(DefaultPortText)); }

// ---------------------------------------------------------------------------------------------------

void InstallEntryForms()
{
    TFormMain::SetEntryForms(
        [](QWidget* owner, std::vector<DeviceEntryInput>& devices) {
            auto* main = qobject_cast<TFormMain*>(owner);
            if (!main || !main->Handler())
                return false;
            TFormSelectMore form(owner, *main->Handler());
            if (ui::Prompt(form) != QDialog::Accepted)
                return false;
            for (int index = 0; index < form.RowCount(); ++index) {
                ZanDrolixConfigStruct entry;
                if (!form.GetRow(index, entry))
                    continue;
                devices.push_back({entry.address, std::to_string(entry.port), entry.userName, entry.password,
                                   entry.ignoreSystemWarnings});
            }
            return true;
        },
        [](QWidget* owner, DeviceEntryInput& device) {
            TFormSelect form(owner);
            form.EditAddress->setText(QString::fromStdString(device.address));
            form.EditPortNumber->setText(QString::fromStdString(device.port));
            form.EditUserName->setEditText(QString::fromStdString(device.user));
            form.EditPassword->setText(QString::fromStdString(device.password));
            form.CheckBoxIgnoreWarnings->setChecked(device.ignoreSystemWarnings);
            if (ui::Prompt(form) != QDialog::Accepted)
                return false;
            device.address = form.EditAddress->text().toStdString();
            device.port = form.EditPortNumber->text().toStdString();
            device.user = form.EditUserName->currentText().toStdString();
            device.password = form.EditPassword->text().toStdString();
            device.ignoreSystemWarnings = form.CheckBoxIgnoreWarnings->isChecked();
            return true;
        });
}

} // namespace monitor::forms
