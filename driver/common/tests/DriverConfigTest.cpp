/*
 * Builds small key and value trees, saves them with SaveDriverConfig and reads them back through
 * DriverConfig, or hands a tree straight to its constructor where no file is needed. The checks
 * pin the result codes that tell "nothing loaded" from "key missing", the fallback timeout, the
 * user names behind the codes, the password step and the mode of the saved file. A password has to
 * be scrambled before it is stored, since GetPassword undoes that step.
 */
#include "driver/common/DriverConfig.h"

#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quandrix;

namespace {

// A failed save is recorded with EXPECT, because ASSERT needs a function that returns void; the
// path is returned in either case.
std::filesystem::path WriteConfig(const testsupport::TempDir& dir,
                                  std::initializer_list<std::pair<std::string_view, std::string>> values)
{
    StorageNode root;
    for (const auto& [key, value] : values)
        root.SetValue(key, value);
    const auto path = dir / "QVM.cfg";
    EXPECT_EQ(SaveDriverConfig(root, path), 0);
    return path;
}

TEST(DriverConfig, ReadsEveryKey)
{
    testsupport::TempDir dir;
    // The numbers are stored as text and converted by the getters, and user name code 1 comes back
    // as "admin". The comma and blank in the password show that it is not split on the way.
    const auto path = WriteConfig(dir, {{"IpNr", "192.168.1.20"},
                                        {"PortNr", "38890"},
                                        {"UsePassword", "1"},
                                        {"Usernamecode", "1"},
                                        {"password", *ScrambleDriverPassword("s3cret, with comma")},
                                        {"Networknr", "2"},
                                        {"ConnectTimeout", "30"}});
    const DriverConfig config = DriverConfig::Load(path);
    EXPECT_TRUE(config.IsLoaded());
    EXPECT_EQ(config.GetIpNr(), std::optional<std::string>("192.168.1.20"));
    EXPECT_EQ(config.GetPortNr(), 38890);
    EXPECT_EQ(config.GetUsePassword(), 1);
    EXPECT_EQ(config.GetUserName(), std::optional<std::string>("admin"));
    EXPECT_EQ(config.GetPassword(), std::optional<std::string>("s3cret, with comma"));
    EXPECT_EQ(config.GetNetworkNr(), 2);
    EXPECT_EQ(config.GetConnectTimeout(), 30);
}

TEST(DriverConfig, MissingKeysAndNoConfiguration)
{
    testsupport::TempDir dir;
    // Without a tree the numeric getters give -1, while a loaded tree that lacks the key gives -2.
    // The timeout makes no such difference and falls back to 240 in both cases.
    const DriverConfig notLoaded;
    const DriverConfig empty = DriverConfig::Load(WriteConfig(dir, {{"Unrelated", "1"}}));
    const DriverConfig absent = DriverConfig::Load(dir / "absent.cfg");

    EXPECT_EQ(notLoaded.GetPortNr(), -1);
    EXPECT_EQ(notLoaded.GetUsePassword(), -1);
    EXPECT_EQ(notLoaded.GetNetworkNr(), -1);
    EXPECT_EQ(notLoaded.GetConnectTimeout(), 240);
    EXPECT_EQ(notLoaded.GetIpNr(), std::nullopt);
    EXPECT_EQ(notLoaded.GetPassword(), std::nullopt);

    for (const DriverConfig* config : {&empty, &absent}) {
        EXPECT_EQ(config->GetPortNr(), -2);
        EXPECT_EQ(config->GetUsePassword(), -2);
        EXPECT_EQ(config->GetNetworkNr(), -2);
        EXPECT_EQ(config->GetConnectTimeout(), 240);
        EXPECT_EQ(config->GetIpNr(), std::nullopt);
        EXPECT_EQ(config->GetUserName(), std::nullopt);
        EXPECT_EQ(config->GetPassword(), std::nullopt);
    }
    // Loading an absent file still yields a tree, just one without children, so Tree() can be
    // followed here.
    EXPECT_EQ(absent.Tree()->ChildCount(), 0u);
}

TEST(DriverConfig, UserNameCodes)
{
    // Codes outside 0 to 2 have no name. "0x1" counts as 0, hence "user": the decimal conversion
    // stops at the x.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"0", "user"}, {"1", "admin"}, {"2", "veldquarn"}, {"3", std::nullopt}, {"-1", std::nullopt},
        {"0x1", "user"},
    };
    for (const auto& [code, name] : cases) {
        // The constructor takes the tree over, so the loop needs a new root for the next code.
        auto root = std::make_unique<StorageNode>();
        root->SetValue("Usernamecode", code);
        EXPECT_EQ(DriverConfig(std::move(root)).GetUserName(), name) << code;
    }
}

