#pragma once
// What both device settings dialogs share: the four read-only identity fields at the top of a form
// layout, the notice that the password travels unencrypted, and the OK/Cancel buttons (the OK button
// alone closes the other dialogs of the discovery window).
#include "discovery/core/DiscoveredDevice.h"

class QDialog;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace discovery {

struct DeviceIdentityFields {
    QLineEdit* StationType;
    QLineEdit* Vendor;
    QLineEdit* Serial;
    QLineEdit* Mac;
};

struct DeviceFormParts {
    QVBoxLayout* layout;
    QFormLayout* form;
    DeviceIdentityFields identity;
};

// The dialog's name, caption and layout with the form holding the identity rows.
DeviceFormParts BeginDeviceForm(QDialog* dialog, const char* objectName, const char* caption, const DiscoveredDevice& device);
// A labelled edit in the form, named objectName, holding text, at least as wide as the text.
QLineEdit* AddEditRow(QDialog* dialog, QFormLayout* form, const char* objectName, const char* label, const std::string& text);
DeviceIdentityFields AddIdentityRows(QDialog* dialog, QFormLayout* form, const DiscoveredDevice& device);
// The masked password edit and the notice below it.
QLineEdit* AddPasswordRow(QDialog* dialog, QFormLayout* form);
// OK (default, accepts) and Cancel (rejects) at the bottom of the layout.
void AddOkCancel(QDialog* dialog, QVBoxLayout* layout, QPushButton** ok, QPushButton** cancel);
// OK (accepts) alone at the bottom of the layout.
QPushButton* AddOkButton(QDialog* dialog, QVBoxLayout* layout);

} // namespace discovery
