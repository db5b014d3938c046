// The discovery library binding (the real libTamberon.so in its simulation of three devices, and
// stand-ins with a wrong version, no version and a missing export), the device entry forms offscreen
// and the cell painter.
//
// The simulated devices' addresses (10.0.0.x) only ever reach the forms' rows, never a device
// handler: nothing here contacts them.
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/DeviceListModel.h"
#include "monitor/forms/DiscoveryClass.h"
#include "monitor/forms/Drawfunctions.h"
#include "monitor/forms/EntryForms.h"
#include "monitor/forms/EntryTexts.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/forms/TFormMain.h"
#include "monitor/forms/TFormSelect.h"
#include "monitor/forms/TFormSelectMore.h"
#include "monitor/forms/TFormSelectMoreSubform.h"
#include "platform/ui/Prompt.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace monitor;
using namespace monitor::forms;

const std::filesystem::path Stubs = TAMBERON_STUBS;

// Loads the library from the folder, expects that to fail and returns the reason. It also checks
// that a binding in this state answers PickOne() with -1, which differs from the 0 of a cancelled
// selection and the -7 of a failed one.
std::string ErrorOf(const std::filesystem::path& folder)
{
    DiscoveryClass discovery(nullptr, folder);
    std::string text;
    EXPECT_TRUE(discovery.GetError(text));
    discovery::ZanDrolixAddressInfo record{};
    EXPECT_EQ(discovery.PickOne(0, record), -1);
    return text;
}

TEST(DiscoveryBinding, RefusesLibrariesItCannotUseWithTheirReason)
{
    EXPECT_EQ(ErrorOf(Stubs / "absent"), "Error: Unable to load library 'libTamberon.so'.");
    // The accepted versions are an exact list, not a minimum: V1.4.7 is refused although it is
    // newer than all three.
    EXPECT_EQ(ErrorOf(Stubs / "wrongversion"),
              "Error: Version of library 'libTamberon.so' does not match. Expected version(s): 'V1.4.4, V1.4.5, "
              "V1.4.6'. Found version: 'V1.4.7'.");
    // A library that gives no version is reported as a mismatch with an empty found version, not
    // as one that failed to load.
    EXPECT_EQ(ErrorOf(Stubs / "noversion"),
              "Error: Version of library 'libTamberon.so' does not match. Expected version(s): 'V1.4.4, V1.4.5, "
              "V1.4.6'. Found version: ''.");
    // One missing function is enough to refuse the whole library, and the message does not say
    // which one it was.
    EXPECT_EQ(ErrorOf(Stubs / "missingexport"),
              "Error: Unable to initialize one or more library functions in 'libTamberon.so'.");
    // A relative folder is never searched.
    EXPECT_EQ(ErrorOf("stubs/wrongversion"), "Error: Unable to load library 'libTamberon.so'.");
}

TEST(DiscoveryBinding, PicksFromTheRealLibrarysSimulation)
{
    DiscoveryClass discovery(nullptr, TAMBERON_FOLDER);
    std::string text;
    ASSERT_FALSE(discovery.GetError(text)) << text;
    ASSERT_EQ(discovery.QueryVersion(text), 0);
    EXPECT_EQ(text, "V1.4.6");

    discovery.SetSimulationMode(3);
    // Starts with one record to show that PickMore() appends: three devices found make four
    // records, and the first found stands at index 1.
    std::vector<discovery::ZanDrolixAddressInfo> records(1);
    ASSERT_EQ(discovery.PickMore(discovery::kPortKindHttp, records), 3);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_STREQ(records[1].Address, "10.0.0.100");
    EXPECT_EQ(records[1].Port, 8080);
    EXPECT_STREQ(records[3].Address, "10.0.0.102");
    discovery::ZanDrolixAddressInfo one{};
    // The port kind decides which port is returned for the same device: 8080 for HTTP above, 38890
    // here.
    ASSERT_EQ(discovery.PickOne(discovery::kPortKindXwkip, one), 1);
    EXPECT_STREQ(one.Address, "10.0.0.100");
    EXPECT_EQ(one.Port, 38890);

    // Cancelled (mode 1) leaves the record as it was; an unknown simulation is a failed selection.
    discovery.SetSimulationMode(1);
    EXPECT_EQ(discovery.PickOne(0, one), 0);
    EXPECT_STREQ(one.Address, "10.0.0.100");
    discovery.SetSimulationMode(9);
    // The negative result leaves the vector alone, so the four records from the earlier call are
    // still there.
    EXPECT_EQ(discovery.PickMore(0, records), -7);
    EXPECT_EQ(records.size(), 4u);
}

