// The updater's discovery window: replies taken into rows, the checks before anything is sent, and,
// inside a private network namespace joined by a veth pair to a simulated device, a real search,
// the selection of a head station and an IP change with its notification.
#include "PrivateNetwork.h"
#include "platform/ui/Prompt.h"

#include "moduleupdater/discoveryforms/TChangeIpForm_Discovery.h"
#include "moduleupdater/discoveryforms/TMainForm_Discovery.h"
#include "tools/headstation-sim/DiscoveryResponder.h"
#include "tools/testsupport/QtApplication.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace moduleupdater {
namespace {

// Answers every dialog: message boxes are recorded; the IP dialog gets the prepared values; any other
// dialog goes to onDialog when one is set.
struct Answers {
    Answers()
    {
        ui::SetPromptFunction([this](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                messages.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
                return int(QMessageBox::Ok);
            }
            if (auto* change = qobject_cast<TChangeIpForm_Discovery*>(&dialog)) {
                change->EditIpAddress->setText(QString::fromStdString(ipAddress));
                change->EditGateway->setText(QString::fromStdString(gateway));
                change->EditPassword->setText(QString::fromStdString(password));
                return int(QDialog::Accepted);
            }
            return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
        });
    }
    ~Answers()
    {
        ui::SetPromptFunction({});
        ui::SetUrlOpener({});
    }
    std::vector<std::string> messages;
    std::function<int(QDialog&)> onDialog;
    std::string ipAddress = "10.0.0.60", gateway = "10.0.0.1", password = "admin";
};

const char kOldStation[] = "DISCOVER-REPLY;ZANdrolix Head Station Type 1;ZANdrolix;17;V1.243;HW 1;00:1A:2B:00:00:09;"
                           "10.0.0.100;255.0.0.0;10.0.0.1;;0d 00:01:00";

TEST(TMainForm_Discovery, RowsFromRepliesAndTheChecksBeforeSending)
{
    Answers answers;
    TMainForm_Discovery form;
    EXPECT_EQ(form.windowTitle(), "ZANdrolix Discovery Tool - V1.3.3 - VELDQUARN");
    form.TakeReply(kOldStation);
    form.TakeReply(kOldStation); // the same device answers every search: one row
    form.TakeReply("NAMECHANGE-REPLY;00:1A:2B:00:00:09;Evil;Device name changed."); // not this window's reply
    form.TakeReply("DISCOVER-REPLY;too;few");
    ASSERT_EQ(form.ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(form.ListView1->topLevelItem(0)->text(0), "ZANdrolix Head Station Type 1");
    EXPECT_EQ(form.ListView1->topLevelItem(0)->text(5), "10.0.0.100");
    EXPECT_EQ(form.StatusPanel1->text(), "1 device found.");

    // Nothing selected.
    form.FlashLED1Click();
    EXPECT_EQ(answers.messages, std::vector<std::string> {"Error: Please select a station."});
    answers.messages.clear();

    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
    form.FlashLED1Click();
    EXPECT_EQ(answers.messages, std::vector<std::string> {
        "Error: This function is only supported by devices with software version V1.244 or higher!"});
    answers.messages.clear();

    // A gateway of 255.255.255.255 and a ';' in the password are refused before any socket opens.
    answers.gateway = "255.255.255.255";
    form.ChangeIPAddress1Click();
    answers.gateway = "10.0.0.1";
    answers.password = "pw;1.2.3.4";
    form.ChangeIPAddress1Click();
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_EQ(answers.messages[0], "Error: Please enter valid IP addresses. Settings not changed!");
    EXPECT_EQ(answers.messages[1].rfind("Error: ", 0), 0u);
    answers.messages.clear();

    // A change reply nobody asked for changes nothing and says nothing.
    form.show();
    form.TakeReply("IPCHANGE-REPLY;00:1A:2B:00:00:09;10.9.9.9;255.0.0.0;10.0.0.1;IP settings changed.");
    EXPECT_EQ(form.ListView1->topLevelItem(0)->text(5), "10.0.0.100");
    EXPECT_TRUE(answers.messages.empty());

    // The web page opens for a dotted address only.
    std::vector<QUrl> opened;
    ui::SetUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    form.Startwebbrowser1Click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "http://10.0.0.100");
    form.TakeReply("DISCOVER-REPLY;Other;ZANdrolix;18;V1.0;HW;00:1A:2B:00:00:0A;evil.example/x;255.0.0.0;10.0.0.1;;0");
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(1));
    form.Startwebbrowser1Click();
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_NE(answers.messages[0].find("is not a valid IP address"), std::string::npos);

    // Outside selection mode OK does nothing; in it, OK takes the selected row's address.
    form.Button1Click();
    EXPECT_TRUE(form.SelectedAddress().empty());
    form.ShowSelectionPanel(true);
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
    form.Button1Click();
    EXPECT_EQ(form.SelectedAddress(), "10.0.0.100");
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// The device's page and the about box's links: a page the desktop cannot open is told in a box with
// the opener's message.
TEST(TMainForm_Discovery, APageTheDesktopCannotOpenIsShownWithTheOpenersMessage)
{
    Answers answers;
    std::vector<std::string> opened;
    ui::SetReportingUrlOpener([&](const QUrl& url, QString& message) {
        opened.push_back(url.toString().toStdString());
        message = QStringLiteral("xdg-open: no method available");
        return false;
    });
    answers.onDialog = [](QDialog& dialog) {
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text().startsWith(QLatin1String("<a href=")))
                emit label->linkActivated(label->text().section(QLatin1Char('"'), 1, 1));
        return int(QDialog::Accepted);
    };
    TMainForm_Discovery form;
    form.TakeReply(kOldStation);
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
    const struct {
        const char* caller;
        std::function<void()> open;
        std::vector<std::string> pages;
    } cases[] = {
        {"Browse", [&] { form.Startwebbrowser1Click(); }, {"http://10.0.0.100"}},
        {"About", [&] { form.About1Click(); }, {"https://www.zandrolix.example/", "https://www.veldquarn.example/"}},
    };
    for (const auto& row : cases) {
        opened.clear();
        answers.messages.clear();
        row.open();
        EXPECT_EQ(opened, row.pages) << row.caller;
        std::vector<std::string> boxes;
        for (const std::string& page : row.pages)
            boxes.push_back("Error: The web page " + page + " could not be opened: xdg-open: no method available");
        EXPECT_EQ(answers.messages, boxes) << row.caller;
    }
}

