// The device settings dialogs, the free-address search and the local adapter information, offscreen
// and without a network: the free-address search probes through a prober of the test's own.
#include "discovery/core/AddressProber.h"
#include "discovery/core/LocalIpInfo.h"
#include "discovery/forms/DiscoveryTranslation.h"
#include "discovery/forms/TChangeIpForm_Discovery.h"
#include "discovery/forms/TChangeNameForm_Discovery.h"
#include "discovery/forms/TFormLocalIpInfo.h"
#include "discovery/forms/TFormSearchFreeIp.h"
#include "tools/testsupport/QtApplication.h"
#include "platform/net/Ipv4Text.h"
#include "platform/ui/Prompt.h"
#include "tools/testsupport/FakeClock.h"
#include "tools/testsupport/ColumnCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

using namespace discovery;
using testsupport::waitUntilProcessingEvents;

namespace {

// Hosts answer for the addresses listed; every other address stays silent, so it is free.
class FakeProber : public AddressProber {
public:
    // The prober matches addresses by their dotted text, so the set must hold them exactly as
    // formatDottedQuad writes them.
    explicit FakeProber(std::set<std::string> occupied) : occupied_(std::move(occupied)) { }
    // The return value carries the answer: 0 means a host replied and its hardware address was
    // filled in, -1 means silence. The search lists an address as free on -1, and the output array
    // is left untouched in that case.
    int Request(std::uint32_t address, std::array<std::uint8_t, 6>* hardwareAddress) override
    {
        if (occupied_.count(net::formatDottedQuad(address)) == 0)
            return -1;
        hardwareAddress->fill(0x42);
        return 0;
    }

private:
    std::set<std::string> occupied_;
};

// The fourth character of the name becomes the last digit of the MAC address, so "eth1" gives
// 02:00:00:00:00:01; a name must have at least four characters. The parsed address and mask are
// dereferenced unchecked, so both literals must be valid dotted quads.
LocalAdapter Adapter(const char* name, const char* address, const char* mask, bool active = false)
{
    LocalAdapter adapter;
    adapter.AdapterName = name;
    adapter.Description = name;
    adapter.MacText = "02:00:00:00:00:0" + std::string(1, name[3]);
    adapter.Address = *net::parseDottedQuad(address);
    adapter.Mask = *net::parseDottedQuad(mask);
    adapter.Active = active;
    return adapter;
}

DiscoveredDevice Device()
{
    DiscoveredDevice device;
    device.StationType = "ZanDrolix Head Station Type 1";
    device.Vendor = "ZANdrolix";
    device.Serial = "2998";
    device.SoftwareRevision = "V1.300";
    device.Mac = "00:1A:2B:00:00:02";
    device.IpAddress = "10.1.2.30";
    device.Netmask = "255.255.255.0";
    device.Gateway = "10.1.2.254";
    device.DeviceName = "Press hall";
    device.DhcpState = kDhcpOff;
    return device;
}

// Reads the first column from top to bottom, so a comparison with the result checks the order of
// the rows as well as their content.
QStringList Rows(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0);
    return rows;
}

class DialogTest : public testing::Test {
protected:
    // The prompt function outlives the test that set it, and the tests' lambdas refer to their own
    // local variables. Resetting it here keeps a later test from calling into variables that are
    // gone.
    ~DialogTest() override { ui::SetPromptFunction({}); }

    // The order matters: the position is the range index used by the searches below. Index 0 is a
    // /24, index 1 a /28 small enough to probe completely.
    LocalIpInfo info { { Adapter("eth0", "192.168.1.20", "255.255.255.0", true), Adapter("eth1", "10.1.2.3", "255.255.255.240") } };
};

} // namespace

