/*
 * Builds the IP settings dialog from the shared form parts and keeps two interactions going. The
 * DHCP box switches the three address fields on and off, and the search button runs a modal
 * free-address search whose result is copied into the fields. The range picked in that search is
 * remembered for the whole process, so the next dialog starts its search from it.
 */
#include "discovery/forms/TChangeIpForm_Discovery.h"

#include "discovery/forms/DeviceFormLayout.h"
#include "discovery/forms/DiscoveryTexts.h"
#include "discovery/forms/DiscoveryTranslation.h"
#include "discovery/forms/TFormSearchFreeIp.h"
#include "platform/ui/EditWidths.h"
#include "platform/ui/Prompt.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>

namespace discovery {

namespace {

// Outlives the single dialog; atomic, so reads and writes from different threads do not tear.
std::atomic<int> lastScanRange { 0 };

} // namespace

int TChangeIpForm_Discovery::LastScanRange() { return lastScanRange.load(); }

void TChangeIpForm_Discovery::SetLastScanRange(int index) { lastScanRange.store(index); }

TChangeIpForm_Discovery::TChangeIpForm_Discovery(QWidget* owner, LocalIpInfo& info, const DiscoveredDevice& device)
    : QDialog(owner), info_(info)
{
    const DeviceFormParts parts = BeginDeviceForm(this, "ChangeIpForm_Discovery", texts::kChangeIpCaption, device);
    EditStationType = parts.identity.StationType;
    EditVendor = parts.identity.Vendor;
    EditSerial = parts.identity.Serial;
    EditMac = parts.identity.Mac;
    QFormLayout* form = parts.form;

    // The search button sits beside the address it fills in.
    auto* addressRow = new QHBoxLayout;
    // Built by hand because AddEditRow places a lone edit in its row, while this row holds an edit
    // and a button.
    EditIp = new QLineEdit(QString::fromStdString(device.IpAddress), this);
    EditIp->setObjectName(QStringLiteral("EditIp"));
    ui::FitEditToTexts(*EditIp, {EditIp->text()});
    ButtonScanIp = new QPushButton(Tr(texts::kFindFreeIp), this);
    ButtonScanIp->setObjectName(QStringLiteral("ButtonScanIp"));
    // Push buttons in a dialog are auto-default unless told otherwise; with this off, the search
    // button cannot take Enter over from OK.
    ButtonScanIp->setAutoDefault(false);
    addressRow->addWidget(EditIp);
    addressRow->addWidget(ButtonScanIp);
    form->addRow(Tr(texts::kLabelIp), addressRow);
    EditNetmask = AddEditRow(this, form, "EditNetmask", texts::kLabelNetmask, device.Netmask);
    EditGateway = AddEditRow(this, form, "EditGateway", texts::kLabelGateway, device.Gateway);
    CheckBoxDHCP = new QCheckBox(this);
    CheckBoxDHCP->setObjectName(QStringLiteral("CheckBoxDHCP"));
    form->addRow(Tr(texts::kLabelDhcp), CheckBoxDHCP);
    EditPassword = AddPasswordRow(this, form);
    AddOkCancel(this, parts.layout, &ButtonOk, &ButtonCancel);

    connect(ButtonScanIp, &QPushButton::clicked, this, &TChangeIpForm_Discovery::ButtonScanIpClick);
    connect(CheckBoxDHCP, &QCheckBox::toggled, this, &TChangeIpForm_Discovery::CheckBoxDHCPClick);
    // Only a reported "on" ticks the box; off and unknown both leave it clear.
    CheckBoxDHCP->setChecked(device.DhcpState == kDhcpOn);
    // A new box is already unticked, so setChecked(false) emits no toggled signal. This direct
    // call sets the fields' state in that case too; after a tick it merely repeats the same
    // result.
    CheckBoxDHCPClick();
    TranslateDiscoveryForm(this);
}

void TChangeIpForm_Discovery::CheckBoxDHCPClick()
{
    // Reads the box rather than a signal argument, so the slot can also be called directly.
    // Disabled edits keep their text, which is usable again once DHCP is unticked.
    const bool fixed = !CheckBoxDHCP->isChecked();
    for (QLineEdit* edit : { EditIp, EditNetmask, EditGateway })
        edit->setEnabled(fixed);
}

void TChangeIpForm_Discovery::ButtonScanIpClick()
{
    TFormSearchFreeIp search(this, LastScanRange(), info_, prober_);
    const int result = ui::Prompt(search);
    // Stored before the result is checked, so a cancelled search also remembers its range.
    SetLastScanRange(search.ChosenRange());
    if (result != QDialog::Accepted)
        return;
    const std::string address = search.SelectedAddress();
    const std::string netmask = search.ChosenNetmask();
    if (!address.empty())
        EditIp->setText(QString::fromStdString(address));
    if (!netmask.empty())
        EditNetmask->setText(QString::fromStdString(netmask));
}

} // namespace discovery