// Runs the forms without a user and without a network. The prompt function and the discovery
// factory are global hooks that capture this fixture, so the destructor has to clear both before
// the members they use are gone.
class EntryForms : public testing::Test {
protected:
    EntryForms()
    {
        // Replaces the showing of modal dialogs, which would wait for a user forever. The text of
        // a message box is recorded in messages, and every dialog is answered with Ok.
        ui::SetPromptFunction([this](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                messages.push_back(box->text().toStdString());
            return int(QMessageBox::Ok);
        });
        // Called for each new discovery object and reads libraryFolder at that moment, so a test
        // can switch to another library halfway through. The simulation then offers three devices.
        SetDiscoveryFactory([this](void* owner) {
            auto discovery = std::make_unique<DiscoveryClass>(owner, libraryFolder);
            discovery->SetSimulationMode(3);
            return discovery;
        });
    }
    ~EntryForms() override
    {
        ui::SetPromptFunction({});
        SetDiscoveryFactory({});
    }
    // The row must exist, as the result of Row() is used unchecked; tests assert RowCount() first
    // where it could differ.
    static std::string Address(TFormSelectMore& form, int row)
    {
        return form.Row(row)->EditAddress->text().toStdString();
    }
    static std::string Port(TFormSelectMore& form, int row) { return form.Row(row)->EditPort->text().toStdString(); }

    ZDHandler handler{nullptr, "Ferrovane/1.0"};
    std::filesystem::path libraryFolder = TAMBERON_FOLDER;
    std::vector<std::string> messages;
};

// Follows the row list through discovery, repeated discovery, growth of the window and removal.
// The steps build on each other, so the row counts depend on their order.
TEST_F(EntryForms, DiscoveringThreeDevicesFillsTheEmptyRowAndAddsTwo)
{
    TFormSelectMore form(nullptr, handler);
    form.show();
    ASSERT_EQ(form.RowCount(), 1);
    // The only row cannot be removed, so the form never runs out of rows.
    EXPECT_FALSE(form.Row(0)->ButtonRemoveMe->isEnabled());

    form.ButtonDiscover->click();
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(form.RowCount(), 3);
    EXPECT_EQ(Address(form, 0), "10.0.0.100");
    EXPECT_EQ(Port(form, 0), "8080");
    EXPECT_EQ(Address(form, 2), "10.0.0.102");
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(form.Row(row)->ButtonRemoveMe->isEnabled());
        // Rows are stacked without gaps: row 2 starts at twice the height of a row.
        EXPECT_EQ(form.Row(row)->y(), row * form.Row(0)->height());
    }

    // Discovering again: every device is in the list already.
    form.ButtonDiscover->click();
    // Each duplicate gets a message of its own; the first one does not end the run.
    EXPECT_EQ(messages, (std::vector<std::string>{"Error: The ZanDrolix '10.0.0.100' already exists in the list.",
                                                  "Error: The ZanDrolix '10.0.0.101' already exists in the list.",
                                                  "Error: The ZanDrolix '10.0.0.102' already exists in the list."}));
    EXPECT_EQ(form.RowCount(), 3);

    // Once the rows fill the scroll box, the window grows by a row's height per row, up to 800 pixels.
    for (int i = 0; i < 6; ++i)
        form.ButtonAddManually->click();
    // Nine rows at this point: three discovered and six added by hand.
    const int before = form.height();
    EXPECT_GT(before, 256);
    form.ButtonAddManually->click();
    EXPECT_EQ(form.height(), before + form.Row(0)->height());
    // Far more rows than fit, 50 in all, so the height must stop at its limit.
    for (int i = 0; i < 40; ++i)
        form.ButtonAddManually->click();
    EXPECT_EQ(form.height(), 800);
    // Later rows move up when one is removed, so removing index 3 repeatedly clears everything
    // behind the first three.
    while (form.RowCount() > 3)
        form.Row(3)->ButtonRemoveMe->click();

    // Rows can be removed down to the last one.
    form.Row(1)->ButtonRemoveMe->click();
    EXPECT_EQ(form.RowCount(), 2);
    EXPECT_EQ(Address(form, 1), "10.0.0.102");
    form.Row(0)->ButtonRemoveMe->click();
    ASSERT_EQ(form.RowCount(), 1);
    EXPECT_FALSE(form.Row(0)->ButtonRemoveMe->isEnabled());
    // The disabled button is not the only guard: a direct call is refused for the last row as
    // well.
    EXPECT_FALSE(form.RemoveRow(form.Row(0)));

    ZanDrolixConfigStruct entry;
    ASSERT_TRUE(form.GetRow(0, entry));
    EXPECT_STREQ(entry.address, "10.0.0.102");
    // The simulated ports rise with the addresses, 8080 to 8082, so this shows that the port moved
    // together with its address.
    EXPECT_EQ(entry.port, 8082);
    form.ButtonAddManuallyClick();
    EXPECT_FALSE(form.GetRow(1, entry)); // empty address
    EXPECT_FALSE(form.GetRow(99, entry));
}