TEST_F(DialogTest, IpDialogShowsTheDeviceAndDhcpDisablesTheAddresses)
{
    DiscoveredDevice device = Device();
    device.DhcpState = kDhcpOn;
    TChangeIpForm_Discovery dialog(nullptr, info, device);
    EXPECT_EQ(dialog.windowTitle(), "Change IP-Address");
    EXPECT_EQ(dialog.EditStationType->text(), "ZanDrolix Head Station Type 1");
    EXPECT_TRUE(dialog.EditMac->isReadOnly());
    EXPECT_TRUE(dialog.EditSerial->isReadOnly());
    EXPECT_EQ(dialog.EditPassword->echoMode(), QLineEdit::Password);
    ASSERT_NE(dialog.findChild<QLabel*>("LabelPasswordNotice"), nullptr);
    EXPECT_EQ(dialog.findChild<QLabel*>("LabelPasswordNotice")->text(),
        "The password is sent unencrypted to every host of the local network.");
    // DHCP on at opening: the fields are disabled and keep the device's values.
    EXPECT_TRUE(dialog.CheckBoxDHCP->isChecked());
    for (QLineEdit* edit : { dialog.EditIp, dialog.EditNetmask, dialog.EditGateway })
        EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(dialog.EditIp->text(), "10.1.2.30");
    EXPECT_EQ(dialog.EditGateway->text(), "10.1.2.254");
    // A click rather than setChecked, so that the dialog reacts as it does to a user, whichever of
    // the check box's signals it is connected to.
    dialog.CheckBoxDHCP->click();
    for (QLineEdit* edit : { dialog.EditIp, dialog.EditNetmask, dialog.EditGateway })
        EXPECT_TRUE(edit->isEnabled());

    TChangeNameForm_Discovery name(nullptr, Device());
    EXPECT_EQ(name.windowTitle(), "Change device name");
    EXPECT_EQ(name.EditDeviceName->text(), "Press hall");
    EXPECT_EQ(name.EditVendor->text(), "ZANdrolix");
    EXPECT_TRUE(name.EditVendor->isReadOnly());
    EXPECT_EQ(name.EditPassword->echoMode(), QLineEdit::Password);
    EXPECT_NE(name.findChild<QLabel*>("LabelPasswordNotice"), nullptr);
}

// Both dialogs open at their own size with every field the device fills showing its whole text.
TEST_F(DialogTest, DeviceDialogsOpenWithEveryFieldWhole)
{
    DiscoveredDevice device = Device();
    // A name of 32 characters, longer than the usual test name, makes a field that is too narrow
    // show up.
    device.DeviceName = "Press hall 7, east line, cell 12";
    TChangeIpForm_Discovery ip(nullptr, info, device);
    TChangeNameForm_Discovery name(nullptr, device);
    // The list type is spelled out because the two pointers have different classes and no common
    // type would be deduced.
    for (QDialog* dialog : std::initializer_list<QDialog*> { &ip, &name }) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        dialog->show();
        // The layout gets its final sizes only once the dialog is shown and its events have run;
        // measuring earlier would judge provisional widths.
        QApplication::processEvents();
        // The cut texts are joined into one string so that a failure prints which ones they are.
        EXPECT_EQ(testsupport::CutEditTexts(*dialog).join('\n').toStdString(), "");
        dialog->hide();
    }
}

TEST_F(DialogTest, FreeAddressSearchListsTheSilentAddressesInAddressOrder)
{
    testsupport::FakeClock clock;
    FakeProber prober({ "10.1.2.1", "10.1.2.3", "10.1.2.11" });
    TFormSearchFreeIp search(nullptr, 1, info, &prober, clock);
    EXPECT_EQ(search.ComboBoxRanges->count(), 2);
    EXPECT_EQ(search.ComboBoxRanges->itemText(1), "10.1.2.0 - 10.1.2.15");
    EXPECT_FALSE(search.ButtonOk->isEnabled());

    // The same button starts and stops the scan. The call returns while the scan is still running,
    // so the results are read only after events have been processed until Scanning() turns false.
    search.ButtonStartStopScanClick();
    EXPECT_EQ(search.ButtonStartStopScan->text(), "Stop scan");
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return !search.Scanning(); }));
    EXPECT_EQ(search.ButtonStartStopScan->text(), "Scan network");
    EXPECT_EQ(search.LabelProgress->text(), "Done, 12 free IP addresses found.");
    EXPECT_EQ(search.ProgressBar->value(), 0);
    // Sorted by address value, not as text (10.1.2.10 after 10.1.2.9).
    EXPECT_EQ(Rows(search.TreeViewAddresses),
        (QStringList { "10.1.2.2", "10.1.2.4", "10.1.2.5", "10.1.2.6", "10.1.2.7", "10.1.2.8", "10.1.2.9", "10.1.2.10",
            "10.1.2.12", "10.1.2.13", "10.1.2.14", "10.1.2.15" }));

    search.TreeViewAddresses->topLevelItem(7)->setSelected(true);
    EXPECT_TRUE(search.ButtonOk->isEnabled());
    EXPECT_EQ(search.SelectedAddress(), "10.1.2.10");
    EXPECT_EQ(search.ChosenNetmask(), "255.255.255.240");
    EXPECT_EQ(search.ChosenRange(), 1);
}

