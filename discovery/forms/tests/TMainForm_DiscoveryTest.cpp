// The discovery window offscreen. On loopback, replies are handed to it as datagrams; inside a private
// network namespace it searches three simulated devices by broadcast and changes one's IP settings
// through its own dialog.
#include "discovery/core/tests/SimulatedNetwork.h"
#include "discovery/forms/DeviceTableModel.h"
#include "tools/testsupport/QtApplication.h"
#include "discovery/forms/DiscoveryTranslation.h"
#include "discovery/forms/TChangeIpForm_Discovery.h"
#include "discovery/forms/TChangeNameForm_Discovery.h"
#include "discovery/forms/TMainForm_Discovery.h"
#include "platform/net/Ipv4Text.h"
#include "platform/net/UdpSocket.h"
#include "platform/ui/Prompt.h"
#include "tools/headstation-sim/DiscoveryResponder.h"
#include "tools/testsupport/ColumnCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace discovery;
using testsupport::waitUntilProcessingEvents;

// Lets a failed comparison print the text instead of raw characters. Googletest finds it by
// argument-dependent lookup, so it has to stand in the global namespace, where QString lives;
// inside the unnamed namespace below it would not be found.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001u;

// Builds a complete search reply, with fields separated by semicolons, so no argument may contain
// one. Serial "30" also gives the name "Station 30". The tail stands for DHCP on (shown as "Yes"),
// the HTTP port 8080 and the ports 38888 and 38891 that the other two port kinds select.
std::string Reply(const std::string& serial, const std::string& mac, const std::string& ip,
    const std::string& version = "V1.300", const std::string& netmask = "255.255.255.0")
{
    return "DISCOVER-REPLY;ZanDrolix Head Station Type 1;ZANdrolix;" + serial + ";" + version + ";HW 2;" + mac + ";" + ip
        + ";" + netmask + ";10.0.0.254;;1d 02:03:04;Station " + serial + ";1;8080;38888;38891";
}

// Goes through the model attached to the view, so the tests compare the text the list displays and
// not the stored device.
QString Cell(const TMainForm_Discovery& window, int row, int column)
{
    return window.ListViewDevices->model()->index(row, column).data().toString();
}

// Messages shown by the window, as "title: text"; questions are answered with answerYes.
class Prompts {
public:
    // Both hooks capture this object and replace whatever was set before, so only one Prompts may
    // be in use at a time and it must outlive the windows that can open a dialog.
    Prompts()
    {
        ui::SetPromptFunction([this](QDialog& dialog) {
            // Message boxes are recorded and answered here and do not reach onDialog. A plain
            // notice gets the same Yes or No as a question.
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                messages << box->windowTitle() + ": " + box->text();
                return static_cast<int>(answerYes ? QMessageBox::Yes : QMessageBox::No);
            }
            if (onDialog)
                return onDialog(dialog);
            // A dialog no test has prepared for fails the test, and is rejected so that the code
            // under test can carry on instead of waiting for a user.
            ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
            return static_cast<int>(QDialog::Rejected);
        });
        // Addresses are recorded and reported as opened, so no browser starts.
        ui::SetUrlOpener([this](const QUrl& url) {
            urls << url.toString();
            return true;
        });
    }
    ~Prompts()
    {
        // The hooks hold a pointer to this object and would dangle if they stayed.
        ui::SetPromptFunction({});
        ui::SetUrlOpener({});
    }

    // The oldest message not yet taken; empty when there is none.
    QString Take() { return messages.isEmpty() ? QString() : messages.takeFirst(); }

    QStringList messages;
    QStringList urls;
    bool answerYes = true;
    std::function<int(QDialog&)> onDialog;
};

// A window on loopback: one adapter 127.0.0.1/8, requests aimed at a free loopback port.
class LoopbackWindow : public testing::Test {
protected:
    // Static because the window's member initializer calls it. The mask 0xFF000000 makes the local
    // range 127.x.x.x, which decides below whether a device counts as reachable.
    static TMainForm_Discovery::Network Network()
    {
        LocalAdapter adapter;
        adapter.Address = kLoopback;
        adapter.Mask = 0xFF000000u;
        adapter.AdapterName = adapter.Description = "lo";
        TMainForm_Discovery::Network network;
        network.adapters = std::vector<LocalAdapter> { adapter };
        // Requests go to a port that was free a moment ago, away from the real discovery port, so
        // no device and no other window is addressed.
        network.client.port = discoverytest::FreeLoopbackPort();
        network.client.target = kLoopback;
        return network;
    }