// Compares each heading with the field below it in the first row, at three window layouts.
// Position, width and room for the text are checked, since a heading can be aligned and still be
// cut off.
TEST_F(EntryForms, HeadingsStandWholeOverTheirFields)
{
    TFormSelectMore form(nullptr, handler);
    form.show();
    // Layout changes are applied through events; measuring before they are processed would read
    // old positions.
    QCoreApplication::processEvents();
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const TFormSelectMoreSubform* row = form.Row(0);
        const std::pair<const char*, const QWidget*> columns[] = {{"LabelRemoteAddress", row->EditAddress},
                                                                  {"LabelTcpPort", row->EditPort},
                                                                  {"LabelLoginUser", row->EditUserName},
                                                                  {"LabelLoginPassword", row->EditPassword}};
        for (const auto& [name, field] : columns) {
            const auto* heading = form.findChild<QLabel*>(QString::fromUtf8(name));
            // A failed ASSERT leaves only this lambda, so the remaining layouts are still checked.
            ASSERT_NE(heading, nullptr) << name;
            // Heading and field may have different parents, so both are mapped into the form's
            // coordinates before they are compared.
            const QRect headingAt(heading->mapTo(&form, QPoint(0, 0)), heading->size());
            const QRect fieldAt(field->mapTo(&form, QPoint(0, 0)), field->size());
            EXPECT_EQ(headingAt.left(), fieldAt.left()) << name;
            EXPECT_EQ(headingAt.width(), fieldAt.width()) << name;
            // The text's width in the label's own font must fit inside its contents, otherwise it
            // would be clipped.
            EXPECT_LE(heading->fontMetrics().horizontalAdvance(heading->text()), heading->contentsRect().width()) << name;
            EXPECT_TRUE(heading->isVisible()) << name;
        }
    };
    check("at the default size");
    form.resize(form.minimumWidth(), form.height());
    QCoreApplication::processEvents();
    check("at the least width");
    // With 13 rows the scroll bar takes part of the width from the rows, and the headings have to
    // follow.
    for (int n = 0; n < 12; ++n)
        form.AddRow(std::string(), DefaultHttpPort, false);
    form.resize(form.width() + 150, form.height());
    QCoreApplication::processEvents();
    check("with a scroll bar, wider");
}

