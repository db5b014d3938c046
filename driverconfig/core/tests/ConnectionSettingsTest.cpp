// The form's values checked and stored into the configuration tree, written to a file, and read back
// by the driver's own reading of its configuration.
#include "driverconfig/core/ConfigTree.h"
#include "driverconfig/core/ConnectionSettings.h"

#include "driver/common/DriverConfig.h"
#include "driver/common/SyntaxParser.h"
#include "tools/testsupport/TempDir.h"
#include "TreeKeys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace rostavel {
namespace {

namespace key = quandrix::configkey;

// One row of the check table: the form's values and the outcome expected from them. A row that
// fails leaves storedPort empty, because the port is compared only after a successful store.
struct CheckCase {
    const char* what;
    ConnectionSettings settings;
    SettingsField field;
    std::string_view message;
    std::string storedPort; // on success
};

// Starts from the design values, which pass the checks, so a row fails only through what its
// change sets.
ConnectionSettings With(auto change)
{
    ConnectionSettings settings;
    change(settings);
    return settings;
}

// Two rows carry a second fault, the port "x", to fix the order: a blank address is reported
// before it, and so is a blank password. The address is only checked for being blank, so "not
// checked" passes, and a blank password matters only with a login.
TEST(CheckAndStore, TheChecksInTheirOrder)
{
    const CheckCase cases[] = {
        {"design values", {}, SettingsField::None, {}, "38890"},
        {"blank address", With([](auto& s) { s.ipNr = " \t\r\n"; s.portNr = "x"; }), SettingsField::IpNr, texts::NoIpNr, ""},
        {"empty address", With([](auto& s) { s.ipNr = ""; }), SettingsField::IpNr, texts::NoIpNr, ""},
        {"any other address text", With([](auto& s) { s.ipNr = "not checked"; }), SettingsField::None, {}, "38890"},
        {"blank password with login", With([](auto& s) { s.usePassword = true; s.password = "  "; s.portNr = "x"; }),
         SettingsField::Password, texts::InvalidPassword, ""},
        {"over-long password with login", With([](auto& s) { s.usePassword = true; s.password.assign(1024, 'a'); }),
         SettingsField::Password, texts::InvalidPassword, ""},
        {"blank password without login", With([](auto& s) { s.password = " "; }), SettingsField::None, {}, "38890"},
        {"highest port", With([](auto& s) { s.portNr = "65535"; }), SettingsField::None, {}, "65535"},
        {"port out of range", With([](auto& s) { s.portNr = "65536"; }), SettingsField::PortNr, texts::InvalidPort, ""},
        {"port with blanks", With([](auto& s) { s.portNr = " 38890 "; }), SettingsField::None, {}, "38890"},
        {"hexadecimal port", With([](auto& s) { s.portNr = "0x9000"; }), SettingsField::None, {}, "36864"},
        {"leading zeros", With([](auto& s) { s.portNr = "000080"; }), SettingsField::None, {}, "80"},
        {"port and more", With([](auto& s) { s.portNr = "80 x"; }), SettingsField::PortNr, texts::InvalidPort, ""},
        {"empty port", With([](auto& s) { s.portNr = ""; }), SettingsField::PortNr, texts::InvalidPort, ""},
    };
    for (const CheckCase& c : cases) {
        StorageNode root;
        // A key already in the tree makes a partial store visible: after a failed check it must
        // still be the only one.
        SetTextValue(root, "Before", "1");
        quandrix::SyntaxParser parser;
        const StoreResult result = CheckAndStore(c.settings, root, parser);
        EXPECT_EQ(result.field, c.field) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
        if (c.field != SettingsField::None) {
            EXPECT_EQ(Keys(root), std::vector<std::string> {"Before"}) << c.what; // nothing stored
            continue;
        }
        // The port is stored as the number parsed, not as typed: "000080" becomes "80", and
        // "0x9000" becomes 9 * 4096 = 36864. The address is stored exactly as given.
        EXPECT_EQ(root.GetTextValue({key::PortNr}), c.storedPort) << c.what;
        EXPECT_EQ(root.GetTextValue({key::IpNr}), c.settings.ipNr) << c.what;
    }
}

TEST(CheckAndStore, KeyOrderUnknownKeysAndThePasswordOnlyWithALogin)
{
    StorageNode root;
    // The password and port keys start in front of the unknown one. Storing replaces each and
    // appends it, so "Unknown" ends up first and the tool's keys follow in the order they are
    // written.
    SetTextValue(root, key::Password, "old");
    SetTextValue(root, key::PortNr, "1");
    SetTextValue(root, "Unknown", "kept");
    quandrix::SyntaxParser parser;

    ConnectionSettings settings;
    settings.usePassword = true;
    settings.password = "s3cret";
    ASSERT_TRUE(CheckAndStore(settings, root, parser).Ok());
    EXPECT_EQ(Keys(root), (std::vector<std::string> {"Unknown", "IpNr", "Networknr", "ConnectTimeout", "PortNr",
                                                     "UsePassword", "Usernamecode", "password"}));
    EXPECT_NE(root.GetTextValue({key::Password}), "s3cret"); // scrambled
    // Equality holds only because each value survives the way through text: the port is already
    // plain decimal, the time-out lies within its range, and the password is unscrambled on
    // reading.
    EXPECT_EQ(ReadSettings(root), settings);

    // The settings still hold the password, so it is the login flag alone that removes the key
    // from the tree.
    settings.usePassword = false;
    ASSERT_TRUE(CheckAndStore(settings, root, parser).Ok());
    EXPECT_EQ(root.FindPath({key::Password}), nullptr);
    EXPECT_EQ(root.GetTextValue({key::UsePassword}), "0");
}

TEST(ReadSettings, DefaultsForMissingKeysAndOutOfRangeValues)
{
    StorageNode root;
    // For an empty tree just the address and the port differ from the design values: ReadSettings
    // gives an empty text and the 0 of a missing number. The time-out of 0 turns into 240, which
    // is the design value again.
    ConnectionSettings expected;
    expected.ipNr = "";
    expected.portNr = "0";
    EXPECT_EQ(ReadSettings(root), expected);

    // Both ends of the range, 1 and 255, pass unchanged. 0 and below fall back to the default and
    // not to the minimum, while values above the range stop at 255.
    const std::pair<const char*, int> timeouts[] = {{"0", 240}, {"-3", 240}, {"1", 1}, {"255", 255}, {"999", 255}};
    for (const auto& [text, shown] : timeouts) {
        SetTextValue(root, key::ConnectTimeout, text);
        EXPECT_EQ(ReadSettings(root).connectTimeout, shown) << text;
    }
    // 3 and 1 are the last valid indexes of the four networks and the two user names. Any number
    // other than 0 counts as a login in use, so 7 does too.
    SetTextValue(root, key::Networknr, "3");
    SetTextValue(root, key::Usernamecode, "1");
    SetTextValue(root, key::UsePassword, "7");
    SetTextValue(root, key::PortNr, "0x9000"); // written by hand or by an older tool: the driver reads 0
    ConnectionSettings read = ReadSettings(root);
    EXPECT_EQ(read.networkNr, 3);
    EXPECT_EQ(read.userNameCode, 1);
    EXPECT_TRUE(read.usePassword);
    EXPECT_EQ(read.portNr, "0");
    // 4 is one past the last network and -1 lies before the first user name; both fall back to
    // index 0.
    SetTextValue(root, key::Networknr, "4");
    SetTextValue(root, key::Usernamecode, "-1");
    read = ReadSettings(root);
    EXPECT_EQ(read.networkNr, 0);
    EXPECT_EQ(read.userNameCode, 0);
}

TEST(LoadSettings, TheDriverReadsWhatWasSaved)
{
    testsupport::TempDir dir;
    const auto path = dir / "Quandrix Cfg.bin";
    quandrix::SyntaxParser parser;

    // No file: the design values go into the tree, nothing is written.
    StorageNode root;
    // The loaded values equal the design values after a trip through the tree, since LoadSettings
    // stores them there and reads them back.
    ConnectionSettings shown = LoadSettings(root, path, parser);
    EXPECT_EQ(shown, ConnectionSettings {});
    EXPECT_FALSE(std::filesystem::exists(path));

    // Each value differs from its design value, so a setting that is not stored or not read back
    // shows up below. The password holds a two-byte UTF-8 character and a space, which have to
    // survive scrambling.
    shown.ipNr = "head-station.example";
    shown.portNr = "0x9000";
    shown.networkNr = 2;
    shown.connectTimeout = 17;
    shown.usePassword = true;
    shown.userNameCode = 1;
    shown.password = "pa\xC3\xA4ss word!";
    ASSERT_TRUE(CheckAndStore(shown, root, parser).Ok());
    // Added after the store, this key stands last in the file. The second store below moves the
    // tool's keys behind it, which is why it comes first at the end of the test.
    SetTextValue(root, "Unknown", "kept"); // as if another program had put it there
    ASSERT_EQ(SaveConfigTree(root, path), 0);

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const quandrix::DriverConfig driver = quandrix::DriverConfig::Load(path);
    EXPECT_EQ(driver.GetIpNr(), "head-station.example");
    // The driver gets the port because the text stored is "36864"; "0x9000" would read as 0.
    EXPECT_EQ(driver.GetPortNr(), 36864);
    EXPECT_EQ(driver.GetNetworkNr(), 2);
    EXPECT_EQ(driver.GetConnectTimeout(), 17);
    EXPECT_EQ(driver.GetUsePassword(), 1);
    // The driver gives the name in lower case, while the form's list shows "Admin".
    EXPECT_EQ(driver.GetUserName(), "admin");
    EXPECT_EQ(driver.GetPassword(), "pa\xC3\xA4ss word!");

    // Loaded again, edited without a login and saved: the unknown key stays, the password goes.
    StorageNode again;
    ConnectionSettings reloaded = LoadSettings(again, path, parser);
    // The form held the port as typed, but the tree returns it in decimal, so the expected text
    // changes before the comparison.
    shown.portNr = "36864";
    EXPECT_EQ(reloaded, shown);
    reloaded.usePassword = false;
    ASSERT_TRUE(CheckAndStore(reloaded, again, parser).Ok());
    ASSERT_EQ(SaveConfigTree(again, path), 0);
    const quandrix::DriverConfig withoutLogin = quandrix::DriverConfig::Load(path);
    EXPECT_EQ(withoutLogin.GetUsePassword(), 0);
    // The key is gone from the file, so the driver reports no password at all and not an empty
    // one.
    EXPECT_EQ(withoutLogin.GetPassword(), std::nullopt);
    EXPECT_EQ(withoutLogin.Tree()->GetTextValue({"Unknown"}), "kept");
    EXPECT_EQ(Keys(*withoutLogin.Tree()).front(), "Unknown");
}

TEST(LoadSettings, ADamagedFileShowsTheDesignValues)
{
    testsupport::TempDir dir;
    StorageNode good;
    SetTextValue(good, key::IpNr, "10.1.2.3");
    SetTextValue(good, key::PortNr, "1234");
    ASSERT_EQ(SaveConfigTree(good, dir / "cfg.bin"), 0);
    std::string bytes = testsupport::readFile(dir / "cfg.bin");
    // Cutting the last three bytes leaves a file that starts correctly but ends too early, so the
    // failure comes after part of it could be read. None of its address or port may show up in the
    // form.
    const auto cut = dir.write("cut.bin", bytes.substr(0, bytes.size() - 3));

    quandrix::SyntaxParser parser;
    StorageNode root;
    EXPECT_EQ(LoadSettings(root, cut, parser), ConnectionSettings {});
    // The root still holds the design values from the call before. An empty path empties it again,
    // and they are stored anew.
    EXPECT_EQ(LoadSettings(root, "", parser), ConnectionSettings {});
}

} // namespace
} // namespace rostavel