    // Must stay declared before the window: members are built in this order and destroyed in
    // reverse, so the hooks are in place during the whole life of the window.
    Prompts prompts;
    TMainForm_Discovery window { DiscoveryBuild::Tool, nullptr, Network() };
};

} // namespace

TEST_F(LoopbackWindow, RowsAreSortedBySerialAndARepeatedReplyUpdatesItsRow)
{
    EXPECT_EQ(window.windowTitle(), "ZanDrolix Discovery Tool - V1.4.5");
    EXPECT_EQ(window.SocketCount(), 1u);
    // The flag goes with a working socket: it is true here and stays false in the test whose
    // adapter address cannot be bound.
    EXPECT_TRUE(window.LocalInfo().Adapter(0)->Active);
    EXPECT_FALSE(window.PanelModalResult->isVisibleTo(&window));
    EXPECT_EQ(window.StatusPanel1->text(), "Refresh the view to display accessible stations");

    // The result tells what happened to the list: 1 for a new device, 0 for an update of a known
    // one, and a negative code for a datagram that was not taken.
    EXPECT_EQ(window.HandleReply(Reply("30", "00:00:00:00:00:03", "10.0.0.3")), 1);
    EXPECT_EQ(window.StatusPanel1->text(), "1 device found.");
    EXPECT_EQ(window.HandleReply(Reply("100", "00:00:00:00:00:01", "10.0.0.1")), 1);
    // The serials 30, 100 and 4 arrive unsorted and are chosen so that number order (4, 30, 100)
    // differs from text order (100, 30, 4).
    EXPECT_EQ(window.HandleReply(Reply("4", "00:00:00:00:00:02", "10.0.0.2")), 1);
    // The same device again (through a second adapter, say): its row is updated, not doubled.
    EXPECT_EQ(window.HandleReply(Reply("30", "00:00:00:00:00:03", "10.0.0.33")), 0);
    // Two kinds of refusal: a known keyword with too few fields gives -1, while the keyword in
    // lower case is not recognized and gives -3. Neither changes the count.
    EXPECT_EQ(window.HandleReply("DISCOVER-REPLY;too;few;fields"), -1);
    EXPECT_EQ(window.HandleReply("discover-reply;a;b;c;d;e;f"), -3);
    EXPECT_EQ(window.StatusPanel1->text(), "3 devices found.");

    ASSERT_EQ(window.ListViewDevices->model()->rowCount(), 3);
    EXPECT_EQ(Cell(window, 0, 2), "4");
    EXPECT_EQ(Cell(window, 1, 2), "30");
    EXPECT_EQ(Cell(window, 2, 2), "100");
    // The address is that of the second reply, joined with the port of the current port kind.
    EXPECT_EQ(Cell(window, 1, 6), "10.0.0.33:8080");
    EXPECT_EQ(Cell(window, 1, 8), "Yes");
    EXPECT_EQ(Cell(window, 1, 9), "1d 02:03:04");
    EXPECT_EQ(window.ListViewDevices->model()->headerData(6, Qt::Horizontal).toString(), "IP address");
    // Changing the port kind alters the rows already in the list, without a new search: 8080
    // becomes 38891 and then 38888.
    window.SetPortKind(kPortKindXwkip);
    EXPECT_EQ(Cell(window, 1, 6), "10.0.0.33:38891");
    window.SetPortKind(kPortKind38888);
    EXPECT_EQ(Cell(window, 1, 6), "10.0.0.33:38888");

    window.Clear1Click();
    EXPECT_EQ(window.ListViewDevices->model()->rowCount(), 0);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(LoopbackWindow, CommandsAreRefusedWithTheirMessages)
{
    // Row 0 lies below the V1.266 limit and row 1 above it, so choosing a row chooses the side of
    // the version check.
    window.HandleReply(Reply("1", "00:00:00:00:00:01", "10.0.0.1", "V1.250"));
    window.HandleReply(Reply("2", "00:00:00:00:00:02", "127.0.0.2", "V1.300"));

    window.FlashLEDonDeviceClick();
    EXPECT_EQ(prompts.Take(), "Error: Please select a station.");

    // Version 1.250 may flash its LEDs but neither change its name nor switch to DHCP.
    window.SelectRows({ 0 });
    // Sending over UDP needs no receiver, so the command succeeds and shows nothing although
    // nobody listens on the target port.
    window.FlashLEDonDeviceClick();
    EXPECT_TRUE(prompts.messages.isEmpty());
    // The version is checked before the dialog opens. No onDialog is set yet, so a dialog
    // appearing here would fail the test.
    window.Changedevicename1Click();
    EXPECT_EQ(prompts.Take(),
        "Error: This function is only supported by devices with software version V1.266 or higher!");
    // For IP settings the version counts only when DHCP is chosen, which is known after the dialog
    // closes. The counter shows that the dialog did open before the refusal.
    int dialogs = 0;
    prompts.onDialog = [&](QDialog& dialog) {
        ++dialogs;
        auto* ip = qobject_cast<TChangeIpForm_Discovery*>(&dialog);
        if (!ip)
            return static_cast<int>(QDialog::Rejected);
        ip->CheckBoxDHCP->setChecked(true);
        ip->EditPassword->setText("pw");
        return static_cast<int>(QDialog::Accepted);
    };
    window.ChangeIPAddress1Click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(prompts.Take(),
        "Error: This function is only supported by devices with software version V1.266 or higher!");

    // Fixed settings that do not convert are refused; so is a password that would add fields.
    window.SelectRows({ 1 });
    prompts.onDialog = [&](QDialog& dialog) {
        auto* ip = qobject_cast<TChangeIpForm_Discovery*>(&dialog);
        ip->CheckBoxDHCP->setChecked(false);
        // Shaped like an address, but 300 does not fit into an octet.
        ip->EditIp->setText("10.0.0.300");
        ip->EditPassword->setText("pw");
        return static_cast<int>(QDialog::Accepted);
    };
    window.ChangeIPAddress1Click();
    EXPECT_EQ(prompts.Take(), "Error: Please enter valid IP addresses. Settings not changed!");
    prompts.onDialog = [&](QDialog& dialog) {
        auto* name = qobject_cast<TChangeNameForm_Discovery*>(&dialog);
        name->EditPassword->setText("pw;1");
        return static_cast<int>(QDialog::Accepted);
    };
    window.Changedevicename1Click();
    EXPECT_EQ(prompts.Take(), "Error: The password must not contain ';', '\"' or control characters.");
    // Cancelled: nothing is shown.
    prompts.onDialog = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
    // Both commands would be open to this device, so the silence comes from the cancelled dialogs
    // and not from an earlier refusal.
    window.Changedevicename1Click();
    window.ChangeIPAddress1Click();
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(LoopbackWindow, WebPageOpensOnlyForADottedAddress)
{
    window.HandleReply(Reply("1", "00:00:00:00:00:01", "10.0.0.1"));
    window.HandleReply(Reply("2", "00:00:00:00:00:02", "127.0.0.2", "V1.300", "255.0.0.0"));
    // The address starts with a valid quad in the local range but has text after it. It must be
    // refused as a whole and not cut down to its valid beginning.
    window.HandleReply("DISCOVER-REPLY;T;V;3;V1.300;HW;00:00:00:00:00:03;127.0.0.3 --x;255.0.0.0;;;;;0;81");

    window.Browsetodeviceiwthwebbrowser1Click();
    EXPECT_EQ(prompts.Take(), "Error: Please select a station.");

    // In the adapter's range: opened at once, always with the HTTP port.
    window.SetPortKind(kPortKindXwkip);
    window.SelectRows({ 1 });
    window.Browsetodeviceiwthwebbrowser1Click();
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(prompts.urls, QStringList { "http://127.0.0.2:8080/" });

    // Outside every local range: asked first.
    window.SelectRows({ 0 });
    // Answering No leaves the list of opened pages at one entry; the same command answered with
    // Yes then adds the second.
    prompts.answerYes = false;
    window.Browsetodeviceiwthwebbrowser1Click();
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.Take().startsWith("Warning: The IP address of this device is not in the same range"));
    EXPECT_EQ(prompts.urls.size(), 1);
    prompts.answerYes = true;
    window.Browsetodeviceiwthwebbrowser1Click();
    // The repeated question has been recorded too and must go, because the last check compares the
    // complete list of messages.
    prompts.messages.clear();
    EXPECT_EQ(prompts.urls.last(), "http://10.0.0.1:8080/");

    // A reported address that is no dotted IPv4 address never becomes a page.
    window.SelectRows({ 2 });
    window.Browsetodeviceiwthwebbrowser1Click();
    EXPECT_EQ(prompts.messages, QStringList { "Error: The device did not report a valid IP address." });
    EXPECT_EQ(prompts.urls.size(), 2);
}

// The device's page and the about box's links: a page the desktop cannot open is told in a box with
// the opener's message.
TEST_F(LoopbackWindow, APageTheDesktopCannotOpenIsShownWithTheOpenersMessage)
{
    // Takes the place of the opener installed by Prompts, which reports success. This one records
    // the address as well, but fails and supplies the reason that the box has to quote.
    ui::SetReportingUrlOpener([this](const QUrl& url, QString& message) {
        prompts.urls << url.toString();
        message = QStringLiteral("xdg-open: no method available");
        return false;
    });
    window.HandleReply(Reply("2", "00:00:00:00:00:02", "127.0.0.2", "V1.300", "255.0.0.0"));
    window.SelectRows({ 0 });
    prompts.onDialog = [](QDialog& dialog) {
        for (const char* name : { "LinkMaker", "LinkFamily" })
            if (auto* link = dialog.findChild<QLabel*>(name))
                emit link->linkActivated(QStringLiteral("https://%1.example/").arg(QString::fromLatin1(name).toLower()));
        return static_cast<int>(QDialog::Accepted);
    };
    // One row for each way to a page. Browse opens a single page and the about box two, so the
    // second row also checks that each failure gets a box of its own.
    const struct {
        const char* caller;
        std::function<void()> open;
        QStringList pages;
    } cases[] = {
        { "Browse", [this] { window.Browsetodeviceiwthwebbrowser1Click(); }, { "http://127.0.0.2:8080/" } },
        { "About", [this] { window.About1Click(); }, { "https://linkmaker.example/", "https://linkfamily.example/" } },
    };
    for (const auto& row : cases) {
        // Without this the second case would still see the pages and boxes of the first.
        prompts.urls.clear();
        prompts.messages.clear();
        row.open();
        EXPECT_EQ(prompts.urls, row.pages) << row.caller;
        QStringList boxes;
        // The expected boxes are derived from the pages, in the same order: one error for each
        // page, naming it.
        for (const QString& page : row.pages)
            boxes << "Error: The web page " + page + " could not be opened: xdg-open: no method available";
        EXPECT_EQ(prompts.messages, boxes) << row.caller;
    }
}

TEST_F(LoopbackWindow, SelectionModeHandsOutThePickedRowsInListOrder)
{
    window.ShowSelectionPanel(true);
    window.SetMultiSelect(true);
    window.SetPortKind(kPortKindXwkip);
    EXPECT_TRUE(window.PanelModalResult->isVisibleTo(&window));
    window.HandleReply(Reply("3", "00:00:00:00:00:03", "10.0.0.3"));
    window.HandleReply(Reply("1", "00:00:00:00:00:01", "10.0.0.1"));
    window.HandleReply(Reply("2", "00:00:00:00:00:02", "10.0.0.2"));

    // Nothing is picked yet, so OK reports an error and hands out nothing.
    window.ButtonOkClick();
    EXPECT_EQ(prompts.messages, QStringList { "Error: Please select a station." });
    EXPECT_TRUE(window.SelectedDevices().empty());

    window.SelectRows({ 2, 0, 1 });
    window.ButtonOkClick();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    ASSERT_EQ(window.SelectedDevices().size(), 3u);
    // The address is C text, so it is compared by content and not by pointer.
    EXPECT_STREQ(window.SelectedDevices()[0].Address, "10.0.0.1");
    EXPECT_STREQ(window.SelectedDevices()[2].Address, "10.0.0.3");
    // The port handed out follows the port kind set at the start, not the HTTP port 8080.
    EXPECT_EQ(window.SelectedDevices()[1].Port, 38891);

    // Cancelling after an accepted choice also discards the devices picked earlier, so a caller
    // cannot read a stale choice.
    window.ButtonCancelClick();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_TRUE(window.SelectedDevices().empty());
}

// Inside a private network: the tool's window finds three simulated devices by broadcast, and one IP
// change through its dialog updates the row with one notification, though the answer arrives by
// broadcast and may come in more than once.
TEST(DiscoveryWindowInPrivateNetwork, ListsThreeDevicesAndShowsOneNotificationForAnIpChange)
{
    // Has to come first: a socket belongs to the network namespace in which it was created, so
    // neither the simulated devices nor the window may exist before it.
    ZX_RUN_IN_PRIVATE_NETWORK();
    discoverytest::SimulatedNetwork network;
    std::string error;
    ASSERT_TRUE(network.Start(3, &error)) << error;

    Prompts prompts;
    // No Network argument, so the window reads the adapters of the namespace and really
    // broadcasts.
    TMainForm_Discovery window(DiscoveryBuild::Tool);
    // The window must be visible for the notification to appear; while it is hidden, a change
    // reply only updates the row.
    window.show();
    ASSERT_EQ(window.SocketCount(), 1u);
    // A broadcast or its answer can get lost, so the search is repeated, at most 15 times with up
    // to a second of waiting each. A repeat starts from an empty list, since refreshing clears it.
    for (int attempt = 0; attempt < 15 && window.Devices().Rows().size() < 3; ++attempt) {
        window.Refresh1Click();
        waitUntilProcessingEvents([&] { return window.Devices().Rows().size() == 3; }, std::chrono::seconds(1));
    }
    ASSERT_EQ(window.ListViewDevices->model()->rowCount(), 3);
    EXPECT_EQ(window.StatusPanel1->text(), "3 devices found.");
    EXPECT_EQ(Cell(window, 0, 2), "2997");
    EXPECT_EQ(Cell(window, 1, 6), "10.77.0.12:80");
    EXPECT_TRUE(prompts.messages.isEmpty());

    window.SelectRows({ 1 });
    prompts.onDialog = [&](QDialog& dialog) {
        auto* ip = qobject_cast<TChangeIpForm_Discovery*>(&dialog);
        if (!ip)
            return static_cast<int>(QDialog::Rejected);
        // Only the address and the password are entered; the other fields keep what the dialog
        // took from the device.
        ip->EditIp->setText("10.77.0.22");
        ip->EditPassword->setText("secret2");
        return static_cast<int>(QDialog::Accepted);
    };
    window.ChangeIPAddress1Click();
    // The answer comes over the network after the command has returned, so the new row text and
    // the box are each waited for while events run.
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return Cell(window, 1, 6) == "10.77.0.22:80"; }));
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return !prompts.messages.isEmpty(); }));
    // The same answer may still arrive: give it time, it must not show a second box.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // The condition turns true only when the time is up, so this is a plain pause that keeps
    // handling incoming datagrams.
    waitUntilProcessingEvents([&] { return std::chrono::steady_clock::now() > settle; });
    EXPECT_EQ(prompts.messages, QStringList { "Response: Notification: IP settings changed.\nZanDrolix Head Station "
                                              "Type 1, Serial: 2998.\nFrom 10.77.0.12 to 10.77.0.22." });
    // The old address stays with the device, and the notification names both.
    EXPECT_EQ(window.Devices().Rows()[1].PreviousIpAddress, "10.77.0.12");
    // Updating the row must not lose the selection, or the next command would find no station.
    EXPECT_TRUE(window.ListViewDevices->selectionModel()->isRowSelected(1, {}));
}