TEST_F(EntryForms, ADuplicateIsReportedAndTheOtherDevicesAreStillAdded)
{
    TFormSelectMore form(nullptr, handler);
    // Entered by hand as the second simulated device, so the duplicate sits in the middle of the
    // discovered list and the devices on both sides of it must still arrive.
    form.Row(0)->EditAddress->setText("10.0.0.101");
    form.Row(0)->EditPort->setText("8081");
    form.ButtonDiscoverClick();
    EXPECT_EQ(messages, std::vector<std::string>{"Error: The ZanDrolix '10.0.0.101' already exists in the list."});
    ASSERT_EQ(form.RowCount(), 3);
    EXPECT_EQ(Address(form, 1), "10.0.0.100");
    EXPECT_EQ(Address(form, 2), "10.0.0.102");
    // Addresses are matched without regard to letter case, ports as numbers.
    form.Row(0)->EditAddress->setText("Station.Example");
    EXPECT_TRUE(form.Row(0)->Matches("station.EXAMPLE", 8081));
    EXPECT_FALSE(form.Row(0)->Matches("station.example", 8080));
    // Row 0 holds this address and port already, differing only in letter case, and AddRow()
    // reports that with 2.
    EXPECT_EQ(form.AddRow("STATION.example", 8081, false), 2);
}

TEST_F(EntryForms, With998DevicesInTheMonitorOnlyTwoMoreCanBeAdded)
{
    // Devices without an address fail their first connect at once and then wait.
    ZanDrolixConfigStruct empty;
    // The returned index counts up from 0, which also shows that entries without an address are
    // not taken for duplicates of each other.
    for (int i = 0; i < 998; ++i)
        ASSERT_EQ(handler.AddDevice(empty, false), i);
    TFormSelectMore form(nullptr, handler);
    form.ButtonDiscoverClick();
    EXPECT_EQ(messages, std::vector<std::string>{"Error: A maximum of 2 ZanDrolix are allowed to be added."});
    // The limit is 1000 devices in all. The empty row counts as one of the two free places: it
    // takes the first device, one row is added for the second, and the third is dropped.
    ASSERT_EQ(form.RowCount(), 2);
    EXPECT_EQ(Address(form, 1), "10.0.0.101");
}

