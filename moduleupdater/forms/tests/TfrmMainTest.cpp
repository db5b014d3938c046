// The main form against a simulated head station on loopback: connect with and without login, the
// module grid, the update of a module from a package, and the refusals, with every dialog answered
// through the prompt function.
#include "SimModulePackage.h"
#include "moduleupdater/forms/PellucarForms.h"
#include "platform/ui/Prompt.h"
#include "tools/headstation-sim/ServiceServer.h"
#include "tools/testsupport/ColumnCheck.h"
#include "tools/testsupport/FakeClock.h"
#include "tools/testsupport/TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QScreen>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace moduleupdater {
namespace {

using headstation::ServiceServer;
using headstation::SimModuleConfig;

// Plays the user of the main form against a simulated station that SetUp has already started.
// Tests call the button handlers directly, so a disabled button would not stop them; that is why
// the enabled state is checked separately. Dialogs that come up meanwhile end in Answer, which
// records what it saw. forms is declared after station and clock, so it is destroyed before them.
class TfrmMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& [slot, module] : ServiceServer::demoModules())
            station.setModule(slot, module);
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test works against a
        // station that did not start.
        ASSERT_TRUE(station.start(&error)) << error;
        ui::SetPromptFunction([this](QDialog& dialog) { return Answer(dialog); });
    }
    // The prompt function captures the fixture and must not outlive it.
    void TearDown() override { ui::SetPromptFunction({}); }

    // Returns the result the form would get from a real user. What happens is steered by
    // packagePath and typedPassword, which a test sets before the click that needs them; a dialog
    // of an unlisted kind is rejected.
    int Answer(QDialog& dialog)
    {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            // Text and caption are stored under the same index. A test that clears messages and
            // then looks at captions[0] has to clear captions too.
            messages.push_back(box->text().toStdString());
            captions.push_back(box->windowTitle().toStdString());
            return QMessageBox::Ok;
        }
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            // The proposal is read before selectFile replaces it; value(0) gives an empty string
            // when nothing is proposed.
            proposedPackage = files->selectedFiles().value(0).toStdString();
            // Without a written package the user cancels the file dialog.
            if (packagePath.empty())
                return QDialog::Rejected;
            files->selectFile(QString::fromStdString(packagePath));
            return QDialog::Accepted;
        }
        if (auto* discovery = qobject_cast<TMainForm_Discovery*>(&dialog)) {
            // The user picks the one device that answered.
            discovery->TakeReply("DISCOVER-REPLY;ZANdrolix Head Station Type 2;ZANdrolix;17;V1.300;HW 1;"
                                 "00:1A:2B:00:00:09;127.0.0.1;255.0.0.0;127.0.0.1;;0d 00:01:00");
            // The reply has to be taken first, since it creates the list entry that is picked
            // here.
            discovery->ListView1->setCurrentItem(discovery->ListView1->topLevelItem(0));
            discovery->Button1Click();
            // Passes on the result the form itself set in Button1Click, so a refused choice would
            // show up as such.
            return discovery->result();
        }
        if (auto* password = qobject_cast<TfrmPassWd*>(&dialog)) {
            ++passwordAsked;
            password->edPasswd->setText(QString::fromStdString(typedPassword));
            password->btnOkClick();
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }

    // The arguments are handled in the constructor, and the port is set afterwards, before a test
    // can connect. The station picks the port, so it must be running by now, or the test must set
    // the port again.
    void Start(QStringList arguments)
    {
        forms = std::make_unique<PellucarForms>(arguments, clock);
        forms->frmMain.Client().SetPort(station.port());
        forms->frmMain.show();
    }

    std::string Log() const { return forms->frmMain.reLog->toPlainText().toStdString(); }
    std::string Cell(int row, int column) const
    {
        // A cell without an item reads as empty text, so a missing cell fails the comparison
        // instead of crashing.
        const QTableWidgetItem* item = forms->frmMain.sgModInf->item(row, column);
        return item ? item->text().toStdString() : std::string();
    }
    void WritePackage(const std::vector<std::uint8_t>& bytes)
    {
        packagePath = (temp.path() / "module.pkg").string();
        // The stream is a temporary: it is closed at the end of the statement, and the package is
        // complete before the form opens it.
        std::ofstream(packagePath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    ServiceServer station;
    testsupport::FakeClock clock;
    testsupport::TempDir temp;
    std::unique_ptr<PellucarForms> forms;
    std::vector<std::string> messages;
    std::vector<std::string> captions;
    std::string packagePath;
    std::string proposedPackage;
    std::string typedPassword;
    int passwordAsked = 0;
};

TEST_F(TfrmMainTest, SpecificHostConnectsListsTenRowsAndUpdatesTheFirstModule)
{
    Start({"SpecificHost", "127.0.0.1"});
    TfrmMain& main = forms->frmMain;
    EXPECT_EQ(main.windowTitle(), "ZanDrolix module update tool V1.16");
    EXPECT_EQ(main.edZdIpAddr->text(), "127.0.0.1");
    EXPECT_TRUE(main.ZDDiscoverButton->isHidden());

    main.btnConnectClick();
    EXPECT_TRUE(messages.empty()) << messages.front();
    // One search over several lines also proves their order and that nothing was logged between
    // them.
    EXPECT_NE(Log().find("Login required\nLogin without passwd OK\nConnect OK"), std::string::npos) << Log();
    ASSERT_EQ(main.sgModInf->rowCount(), 10);
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(Cell(0, 2), "Simulated M25P Module");
    EXPECT_EQ(Cell(0, 4), "004711");
    EXPECT_EQ(Cell(0, 5), "V1.2.3 ");
    EXPECT_EQ(Cell(1, 5), "V1.2.3 //V1.4.0 ");
    EXPECT_EQ(Cell(9, 2), "Empty or unsupported");
    EXPECT_FALSE(main.btnConnect->isEnabled());
    EXPECT_TRUE(main.btnDisconnect->isEnabled());
    EXPECT_TRUE(main.btnUpdateModule->isEnabled());
    EXPECT_EQ(main.SelectedModule(), 0);

    // The package is made for the module in the first row, which is the one selected after
    // connecting.
    const SimModuleConfig module = ServiceServer::demoModules().at(0).second;
    const std::vector<std::uint8_t> image = testing::ImageBytes(3000);
    WritePackage(testing::M25PPackageFor(module, image));
    main.btnUpdateModuleClick();
    // The two literals join to "ZD12340042*.pkg": the dialog is offered a name pattern, not a
    // finished file name.
    EXPECT_NE(proposedPackage.find("ZD1234" "0042*.pkg"), std::string::npos) << proposedPackage;
    ASSERT_EQ(messages.size(), 1u);
    // rfind from position 0 matches only at the start; the rest of the text is left open.
    EXPECT_EQ(messages[0].rfind("Update OK in ", 0), 0u) << messages[0];
    EXPECT_TRUE(main.isEnabled());
    // ASSERT inside the lambda leaves only the lambda, and the test goes on after it.
    station.inspectModule(0, [&](const headstation::SimModule* m) {
        ASSERT_NE(m, nullptr);
        const std::vector<std::uint8_t> flash = m->FlashContents();
        // The flash may be larger than the image, so only its first 3000 bytes are compared; the
        // size check keeps std::equal inside the buffer.
        ASSERT_GE(flash.size(), image.size());
        EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
        EXPECT_TRUE(m->Done());
    });
    EXPECT_EQ(main.sgModInf->rowCount(), 10); // the list was read again

    // The log window collected the protocol steps all along.
    forms->FormDebug.ShowForm();
    EXPECT_GT(forms->FormDebug.DisplayedLines().size(), 100);

    main.btnDisconnectClick();
    EXPECT_NE(Log().find("Disconnect OK"), std::string::npos);
    EXPECT_TRUE(main.btnConnect->isEnabled());
    EXPECT_FALSE(main.btnGetModInf->isEnabled());
}

TEST_F(TfrmMainTest, GridShowsItsHeadingsAndModulesWholeOnTheScreen)
{
    Start({"SpecificHost", "127.0.0.1"});
    TfrmMain& main = forms->frmMain;
    // Lets the pending show and layout events run, as sizes are not final before that.
    QApplication::processEvents();
    const QRect screen = main.screen()->availableGeometry();
    // The final containment check depends on the screen size, so another screen stops the test
    // here.
    ASSERT_EQ(screen, QRect(0, 0, 1280, 1024)) << "the test program runs on a 1280x1024 screen";
    main.btnConnectClick();
    ASSERT_EQ(main.sgModInf->rowCount(), 10);
    QApplication::processEvents();
    // The clipped texts are joined into one string, so a failure names them.
    EXPECT_EQ(testsupport::ClippedColumnTexts(*main.sgModInf, *main.sgModInf->horizontalHeader()).join('\n').toStdString(), "");
    EXPECT_TRUE(screen.contains(main.frameGeometry()));
}

TEST_F(TfrmMainTest, SearchNetworkPutsThePickedAddressIntoTheField)
{
    // Without arguments the address field keeps its default until the search fills it.
    Start({});
    EXPECT_EQ(forms->frmMain.edZdIpAddr->text(), "192.168.1.254");
    forms->frmMain.ZDDiscoverButtonClick();
    // The address comes from the reply that Answer feeds in, so no real search result is needed.
    EXPECT_EQ(forms->frmMain.edZdIpAddr->text(), "127.0.0.1");
    forms->frmMain.btnConnectClick();
    EXPECT_EQ(forms->frmMain.sgModInf->rowCount(), 10);
}

TEST_F(TfrmMainTest, WrongPasswordClosesTheConnectionAndThePasswordIsNotKept)
{
    // Result 1 makes the station refuse the login, whatever password is typed.
    station.setLoginResult(1);
    Start({"TestComplete"});
    EXPECT_TRUE(forms->frmMain.Panel2->isVisible());
    forms->frmMain.edZdIpAddr->setText("127.0.0.1");
    typedPassword = "guess";
    forms->frmMain.btnConnectClick();
    EXPECT_EQ(passwordAsked, 1);
    EXPECT_NE(Log().find("Wrong password ERROR"), std::string::npos) << Log();
    EXPECT_FALSE(forms->frmMain.Client().IsConnected());
    EXPECT_TRUE(forms->frmMain.btnConnect->isEnabled());
    // Both the input field and the stored password must be empty after the attempt, so nothing is
    // left for the next login.
    EXPECT_TRUE(forms->frmPassWd.edPasswd->text().isEmpty());
    EXPECT_EQ(forms->frmPassWd.TakePassword(), "");
}

// A failed login ends the connection as a failure the user sees, also with the log panel hidden
// (started without "TestComplete"): the log's text in a message box, and the log line kept.
TEST_F(TfrmMainTest, AWrongPasswordIsShownInAMessageBoxWithTheLogsText)
{
    station.setLoginResult(1);
    Start({"SpecificHost", "127.0.0.1"});
    EXPECT_FALSE(forms->frmMain.Panel2->isVisible());
    typedPassword = "guess";
    forms->frmMain.btnConnectClick();
    EXPECT_EQ(passwordAsked, 1);
    // Comparing the whole vector also proves that there was exactly one box.
    ASSERT_EQ(messages, std::vector<std::string>{"Wrong password ERROR"});
    EXPECT_EQ(captions[0], "Error");
    EXPECT_NE(Log().find("Login required\nWrong password ERROR\n"), std::string::npos) << Log();
    EXPECT_FALSE(forms->frmMain.Client().IsConnected());
    EXPECT_TRUE(forms->frmMain.btnConnect->isEnabled());
}

TEST_F(TfrmMainTest, PasswordLoginWhenTheEmptyOneIsRefused)
{
    // With a password set on the station the login without one fails, and the form then asks once
    // for the password.
    station.setAdminPassword("secret");
    Start({"TestComplete"});
    forms->frmMain.edZdIpAddr->setText("127.0.0.1");
    typedPassword = "secret";
    forms->frmMain.btnConnectClick();
    EXPECT_EQ(passwordAsked, 1);
    EXPECT_NE(Log().find("Login with admin passwd OK"), std::string::npos) << Log();
    EXPECT_TRUE(forms->frmMain.Client().IsConnected());
}

TEST_F(TfrmMainTest, LoginPackageIsRefusedOnAnOlderHeadStation)
{
    // The minor number spans both bytes: 0x21 holds major 2 and the upper digit 1, and 0x10C is
    // 268.
    station.setHeadVersion(0x21, 0x0C); // 2.268: no login
    Start({"SpecificHost", "127.0.0.1"});
    forms->frmMain.btnConnectClick();
    EXPECT_NE(Log().find("Login NOT required"), std::string::npos) << Log();
    EXPECT_FALSE(forms->frmMain.LoginRequired());
    // The last argument makes the difference: the packages below leave it out and get past the
    // version refusal.
    WritePackage(testing::M25PPackageFor(ServiceServer::demoModules().at(0).second, testing::ImageBytes(600), 0x01));
    forms->frmMain.btnUpdateModuleClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Updating of this module not possible with this Head Station version, use at least version 2.269");

    // A damaged package is refused with the check's text.
    messages.clear();
    captions.clear();
    auto broken = testing::M25PPackageFor(ServiceServer::demoModules().at(0).second, testing::ImageBytes(600));
    // Inverting a byte surely changes it, and the checksum is left as it was, so the package fails
    // its check.
    broken[300] ^= 0xFF;
    WritePackage(broken);
    forms->frmMain.btnUpdateModuleClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "File Checksum error");
    EXPECT_EQ(captions[0], "Error");

    // A block for a chip the updater does not know is refused by the update with its step's text.
    messages.clear();
    auto unknownChip = testing::M25PPackageFor(ServiceServer::demoModules().at(0).second, testing::ImageBytes(600));
    testing::putLe(unknownChip, 229 + 76, 7, 4); // the flash type of block 0
    // The checksum has to match again, or the package would be refused as damaged before the
    // update looks at the flash type.
    testing::FixChecksum(unknownChip);
    WritePackage(unknownChip);
    forms->frmMain.btnUpdateModuleClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Update ERROR: Unknown flash type");
}