TEST_F(DialogTest, FreeAddressSearchWithoutAValidRangeSaysSo)
{
    // No adapters means no ranges, so the start index 0 points at nothing.
    LocalIpInfo none { {} };
    TFormSearchFreeIp search(nullptr, 0, none);
    QStringList messages;
    ui::SetPromptFunction([&](QDialog& dialog) {
        messages << dialog.windowTitle() + ": " + qobject_cast<QMessageBox*>(&dialog)->text();
        return 0;
    });
    search.ButtonStartStopScanClick();
    EXPECT_EQ(messages, QStringList { "Error: Invalid scan range." });
    EXPECT_FALSE(search.Scanning());
    EXPECT_EQ(search.ChosenNetmask(), "");
}

TEST_F(DialogTest, IpDialogTakesTheFreeAddressAndRemembersTheRange)
{
    FakeProber prober({ "10.1.2.1" });
    // The last range is static and shared by all dialogs of the process; setting it first makes
    // the test independent of the order in which tests run.
    TChangeIpForm_Discovery::SetLastScanRange(0);
    QList<int> shownRanges;
    bool cancel = true;
    ui::SetPromptFunction([&](QDialog& dialog) {
        auto* search = qobject_cast<TFormSearchFreeIp*>(&dialog);
        if (!search) {
            ADD_FAILURE() << "unexpected dialog";
            return 0;
        }
        // The index is noted before it is changed, so the second entry can be 1 only if the dialog
        // kept the range of the cancelled first search.
        shownRanges << search->ComboBoxRanges->currentIndex();
        search->ComboBoxRanges->setCurrentIndex(1);
        if (cancel)
            return static_cast<int>(QDialog::Rejected);
        search->ButtonStartStopScanClick();
        if (!waitUntilProcessingEvents([&] { return !search->Scanning(); }))
            return static_cast<int>(QDialog::Rejected);
        search->TreeViewAddresses->topLevelItem(0)->setSelected(true);
        return static_cast<int>(QDialog::Accepted);
    });
    TChangeIpForm_Discovery dialog(nullptr, info, Device());
    dialog.SetProber(&prober);
    dialog.ButtonScanIpClick(); // cancelled: nothing changes, but the range is kept
    EXPECT_EQ(dialog.EditIp->text(), "10.1.2.30");
    EXPECT_EQ(TChangeIpForm_Discovery::LastScanRange(), 1);
    cancel = false;
    dialog.ButtonScanIpClick();
    EXPECT_EQ(shownRanges, (QList<int> { 0, 1 }));
    EXPECT_EQ(dialog.EditIp->text(), "10.1.2.2");
    // The netmask comes along with the address: the adapter's /28 replaces the device's
    // 255.255.255.0.
    EXPECT_EQ(dialog.EditNetmask->text(), "255.255.255.240");
}

TEST_F(DialogTest, LocalIpInformationListsEveryAdapter)
{
    TFormLocalIpInfo dialog(nullptr, info);
    EXPECT_EQ(dialog.windowTitle(), "Local IP address information");
    EXPECT_TRUE(dialog.Memo1->isReadOnly());
    // Name and GUID read the same because Adapter() puts one text into both fields. Only the
    // active adapter gets the line "Interface active".
    EXPECT_EQ(dialog.Memo1->toPlainText(),
        "0, eth0\nAdapter GUID: eth0\nMAC address: 02:00:00:00:00:00\nIP address: 192.168.1.20\nNetmask: 255.255.255.0\n"
        "Interface active\n\n"
        "1, eth1\nAdapter GUID: eth1\nMAC address: 02:00:00:00:00:01\nIP address: 10.1.2.3\nNetmask: 255.255.255.240\n");
}