TEST_F(LoopbackWindow, SearchRunsTheProgressBarAndHelpOpensItsDialogs)
{
    // A row to start with, so that the empty list afterwards shows that a search clears the old
    // results.
    window.HandleReply(Reply("1", "00:00:00:00:00:01", "10.0.0.1"));
    window.Refresh1Click();
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(window.ListViewDevices->model()->rowCount(), 0);
    EXPECT_EQ(window.StatusPanel1->text(), "0 devices found.");
    EXPECT_TRUE(window.ProgressBarTimer->isActive());
    EXPECT_EQ(window.ProgressBarScan->maximum(), 12);
    // The ticks are called by hand and no events run in between, so the real timer cannot add any.
    // With a maximum of 12, the 13 calls are one more than the bar has steps; after them the timer
    // is stopped and the bar is back at 0.
    for (int tick = 0; tick < 13; ++tick)
        window.ProgressBarTimerTimer();
    EXPECT_FALSE(window.ProgressBarTimer->isActive());
    EXPECT_EQ(window.ProgressBarScan->value(), 0);

    QStringList titles;
    prompts.onDialog = [&](QDialog& dialog) {
        titles << dialog.windowTitle();
        // One handler serves both dialogs. Only one of them has this label, so a single page is
        // expected below.
        if (auto* link = dialog.findChild<QLabel*>("LinkFamily"))
            emit link->linkActivated(QStringLiteral("https://www.zandrolix.com/"));
        return static_cast<int>(QDialog::Accepted);
    };
    window.LocalIPinformation1Click();
    window.About1Click();
    EXPECT_EQ(titles, (QStringList { "Local IP address information", "About" }));
    EXPECT_EQ(prompts.urls, QStringList { "https://www.zandrolix.com/" });
}

