// Rostavel's window offscreen: started with a configuration file, edited and saved, the driver's own
// reading of the file giving back what was entered; the checks with their boxes and focus; Enter
// closing without saving; the discovery window filling in the address; a damaged file told at start.
#include "driverconfig/core/ConfigTree.h"
#include "driverconfig/forms/RostavelForms.h"
#include "driverconfig/forms/TZD_IntfForm.h"
#include "platform/ui/Prompt.h"

#include "driver/common/DriverConfig.h"
#include "moduleupdater/discoveryforms/TMainForm_Discovery.h"
#include "tools/testsupport/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace rostavel {
namespace {

namespace key = quandrix::configkey;

// Answers every dialog: message boxes are recorded and confirmed; the discovery window picks the row
// of a simulated head station's reply.
struct Answers {
    // The installed function captures this object, so it must stay in place while dialogs can
    // open. The tests declare it before the forms, which are therefore destroyed first.
    Answers()
    {
        ui::SetPromptFunction([this](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                // Title and text are joined, giving for example "Error: Invalid Port-Nr.", so that
                // one comparison checks both.
                messages.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
                return int(QMessageBox::Ok);
            }
            if (auto* discovery = qobject_cast<moduleupdater::TMainForm_Discovery*>(&dialog)) {
                // The reply has to be taken in first: it creates the row that the next line
                // selects.
                discovery->TakeReply("DISCOVER-REPLY;ZANdrolix Head Station Type 1;ZANdrolix;17;V1.243;HW 1;"
                                     "00:1A:2B:00:00:09;10.0.0.100;255.0.0.0;10.0.0.1;;0d 00:01:00");
                discovery->ListView1->setCurrentItem(discovery->ListView1->topLevelItem(0));
                // The row is already selected at this point, so a cancelled prompt shows that a
                // selection alone does not change the address.
                if (!pick)
                    return int(QDialog::Rejected);
                discovery->Button1Click();
                // The button's handler sets the dialog's result, and the form compares this very
                // value with Accepted.
                return discovery->result();
            }
            return int(QDialog::Rejected);
        });
    }
    // Removes the function before the object it points to is gone.
    ~Answers() { ui::SetPromptFunction({}); }
    std::vector<std::string> messages;
    bool pick = true;
};

// The quotes are part of the argument itself, since no shell is there to strip them:
// -qvmcfgfile_"/some/dir/cfg.bin".
QStringList Arguments(const std::filesystem::path& path)
{
    return {QStringLiteral("-qvmcfgfile_\"%1\"").arg(QString::fromStdString(path.string()))};
}

