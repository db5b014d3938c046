#include "discovery/forms/TChangeNameForm_Discovery.h"

#include "discovery/forms/DeviceFormLayout.h"
#include "discovery/forms/DiscoveryTexts.h"
#include "discovery/forms/Prompt.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace discovery {

TChangeNameForm_Discovery::TChangeNameForm_Discovery(QWidget* owner, const DiscoveredDevice& device) : QDialog(owner)
{
    setObjectName(QStringLiteral("ChangeNameForm_Discovery"));
    setWindowTitle(Tr(texts::kChangeNameCaption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    const DeviceIdentityFields identity = AddIdentityRows(this, form, device);
    EditStationType = identity.StationType;
    EditVendor = identity.Vendor;
    EditSerial = identity.Serial;
    EditMac = identity.Mac;
    EditDeviceName = AddEditRow(this, form, "EditDeviceName", texts::kLabelDeviceName, device.DeviceName);
    EditPassword = AddPasswordRow(this, form);
    AddOkCancel(this, layout, &ButtonOk, &ButtonCancel);
    TranslateDiscoveryForm(this);
}

} // namespace discovery