TEST(DriverConfig, DamagedOrForeignFilesGiveAnEmptyTree)
{
    testsupport::TempDir dir;
    const auto good = WriteConfig(dir, {{"IpNr", "10.0.0.1"}, {"PortNr", "38890"}, {"UsePassword", "0"}});
    const std::string bytes = testsupport::readFile(good);
    // The cut falls in the last record and leaves the earlier keys whole.
    // StorageNode::LoadFromFile would keep such children, but LoadDriverConfig drops them, so a
    // damaged file never gives half a configuration.
    const auto truncated = dir.write("truncated.cfg", bytes.substr(0, bytes.size() - 3));
    const auto foreign = dir.write("foreign.cfg", "[Settings]\nIpNr=10.0.0.1\n");
    for (const auto& path : {truncated, foreign}) {
        const auto root = LoadDriverConfig(path);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->ChildCount(), 0u) << path;
    }
}

TEST(DriverConfig, PasswordStep)
{
    // The stored form is fixed: the configuration tool writes it and existing files hold it.
    EXPECT_EQ(*ScrambleDriverPassword("A"), std::string(1, static_cast<char>(0xC7)));
    // Zero is left out because stored text ends at a NUL. For the same reason none of the other
    // 255 byte values may scramble to zero, or the stored password would be cut short.
    std::string every;
    for (int c = 1; c < 256; ++c)
        every += static_cast<char>(c);
    const std::string stored = *ScrambleDriverPassword(every);
    EXPECT_EQ(stored.find('\0'), std::string::npos);
    EXPECT_EQ(UnscrambleDriverPassword(stored), every);

    // The limit is 1023 bytes in both directions; one byte more gives no result instead of a
    // shortened password.
    EXPECT_TRUE(UnscrambleDriverPassword(std::string(1023, 'x')).has_value());
    EXPECT_FALSE(UnscrambleDriverPassword(std::string(1024, 'x')).has_value());
    EXPECT_FALSE(ScrambleDriverPassword(std::string(1024, 'x')).has_value());

    // A stored password over the limit reads like a missing one.
    auto root = std::make_unique<StorageNode>();
    root->SetValue("password", std::string(1024, 'x'));
    EXPECT_EQ(DriverConfig(std::move(root)).GetPassword(), std::nullopt);
}

TEST(DriverConfig, SavedFileIsPrivate)
{
    testsupport::TempDir dir;
    const auto path = dir.write("QVM.cfg", "old");
    // The old file starts out readable by group and others, so the save must narrow the mode and
    // not merely keep it.
    std::filesystem::permissions(path, std::filesystem::perms(0644));
    StorageNode root;
    root.SetValue("password", *ScrambleDriverPassword("pw"));
    ASSERT_EQ(SaveDriverConfig(root, path), 0);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(DriverConfig::Load(path).GetPassword(), std::optional<std::string>("pw"));

    // A file that did not exist before must get the same mode, whatever default the process has.
    const auto fresh = dir / "new.cfg";
    ASSERT_EQ(SaveDriverConfig(root, fresh), 0);
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