TEST(TMainForm_DiscoveryInPrivateNetwork, SearchFindsTheSimulatedHeadStationAndChangesItsAddress)
{
    if (!discoverytest::InPrivateNamespace()) {
        int exitCode = 0;
        std::string output, skipReason;
        if (!discoverytest::RerunInPrivateNamespace(&exitCode, &output, &skipReason))
            GTEST_SKIP() << skipReason;
        EXPECT_EQ(exitCode, 0) << output;
        return;
    }
    discoverytest::PeerNamespace peer;
    std::string error;
    ASSERT_TRUE(discoverytest::JoinWithVeth(peer, &error)) << error;
    std::unique_ptr<headstation::DiscoveryResponder> responder;
    bool started = false;
    peer.Run([&] {
        responder = std::make_unique<headstation::DiscoveryResponder>(headstation::DiscoveryResponder::Options());
        headstation::SimulatedDevice device;
        device.serial = "2001";
        device.mac = "00:1A:2B:00:00:21";
        device.ipAddress = "10.77.0.21";
        device.netmask = "255.255.255.0";
        device.gateway = "10.77.0.254";
        device.adminPassword = "secret";
        responder->addDevice(device);
        started = responder->start(&error);
    });
    ASSERT_TRUE(started) << error;

    Answers answers;
    {
        TMainForm_Discovery form;
        form.show();
        // The link may still be coming up at the first search: search again, for a bounded time.
        bool found = false;
        for (int attempt = 0; attempt < 8 && !found; ++attempt) {
            form.Search1Click();
            found = testsupport::waitUntilProcessingEvents([&] { return form.ListView1->topLevelItemCount() == 1; },
                                                  std::chrono::seconds(2));
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(form.ListView1->topLevelItem(0)->text(5), "10.77.0.21");
        EXPECT_EQ(form.StatusPanel1->text(), "1 device found.");

        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
        answers.ipAddress = "10.77.0.60";
        answers.gateway = "10.77.0.254";
        answers.password = "secret";
        form.ChangeIPAddress1Click();
        ASSERT_TRUE(testsupport::waitUntilProcessingEvents([&] { return !answers.messages.empty(); }, std::chrono::seconds(10)));
        EXPECT_EQ(answers.messages[0], "Response: Notification: IP settings changed.\nZanDrolix Head Station Type 1, "
                                       "Serial: 2001:\nFrom 10.77.0.21 to 10.77.0.60.");
        EXPECT_EQ(form.ListView1->topLevelItem(0)->text(5), "10.77.0.60");

        form.ShowSelectionPanel(true);
        form.ListView1DblClick();
        EXPECT_EQ(form.SelectedAddress(), "10.77.0.60");
    }
    peer.Run([&] { responder.reset(); });
}

} // namespace
} // namespace moduleupdater