TEST(DiscoveryWindow, WithoutAWorkingSocketEveryRequestSaysSo)
{
    // An adapter address this machine does not have: its socket cannot be bound, so the window has
    // none (and sends nothing anywhere).
    LocalAdapter adapter;
    // An address from a block reserved for documentation, which no machine should have as its own.
    adapter.Address = *net::parseDottedQuad("192.0.2.77");
    adapter.Mask = 0xFFFFFF00u;
    TMainForm_Discovery::Network network;
    network.adapters = std::vector<LocalAdapter> { adapter };
    network.client.port = discoverytest::FreeLoopbackPort();
    network.client.target = kLoopback;
    Prompts prompts;
    TMainForm_Discovery window(DiscoveryBuild::Tool, nullptr, network);
    EXPECT_EQ(window.SocketCount(), 0u);
    EXPECT_FALSE(window.LocalInfo().Adapter(0)->Active);
    window.Refresh1Click();
    EXPECT_FALSE(window.ProgressBarTimer->isActive());
    // A datagram handed over directly needs no socket. The row is necessary because without a
    // selection the flash command would complain about the missing station instead.
    window.HandleReply(Reply("1", "00:00:00:00:00:01", "10.0.0.1"));
    window.SelectRows({ 0 });
    window.FlashLEDonDeviceClick();
    // One message comes from the search and one from the flash command.
    EXPECT_EQ(prompts.messages, (QStringList { "Error: Unable to communicate over UDP-port.", "Error: Unable to communicate over UDP-port." }));
}