// The validity text is recalculated with every change of a field, so each check follows directly
// after setText() without a confirmation.
TEST_F(EntryForms, RowsAreValidatedWhileTheUserTypes)
{
    ZanDrolixConfigStruct watched;
    watched.address = "127.0.0.1";
    watched.port = 1; // nothing answers there
    ASSERT_GE(handler.AddDevice(watched, false), 0);
    TFormSelectMore form(nullptr, handler);
    TFormSelectMoreSubform* row = form.Row(0);
    // A fresh row has an empty address and is therefore invalid from the start.
    EXPECT_EQ(row->ValidityText(), "The remote address is invalid. It should be an IP-address or DNS name.");
    row->EditAddress->setText("plc-7.example");
    EXPECT_EQ(row->ValidityText(), "Configuration is OK.");
    EXPECT_EQ(row->EditAddress->toolTip(), "");
    // The values directly outside the range 1 to 65535, and one that is not a number.
    for (const char* port : {"0", "65536", "ab"}) {
        row->EditPort->setText(port);
        EXPECT_FALSE(row->PortIsValid()) << port;
        EXPECT_EQ(row->ValidityText(), "The TCP port is invalid. It should be a number between 1 and 65535.") << port;
        // The light red background is what the message of the Ok button calls red-marked.
        EXPECT_EQ(row->EditPort->palette().color(QPalette::Base), QColor(255, 128, 128)) << port;
    }
    // The address and port of a device the monitor watches already.
    row->EditAddress->setText("127.0.0.1");
    row->EditPort->setText("1");
    // Each field is valid by itself here; it is the pair that collides with a device in the
    // handler, not with another row of the form.
    EXPECT_EQ(row->EditAddress->toolTip(),
              "The entered configuration already exists. Please specify a unique Address/Port combination.");
    form.ButtonOkClick();
    EXPECT_EQ(messages, std::vector<std::string>{"Error: The red-marked input field(s) contain an invalid value. "
                                                 "Correct it before proceeding."});
    // The form is not closed: its result keeps the initial 0, which is also the value of a
    // rejected dialog.
    EXPECT_EQ(form.result(), 0);
    // Another port alone makes the pair unique again, so the same address is now accepted.
    row->EditPort->setText("8000");
    messages.clear();
    form.ButtonOkClick();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(EntryForms, CopyActionsShowPasswordsAndSelection)
{
    TFormSelectMore form(nullptr, handler);
    // The form has to be shown because isVisible() is false for every child of a hidden window.
    form.show();
    form.ButtonAddManuallyClick();
    form.ButtonAddManuallyClick();
    // Without a selected row there is no source to copy from, so the action only reports that.
    form.Copyselectedporttoothers1Click();
    EXPECT_EQ(messages, std::vector<std::string>{"Please select a configuration."});

    TFormSelectMoreSubform* source = form.Row(1);
    form.SelectRow(source);
    EXPECT_TRUE(source->ShapeSelected->isVisible());
    EXPECT_FALSE(form.Row(0)->Selected());
    source->EditPort->setText("0");
    messages.clear();
    form.Copyselectedporttoothers1Click();
    EXPECT_EQ(messages, std::vector<std::string>{"Error: Invalid port number, should be in range 1..65535."});
    // An invalid port is not passed on: the other row keeps its default of 80.
    EXPECT_EQ(Port(form, 0), "80");

    source->EditPort->setText("8088");
    source->EditUserName->setEditText("admin");
    source->EditPassword->setText("pw");
    source->CheckBoxIgnore->setChecked(true);
    form.Copyselectedporttoothers1Click();
    form.Copyselectedusernametoothers1Click();
    form.Copyselectedpasswordtoothers1Click();
    form.Copyselectedignorecheckboxtoothers1Click();
    // The source is row 1, so the copies must arrive both before and after it.
    for (int row : {0, 2}) {
        EXPECT_EQ(Port(form, row), "8088");
        EXPECT_EQ(form.Row(row)->EditUserName->currentText(), "admin");
        EXPECT_EQ(form.Row(row)->EditPassword->text(), "pw");
        EXPECT_TRUE(form.Row(row)->CheckBoxIgnore->isChecked());
    }

    EXPECT_EQ(source->EditPassword->echoMode(), QLineEdit::Password);
    form.Showpasswords1->trigger();
    EXPECT_EQ(source->EditPassword->echoMode(), QLineEdit::Normal);
    // Opened again, the passwords are hidden.
    form.hide();
    form.show();
    EXPECT_FALSE(form.Showpasswords1->isChecked());
    EXPECT_EQ(source->EditPassword->echoMode(), QLineEdit::Password);
}

TEST_F(EntryForms, SingleEntryFormDiscoversOneAndDefaultsThePort)
{
    TFormSelect form(nullptr);
    EXPECT_EQ(form.EditPortNumber->text(), "80");
    // The user names are offered in a list, but the field remains editable.
    ASSERT_EQ(form.EditUserName->count(), 2);
    EXPECT_EQ(form.EditUserName->itemText(0), "user");
    EXPECT_EQ(form.EditUserName->itemText(1), "admin");
    form.DiscoverIPNrButton->click();
    EXPECT_EQ(form.EditAddress->text(), "10.0.0.100");
    EXPECT_EQ(form.EditPortNumber->text(), "8080");
    // One above the largest port. Button1 replaces it with the default of 80 without a message;
    // the count of one message further down confirms that.
    form.EditPortNumber->setText("65536");
    form.Button1->click();
    EXPECT_EQ(form.EditPortNumber->text(), "80");

    // A library that cannot be used: its reason, and the fields stay.
    libraryFolder = Stubs / "wrongversion";
    form.DiscoverIPNrButtonClick();
    ASSERT_EQ(messages.size(), 1u);
    // rfind() with position 0 tests for a prefix, leaving out the version details that follow in
    // the message.
    EXPECT_EQ(messages[0].rfind("Error: Version of library 'libTamberon.so' does not match.", 0), 0u);
    EXPECT_EQ(form.EditAddress->text(), "10.0.0.100");
}

// Covers the way from the main window's buttons through the real entry forms to the handler. It
// does not use the fixture, so it sets and clears the hooks itself.
TEST(EntryFormsInMainWindow, AddAndEditGoThroughTheEntryForms)
{
    testsupport::TempDir dir;
    SettingsPaths paths{dir.path(), dir / "config.ini", dir / "config_20261217_080000.ini"};
    InstallEntryForms();
    int selects = 0;
    // Plays the user for both entry forms, told apart by their type: the first adds a device, the
    // second changes its port.
    ui::SetPromptFunction([&](QDialog& dialog) {
        if (auto* more = qobject_cast<TFormSelectMore*>(&dialog)) {
            more->Row(0)->EditAddress->setText("127.0.0.1");
            more->Row(0)->EditPort->setText("1"); // nothing answers there
            more->Row(0)->EditUserName->setEditText("admin");
            more->ButtonOkClick();
            // ButtonOkClick() sets the result only if the input is valid, so returning it makes a
            // refused entry visible as a missing device.
            return more->result();
        }
        if (auto* single = qobject_cast<TFormSelect*>(&dialog)) {
            // Counts the openings, which proves that editing really went through this form.
            ++selects;
            EXPECT_EQ(single->EditAddress->text(), "127.0.0.1");
            EXPECT_EQ(single->EditPortNumber->text(), "1");
            EXPECT_EQ(single->EditUserName->currentText(), "admin");
            single->EditPortNumber->setText("2");
            return int(QDialog::Accepted);
        }
        // Any other dialog is declined, so an unexpected question cannot change the devices
        // unnoticed.
        return int(QDialog::Rejected);
    });
    {
        // The inner block destroys the main window while the hooks are still set; they are cleared
        // only afterwards.
        TFormMain form(&paths);
        form.ButtonAddClick();
        ASSERT_EQ(form.Devices()->rowCount(), 1);
        char address[64] = {};
        std::uint16_t port = 0;
        ASSERT_EQ(form.Handler()->GetAddressAndPort(0, address, sizeof address, &port), 0);
        EXPECT_STREQ(address, "127.0.0.1");
        EXPECT_EQ(port, 1);
        // Editing works on the selected row, so the new device has to be selected first.
        form.ListViewDevices->selectRow(0);
        form.ButtonEditClick();
        EXPECT_EQ(selects, 1);
        ASSERT_EQ(form.Handler()->GetAddressAndPort(0, address, sizeof address, &port), 0);
        // The change reached the handler under the same index 0, with the port typed into the edit
        // form.
        EXPECT_EQ(port, 2);
    }
    ui::SetPromptFunction({});
    // Empty functions take back what InstallEntryForms() set, so later tests do not inherit the
    // forms.
    TFormMain::SetEntryForms({}, {});
}

TEST(DrawCell, FillsTheBackgroundAndDrawsTheIndentedText)
{
    QImage image(100, 20, QImage::Format_RGB32);
    // White differs from the blue of the cell, so the corner checks show that DrawCell() filled
    // the whole rectangle itself.
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_EQ(DrawCell(painter, QRect(0, 0, 100, 20), 50, Qt::black, Qt::blue, "WWWW", Qt::AlignLeft | Qt::AlignVCenter),
              0);
    // Painting is finished before the pixels are read back.
    painter.end();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(99, 19), QColor(Qt::blue));
    // No text left of the indent, some right of it.
    bool textLeft = false, textRight = false;
    // Every pixel that is not pure blue counts as text, including the blended edges of the
    // letters. The border is the indent of 50: column 49 belongs to the left side, column 50 to
    // the right.
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 20; ++y)
            if (image.pixelColor(x, y) != QColor(Qt::blue))
                (x < 50 ? textLeft : textRight) = true;
    EXPECT_FALSE(textLeft);
    EXPECT_TRUE(textRight);
}

} // namespace
