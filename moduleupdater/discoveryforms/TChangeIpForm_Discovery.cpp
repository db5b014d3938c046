/*
 * Fills a form from one discovered device and leaves the edited values in its public line edits.
 * The device's texts are copied into the fields, so the dialog does not need the record once it is
 * built. Nothing is validated here: OK only closes the dialog as accepted, and the caller reads
 * the fields and checks them before sending.
 */
#include "moduleupdater/discoveryforms/TChangeIpForm_Discovery.h"

#include "moduleupdater/discoveryforms/DiscoveryFormTexts.h"
#include "platform/ui/NamedWidgets.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace moduleupdater {

using ui::Q;

TChangeIpForm_Discovery::TChangeIpForm_Discovery(const discovery::DiscoveredDevice& device, QWidget* parent)
    : QDialog(parent)
{
    using namespace discoverytexts;
    setObjectName(QStringLiteral("ChangeIpForm_Discovery"));
    setWindowTitle(Q(ChangeIpCaption));
    // Makes one field owned by the dialog. A read-only field still lets the user select and copy
    // its text.
    auto edit = [this](const std::string& text, const char* name, bool readOnly) {
        auto* line = new QLineEdit(QString::fromStdString(text), this);
        line->setObjectName(QString::fromLatin1(name));
        line->setReadOnly(readOnly);
        return line;
    };
    EditStationType = edit(device.StationType, "EditStationType", true);
    EditVendor = edit(device.Vendor, "EditVendor", true);
    EditSerial = edit(device.Serial, "EditSerial", true);
    EditMac = edit(device.Mac, "EditMac", true);
    EditIpAddress = edit(device.IpAddress, "EditIpAddress", false);
    EditNetmask = edit(device.Netmask, "EditNetmask", false);
    EditGateway = edit(device.Gateway, "EditGateway", false);
    EditPassword = edit({}, "EditPassword", false);
    // Hides the typed characters on screen only; text() still returns the password to the caller.
    EditPassword->setEchoMode(QLineEdit::Password);

    // Has no parent yet: addLayout below hands it to the dialog's layout.
    auto* form = new QFormLayout;
    form->addRow(Q(StationTypeLabel), EditStationType);
    form->addRow(Q(VendorLabel), EditVendor);
    form->addRow(Q(SerialLabel), EditSerial);
    form->addRow(Q(MacLabel), EditMac);
    form->addRow(Q(IpLabel), EditIpAddress);
    form->addRow(Q(NetmaskLabel), EditNetmask);
    form->addRow(Q(GatewayLabel), EditGateway);
    form->addRow(Q(PasswordLabel), EditPassword);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // The devices take the password only in clear text, by broadcast: the user should know.
    layout->addWidget(new QLabel(Q(PasswordWarning), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace moduleupdater