// Sent to the widget directly, so no active window is needed. A line edit passes Return on to its
// parents, and so it reaches the dialog's default button.
void PressEnter(QWidget* widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

TEST(TZD_IntfForm, LoadEditSaveAndTheDriverReadsItBack)
{
    Answers answers;
    testsupport::TempDir dir;
    const auto path = dir / "Quandrix-Cfg.BIN"; // the path keeps its case
    {
        quandrix::StorageNode root;
        SetTextValue(root, key::PortNr, "1234");
        // Placed between known keys on purpose: its place after the save is checked at the end of
        // the test.
        SetTextValue(root, "LogLevel", "3"); // a key the tool does not know
        SetTextValue(root, key::IpNr, "10.1.2.3");
        // Zero is shown as the default time-out: the form is expected to hold 240.
        SetTextValue(root, key::ConnectTimeout, "0");
        SetTextValue(root, key::UsePassword, "1");
        SetTextValue(root, key::Usernamecode, "1");
        // The file holds the password scrambled, while the form has to show it as plain "old".
        SetTextValue(root, key::Password, *quandrix::ScrambleDriverPassword("old"));
        SetTextValue(root, key::Networknr, "2");
        ASSERT_EQ(SaveConfigTree(root, path), 0);
    }

    RostavelForms forms = CreateRostavelForms(Arguments(path));
    TZD_IntfForm& form = *forms.form;
    EXPECT_EQ(form.windowTitle(), "ZANdrolix Connection Configurator V1.1");
    form.show();
    EXPECT_EQ(form.IPNrEdit->text(), "10.1.2.3");
    EXPECT_EQ(form.PortNrEdit->text(), "1234");
    EXPECT_EQ(form.NetworkNrComboBox->currentText(), "Network 3");
    EXPECT_EQ(form.MasterTimeoutUpDown->value(), 240);
    EXPECT_TRUE(form.UsePasswordCheckBox->isChecked());
    EXPECT_TRUE(form.PasswordEdit->isEnabled());
    EXPECT_EQ(form.UserNameComboBox->currentText(), "Admin");
    EXPECT_EQ(form.PasswordEdit->text(), "old");
    EXPECT_EQ(form.PasswordEdit->echoMode(), QLineEdit::Password);

    // Runs the discovery prompt through Answers, which picks the simulated head station at
    // 10.0.0.100.
    form.DiscoverIPNrButton->click();
    EXPECT_EQ(form.IPNrEdit->text(), "10.0.0.100");
    // Spaces and hexadecimal are both accepted: 0x9000 is 9 * 4096 = 36864, the number the driver
    // must return.
    form.PortNrEdit->setText(QStringLiteral(" 0x9000 "));
    form.NetworkNrComboBox->setCurrentIndex(1);
    form.MasterTimeoutUpDown->setValue(30);
    form.UserNameComboBox->setCurrentIndex(0);
    // The é makes the encoding visible: the driver must return it as the UTF-8 bytes C3 A9.
    form.PasswordEdit->setText(QStringLiteral("n\u00e9w pass"));
    form.UpdateButton->click();
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Read and write for the owner only, as the file carries a login.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Read through the driver's loader and not through the form's, so the test covers what both
    // sides agree on.
    const quandrix::DriverConfig driver(quandrix::LoadDriverConfig(path));
    EXPECT_EQ(driver.GetIpNr(), "10.0.0.100");
    EXPECT_EQ(driver.GetPortNr(), 36864);
    EXPECT_EQ(driver.GetNetworkNr(), 1);
    EXPECT_EQ(driver.GetConnectTimeout(), 30);
    EXPECT_EQ(driver.GetUsePassword(), 1);
    EXPECT_EQ(driver.GetUserName(), "user");
    EXPECT_EQ(driver.GetPassword(), "n\xC3\xA9w pass");
    // Has to stop the test on failure, because the next line dereferences the first child.
    ASSERT_GT(driver.Tree()->ChildCount(), 0u);
    // PortNr was written before LogLevel, yet LogLevel now comes first: the save moved the known
    // keys behind the one it does not know.
    EXPECT_EQ(driver.Tree()->FirstChild()->GetName(), "LogLevel");
    EXPECT_EQ(driver.Tree()->GetTextValue({"LogLevel"}), "3");
}

TEST(TZD_IntfForm, ChecksShowTheirBoxAndFocusTheField)
{
    Answers answers;
    testsupport::TempDir dir;
    const auto path = dir / "cfg.bin";
    RostavelForms forms = CreateRostavelForms(Arguments(path));
    TZD_IntfForm& form = *forms.form;
    form.show();
    // No file: the design values.
    EXPECT_EQ(form.IPNrEdit->text(), "192.168.1.1");
    EXPECT_EQ(form.PortNrEdit->text(), "38890");
    EXPECT_FALSE(form.UsePasswordCheckBox->isChecked());
    EXPECT_FALSE(form.UserNameComboBox->isEnabled());
    EXPECT_FALSE(form.PasswordEdit->isEnabled());

    // One fault to bring in, the single message expected for it and the control that must then
    // have the focus.
    struct Step {
        std::function<void()> edit;
        std::string message;
        QWidget* focus;
    };
    // The steps build on each other: each mends the fault before it and adds the next. A blank
    // address comes first, then a login without a password, then port 65536, one above the largest
    // possible.
    const Step steps[] = {
        {[&] { form.IPNrEdit->setText(QStringLiteral("  ")); }, "Error: No IP-Nr./DNS name specified", form.IPNrEdit},
        {[&] {
             form.IPNrEdit->setText(QStringLiteral("head"));
             form.UsePasswordCheckBox->setChecked(true);
         },
         "Error: Invalid password.", form.PasswordEdit},
        {[&] {
             form.PasswordEdit->setText(QStringLiteral("x"));
             form.PortNrEdit->setText(QStringLiteral("65536"));
         },
         "Error: Invalid Port-Nr.", form.PortNrEdit},
    };
    for (const Step& step : steps) {
        answers.messages.clear();
        step.edit();
        form.UpdateButton->click();
        EXPECT_EQ(answers.messages, std::vector<std::string> {step.message});
        // focusWidget names the child that last asked for the focus, so it works even if the
        // offscreen window is not active.
        EXPECT_EQ(form.focusWidget(), step.focus) << step.message;
        EXPECT_TRUE(form.isVisible());
        // The file did not exist at the start, so its absence proves that a refused "Ok" writes
        // nothing.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_TRUE(form.UserNameComboBox->isEnabled());

    // Also mends the port left at 65536 by the last step.
    form.DefPortNrButton->click();
    EXPECT_EQ(form.PortNrEdit->text(), "38890");
    form.UsePasswordCheckBox->setChecked(false);
    EXPECT_FALSE(form.PasswordEdit->isEnabled());

    // Enter presses "Cancel": closed, nothing written.
    answers.messages.clear();
    // All entries are acceptable by now, so the missing file below shows that Enter chose "Cancel"
    // and not an "Ok" that was refused.
    PressEnter(form.IPNrEdit);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(answers.messages.empty());
}

// A configuration file that exists but cannot be read whole is told at start, with its path and what is
// wrong; "Cancel" leaves it byte for byte, "Ok" replaces it with a whole file of the settings shown. A
// missing or empty file shows the design values without a box.
TEST(TZD_IntfForm, AFileThatCannotBeReadWholeIsToldAtStart)
{
    testsupport::TempDir dir;
    const auto good = dir / "good.bin";
    {
        quandrix::StorageNode root;
        SetTextValue(root, "OtherProgram", "kept");
        SetTextValue(root, key::IpNr, "10.20.30.40");
        SetTextValue(root, key::PortNr, "4711");
        SetTextValue(root, key::ConnectTimeout, "17");
        ASSERT_EQ(SaveConfigTree(root, good), 0);
    }
    const std::string full = testsupport::readFile(good);
    // Guards the byte offsets patched below: if the record layout changes, the test stops here and
    // does not damage some other byte.
    ASSERT_EQ(full[18], 16); // the kind of the root's first child
    std::string unknownKind = full;
    unknownKind[18] = 21;
    std::string manyChildren = full;
    // Only the lowest of the four bytes is changed; the others are zero, so the count reads as
    // 100.
    manyChildren[14] = 100; // the root's child count, 4 bytes from byte 14
    // Each case gives the bytes to start from and the reason the box must name. In the text case
    // the first byte, 73, is the letter I.
    const struct {
        const char* what;
        std::optional<std::string> bytes; // none: no file
        std::string reason;               // empty: no box
    } cases[] = {
        {"cut short", full.substr(0, full.size() - 3),
         "the file ends at byte " + std::to_string(full.size() - 3) + ", in the middle of a record"},
        {"text", "IpNr=10.20.30.40\nPortNr=4711\n",
         "the file does not begin with a tree record (its first byte is 73, not 16)"},
        {"child of an unknown kind", unknownKind, "the record at byte 18 is of an unknown kind (21)"},
        {"child count beyond the file", manyChildren,
         "the record at byte 0 announces 100 children, more than the file holds"},
        {"empty", "", ""},
        {"missing", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir / "cfg.bin";
        // Clears what the case before left, including the file its "Ok" wrote; otherwise "missing"
        // would find one.
        std::filesystem::remove(path);
        if (c.bytes)
            dir.write("cfg.bin", *c.bytes);
        // Either no box at all or exactly one, with the path and the reason filled in.
        const std::vector<std::string> box =
            c.reason.empty() ? std::vector<std::string> {}
                             : std::vector<std::string> {"Warning: The configuration file \"" + path.string() +
                                                         "\" cannot be read: " + c.reason +
                                                         ".\n\nThe form shows the default settings; Ok will replace "
                                                         "the file with them, Cancel leaves the file as it is."};
        // Cancel goes first because it must leave the bytes alone; the second round then starts
        // from the same damaged file, which "Ok" replaces.
        for (const bool ok : {false, true}) {
            // Made anew in each round, so messages of the round before are not counted.
            Answers answers;
            RostavelForms forms = CreateRostavelForms(Arguments(path));
            TZD_IntfForm& form = *forms.form;
            form.show();
            EXPECT_EQ(answers.messages, box);
            EXPECT_EQ(form.IPNrEdit->text(), "192.168.1.1");
            EXPECT_EQ(form.PortNrEdit->text(), "38890");
            EXPECT_EQ(form.MasterTimeoutUpDown->value(), 240);
            if (!ok) {
                form.CloseButton->click();
                // A missing file must stay missing after "Cancel", and an existing one must stay.
                EXPECT_EQ(std::filesystem::exists(path), c.bytes.has_value());
                if (c.bytes) {
                    EXPECT_EQ(testsupport::readFile(path), *c.bytes);
                }
                continue;
            }
            form.UpdateButton->click();
            // Still the same list: saving over the damaged file adds no further message.
            EXPECT_EQ(answers.messages, box);
            EXPECT_EQ(form.result(), QDialog::Accepted);
            quandrix::StorageNode written;
            // Zero means the new file can be read whole again.
            EXPECT_EQ(LoadConfigTree(written, path), 0);
            const quandrix::DriverConfig driver(quandrix::LoadDriverConfig(path));
            EXPECT_EQ(driver.GetIpNr(), "192.168.1.1");
            EXPECT_EQ(driver.GetPortNr(), 38890);
            EXPECT_EQ(driver.GetConnectTimeout(), 240);
        }
    }
}

// An argument that names no file still gives a usable window with the default settings; only
// saving fails.
TEST(TZD_IntfForm, WithoutAPathSavingFailsAndTheWindowStays)
{
    Answers answers;
    // Makes the discovery prompt end as cancelled.
    answers.pick = false;
    RostavelForms forms = CreateRostavelForms({QStringLiteral("-other")});
    TZD_IntfForm& form = *forms.form;
    form.show();
    form.DiscoverIPNrButton->click(); // cancelled: the address stays
    EXPECT_EQ(form.IPNrEdit->text(), "192.168.1.1");
    form.UpdateButton->click();
    // Exactly one message: neither the start without a path nor the cancelled discovery opened a
    // box.
    EXPECT_EQ(answers.messages, std::vector<std::string> {"Error: Error saving settings"});
    EXPECT_TRUE(form.isVisible());
}

} // namespace
} // namespace rostavel