TEST(DiscoveryWindow, CtrlASelectsAllRowsOnlyInTheLibrarysMultiplePicker)
{
    // Builds its own windows because the fixture's window is fixed to the tool's build.
    for (const DiscoveryBuild build : { DiscoveryBuild::Library, DiscoveryBuild::Tool }) {
        TMainForm_Discovery::Network network;
        network.adapters = std::vector<LocalAdapter> {};
        network.adapters->push_back(LocalAdapter { kLoopback, 0xFF000000u, {}, {}, {}, false });
        network.client.port = discoverytest::FreeLoopbackPort();
        network.client.target = kLoopback;
        TMainForm_Discovery window(build, nullptr, network);
        EXPECT_EQ(window.windowTitle(),
            build == DiscoveryBuild::Library ? "ZanDrolix Discovery Tool - V1.4.6" : "ZanDrolix Discovery Tool - V1.4.5");
        window.HandleReply(Reply("1", "00:00:00:00:00:01", "10.0.0.1"));
        window.HandleReply(Reply("2", "00:00:00:00:00:02", "10.0.0.2"));
        // Panel and multiple selection are switched on for both builds, so the build is the only
        // thing left that can explain the different outcome.
        window.ShowSelectionPanel(true);
        window.SetMultiSelect(true);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
        // sendEvent delivers the key before it returns, so the selection can be read at once.
        QApplication::sendEvent(window.ListViewDevices, &press);
        // The tool's build leaves the selection empty even though several rows may be picked.
        EXPECT_EQ(window.ListViewDevices->selectionModel()->selectedRows().size(), build == DiscoveryBuild::Library ? 2 : 0);
    }
}