TEST_F(TfrmMainTest, TenEmptySlotsGiveNoModulesFound)
{
    // The slots are emptied before connecting, because the form reads the list as part of the
    // connect.
    for (unsigned slot = 0; slot < ServiceServer::kSlots; ++slot)
        station.removeModule(slot);
    Start({"SpecificHost", "127.0.0.1"});
    forms->frmMain.btnConnectClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "No modules found");
    // The rows stay even without modules: one per slot, each saying that it is empty.
    ASSERT_EQ(forms->frmMain.sgModInf->rowCount(), 10);
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(Cell(row, 2), "Empty or unsupported");
    EXPECT_FALSE(forms->frmMain.btnUpdateModule->isEnabled());
}

TEST_F(TfrmMainTest, FailedConnectionExplainsAndLogs)
{
    // The port is remembered before the stop, so the form later tries a port where this station no
    // longer listens.
    const std::uint16_t port = station.port();
    station.stop();
    Start({"SpecificHost"});
    // Without a host the field keeps its default and the search stays.
    EXPECT_EQ(forms->frmMain.edZdIpAddr->text(), "192.168.1.254");
    EXPECT_FALSE(forms->frmMain.ZDDiscoverButton->isHidden());
    forms->frmMain.edZdIpAddr->setText("127.0.0.1");
    // Replaces the port that Start took from the stopped station.
    forms->frmMain.Client().SetPort(port);
    forms->frmMain.btnConnectClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(captions[0], "Connection error");
    EXPECT_EQ(messages[0].rfind("The connection has failed. Possible causes:\n\n - Incorrect/Invalid IP Address", 0), 0u);
    EXPECT_NE(Log().find("Connect ERROR: -100"), std::string::npos) << Log();

    messages.clear();
    // An empty address gives its own message instead of the list of causes above.
    forms->frmMain.edZdIpAddr->clear();
    forms->frmMain.btnConnectClick();
    EXPECT_EQ(messages, std::vector<std::string> {"No IP Address entered"});
}

} // namespace
} // namespace moduleupdater
