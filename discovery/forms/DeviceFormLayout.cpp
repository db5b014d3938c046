/*
 * Assembles the form that the device dialogs are built from, top to bottom in call order.
 * BeginDeviceForm comes first: it installs the outer vertical layout and returns the form, to
 * which the dialog adds its own rows before AddOkCancel puts the buttons underneath. The widgets
 * belong to the dialog, so the returned pointers are borrowed and end with it.
 */
#include "discovery/forms/DeviceFormLayout.h"

#include "discovery/forms/DiscoveryTexts.h"
#include "discovery/forms/DiscoveryTranslation.h"
#include "platform/ui/EditWidths.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace discovery {

// Only the label goes through the translator; text is device data and appears as received.
QLineEdit* AddEditRow(QDialog* dialog, QFormLayout* form, const char* objectName, const char* label, const std::string& text)
{
    auto* edit = new QLineEdit(QString::fromStdString(text), dialog);
    edit->setObjectName(QString::fromLatin1(objectName));
    // The width is fitted to the initial text once; a later setText does not fit it again.
    ui::FitEditToTexts(*edit, {edit->text()});
    form->addRow(Tr(label), edit);
    return edit;
}

DeviceIdentityFields AddIdentityRows(QDialog* dialog, QFormLayout* form, const DiscoveredDevice& device)
{
    // A braced list is evaluated left to right, so this order is both the row order on screen and
    // the member order of DeviceIdentityFields. Reordering either one alone would hand out the
    // wrong edits.
    DeviceIdentityFields fields {
        AddEditRow(dialog, form, "EditStationType", texts::kLabelStationType, device.StationType),
        AddEditRow(dialog, form, "EditVendor", texts::kLabelVendor, device.Vendor),
        AddEditRow(dialog, form, "EditSerial", texts::kLabelSerial, device.Serial),
        AddEditRow(dialog, form, "EditMac", texts::kLabelMac, device.Mac),
    };
    for (QLineEdit* edit : { fields.StationType, fields.Vendor, fields.Serial, fields.Mac })
        edit->setReadOnly(true);
    return fields;
}

DeviceFormParts BeginDeviceForm(QDialog* dialog, const char* objectName, const char* caption, const DiscoveredDevice& device)
{
    dialog->setObjectName(QString::fromLatin1(objectName));
    dialog->setWindowTitle(Tr(caption));
    auto* layout = new QVBoxLayout(dialog);
    // The form has no owner until addLayout passes it to the outer layout.
    auto* form = new QFormLayout;
    layout->addLayout(form);
    return { layout, form, AddIdentityRows(dialog, form, device) };
}

QLineEdit* AddPasswordRow(QDialog* dialog, QFormLayout* form)
{
    QLineEdit* password = AddEditRow(dialog, form, "EditPassword", texts::kLabelPassword, {});
    // Masking affects the display only; text() still returns what was typed.
    password->setEchoMode(QLineEdit::Password);
    auto* notice = new QLabel(Tr(texts::kPasswordNotice), dialog);
    notice->setObjectName(QStringLiteral("LabelPasswordNotice"));
    notice->setWordWrap(true);
    // A row given a single widget spans both columns, which leaves the wrapped notice the full
    // width.
    form->addRow(notice);
    return password;
}

namespace {

// The button box at the bottom of the layout with its OK button.
QDialogButtonBox* OkButtonBox(QDialog* dialog, QVBoxLayout* layout, QPushButton** ok)
{
    auto* buttons = new QDialogButtonBox(dialog);
    *ok = buttons->addButton(Tr(texts::kOk), QDialogButtonBox::AcceptRole);
    (*ok)->setObjectName(QStringLiteral("ButtonOk"));
    // The box emits accepted for a button with AcceptRole, so the connection is made on the box
    // and not on the button.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    return buttons;
}

} // namespace

// Both ok and cancel are written without a null check, so the caller must pass valid addresses.
void AddOkCancel(QDialog* dialog, QVBoxLayout* layout, QPushButton** ok, QPushButton** cancel)
{
    QDialogButtonBox* buttons = OkButtonBox(dialog, layout, ok);
    (*ok)->setDefault(true);
    *cancel = buttons->addButton(Tr(texts::kCancel), QDialogButtonBox::RejectRole);
    (*cancel)->setObjectName(QStringLiteral("ButtonCancel"));
    // The Cancel button joined the box through RejectRole, which is what raises this signal.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

QPushButton* AddOkButton(QDialog* dialog, QVBoxLayout* layout)
{
    QPushButton* ok = nullptr;
    OkButtonBox(dialog, layout, &ok);
    return ok;
}

} // namespace discovery
