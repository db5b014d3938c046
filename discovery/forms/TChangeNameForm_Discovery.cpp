/*
 * Builds the rename dialog from the shared form parts: identity rows first, then name and
 * password, then the buttons.
 */
#include "discovery/forms/TChangeNameForm_Discovery.h"

#include "discovery/forms/DeviceFormLayout.h"
#include "discovery/forms/DiscoveryTexts.h"
#include "discovery/forms/DiscoveryTranslation.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace discovery {

TChangeNameForm_Discovery::TChangeNameForm_Discovery(QWidget* owner, const DiscoveredDevice& device) : QDialog(owner)
{
    const DeviceFormParts parts = BeginDeviceForm(this, "ChangeNameForm_Discovery", texts::kChangeNameCaption, device);
    EditStationType = parts.identity.StationType;
    EditVendor = parts.identity.Vendor;
    EditSerial = parts.identity.Serial;
    EditMac = parts.identity.Mac;
    QFormLayout* form = parts.form;
    // Starts with the current name, so pressing OK without an edit leaves that same name in the
    // field.
    EditDeviceName = AddEditRow(this, form, "EditDeviceName", texts::kLabelDeviceName, device.DeviceName);
    EditPassword = AddPasswordRow(this, form);
    // Fills both button members through their addresses; they are unset until this call.
    AddOkCancel(this, parts.layout, &ButtonOk, &ButtonCancel);
    TranslateDiscoveryForm(this);
}

} // namespace discovery
