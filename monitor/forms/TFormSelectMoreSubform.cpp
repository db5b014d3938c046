#include "monitor/forms/TFormSelectMoreSubform.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/EntryTexts.h"
#include "monitor/forms/PortText.h"
#include "monitor/forms/TFormSelectMore.h"
#include "platform/ui/NamedWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace monitor::forms {

namespace {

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

} // namespace

TFormSelectMoreSubform::TFormSelectMoreSubform(QWidget* parent, std::uint16_t port, const std::string& address,
                                               ZDHandler& handler, TFormSelectMore* listForm)
    : QWidget(parent), ListForm(listForm), Handler(handler)
{
    setObjectName(QStringLiteral("FormSelectMoreSubform"));
    setFixedHeight(SubformHeight);
    ImageValidity = new QLabel(this);
    ImageValidity->setObjectName(QStringLiteral("ImageValidity"));
    ImageValidity->setFixedSize(16, 16);
    EditAddress = ui::NewLineEdit(this, "EditAddress", AddressMaxLength);
    EditPort = ui::NewLineEdit(this, "EditPort", PortMaxLength);
    EditUserName = NewUserCombo(this);
    EditUserName->setObjectName(QStringLiteral("EditUserName"));
    EditPassword = ui::NewLineEdit(this, "EditPassword", LoginMaxLength);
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
        const QString text = ui::Q(TranslateUiText(AddressInvalid));
        SetInvalid(EditAddress, text);
        SetValidity(false, text);
        return false;
    }
    if (!PortIsValid()) {
        const QString text = ui::Q(TranslateUiText(PortInvalid));
        SetInvalid(EditPort, text);
        SetValidity(false, text);
        return false;
    }
    const std::string address = EditAddress->text().toStdString();
    if (Handler.FindDevice(address.c_str(), static_cast<std::uint16_t>(PortValue(EditPort->text()))) >= 0) {
        const QString text = ui::Q(TranslateUiText(ConfigurationExists));
        SetInvalid(EditAddress, text);
        SetInvalid(EditPort, text);
        SetValidity(false, text);
        return false;
    }
    SetValidity(true, ui::Q(TranslateUiText(ConfigurationOk)));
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

} // namespace monitor::forms