TEST_F(LoopbackWindow, ChangeRepliesWhileHiddenUpdateRowsWithoutABox)
{
    window.HandleReply(Reply("1", "00:00:00:00:00:01", "10.0.0.1"));
    // Not asked: dropped.
    EXPECT_EQ(window.HandleReply("NAMECHANGE-REPLY;00:00:00:00:00:01;Forged;Changed"), kReplyNotAsked);
    EXPECT_EQ(Cell(window, 0, 1), "Station 1");
    // Stands in for a sent request. The ledger belongs to the process and not to the window; the
    // entry names the kind of change and the device, and with it the same sort of reply that was
    // dropped above is accepted.
    ChangeRequestLedger::Process().Record(ChangeKind::Name, "00:00:00:00:00:01");
    EXPECT_EQ(window.HandleReply("NAMECHANGE-REPLY;00:00:00:00:00:01;Press 7;Changed"), 0);
    EXPECT_EQ(window.HandleReply("NAMECHANGE-REPLY;00:00:00:00:00:01;Press 7;Changed"), 1); // a repeat
    EXPECT_EQ(Cell(window, 0, 1), "Press 7");
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(LoopbackWindow, EachChangeRequestHasItsAnswerShownOnce)
{
    // Boxes for change replies appear only while the window is visible.
    window.show();
    window.HandleReply(Reply("7", "00:00:00:00:00:07", "10.0.0.7"));
    window.SelectRows({ 0 });
    prompts.onDialog = [](QDialog& dialog) {
        auto* name = qobject_cast<TChangeNameForm_Discovery*>(&dialog);
        name->EditDeviceName->setText("Press 7");
        name->EditPassword->setText("wrong");
        return static_cast<int>(QDialog::Accepted);
    };
    // The device answers each request through both of its adapters with the same wrong-password notice.
    for (int request = 1; request <= 2; ++request) {
        SCOPED_TRACE(request);
        // The request has to be sent first, since a change reply nobody asked for is dropped.
        window.Changedevicename1Click();
        EXPECT_EQ(window.HandleReply("NAMECHANGE-REPLY;Wrong password"), kChangeErrorNotice);
        // The copy through the second adapter is recognized as a repeat and adds no box, so the
        // list below still has one entry.
        EXPECT_EQ(window.HandleReply("NAMECHANGE-REPLY;Wrong password"), kChangeRepeat);
        EXPECT_EQ(prompts.messages, QStringList { "Response: Wrong password" });
        prompts.messages.clear();
    }
}

TEST_F(LoopbackWindow, OpensWithEveryColumnsCaptionAndTextsWhole)
{
    window.show();
    QApplication::processEvents();
    const QRect screen = window.screen()->availableGeometry();
    // Asserted first because the room for the columns depends on the screen; on another size the
    // checks below would mean little.
    ASSERT_EQ(screen, QRect(0, 0, 1280, 1024)) << "the test program runs on a 1280x1024 screen";
    window.HandleReply(Reply("1234567", "00:1A:2B:3C:4D:5E", "192.168.100.200"));
    window.HandleReply(Reply("88", "00:1A:2B:3C:4D:5F", "10.0.0.8", "V1.300", "255.255.255.0"));
    // An empty text means that nothing is clipped; otherwise the failure lists the texts
    // concerned.
    EXPECT_EQ(testsupport::ClippedColumnTexts(*window.ListViewDevices, *window.ListViewDevices->header()).join('\n').toStdString(), "");
    // Wide columns must not be bought with a window that reaches beyond the screen, its frame
    // included.
    EXPECT_TRUE(screen.contains(window.frameGeometry()));
}
