// The settings and their file: reading the options and the device entries, writing them back from
// the device handler, and the summary lines of the debug window.
#include "monitor/base/PasswordEncoding.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/MonitorSettings.h"
#include "platform/vcl/IniFile.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace monitor;
using namespace monitor::forms;

// Gives a password in the encoded form that the file holds, so a test can put it into ini text and
// compare what ReadDevices returns with the plain password.
std::string Stored(const char* password)
{
    return EncodeStoredPassword(password, true).value();
}

TEST(MonitorSettings, DeviceEntriesAreReadWithGapsAndIncompleteOnesDropped)
{
    testsupport::TempDir dir;
    // Entries 4 and 8 are missing, which must not end the reading. Entry 5 has port 0, entry 6 an
    // empty host and entry 7 port 70000, above the 65535 a port can hold, so of the five entries
    // only 3 and 9 remain.
    const auto path = dir.write("config.ini", "[RemoteHosts]\r\nHost3=10.1.2.3\r\nPort3=80\r\n"
                                              "Host5=station5\r\nPort5=0\r\n"
                                              "Host6=\r\nPort6=81\r\n"
                                              "Host7=station7\r\nPort7=70000\r\n"
                                              "Host9=station9\r\nPort9=8080\r\nUser9=admin\r\nPass9=" +
                                                  Stored("s3cr=t;") + "\r\nIgnoreSysWarnings9=1\r\n");
    const vcl::IniFile file(path);
    const std::vector<DeviceEntry> entries = MonitorSettings::ReadDevices(file);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].number, 3u);
    EXPECT_EQ(entries[0].host, "10.1.2.3");
    EXPECT_EQ(entries[0].port, 80);
    // Entry 3 has only a host and a port; the keys it lacks read as empty texts and false.
    EXPECT_EQ(entries[0].user, "");
    EXPECT_EQ(entries[0].password, "");
    EXPECT_FALSE(entries[0].ignoreSystemWarnings);
    EXPECT_EQ(entries[1].host, "station9");
    EXPECT_EQ(entries[1].user, "admin");
    // The characters = and ; have a meaning of their own in ini text, so this password also shows
    // that the encoding carries them through unchanged.
    EXPECT_EQ(entries[1].password, "s3cr=t;");
    EXPECT_TRUE(entries[1].ignoreSystemWarnings);
}

TEST(MonitorSettings, OptionsAreReadOverTheDefaultsAndAnEmptyLanguageIsNotTaken)
{
    testsupport::TempDir dir;
    const auto path = dir.write("config.ini", "[Language]\r\nCurrentLanguage=\r\n[Options]\r\nRefreshEnabled=0\r\n"
                                              "ResponseTimeout=7000\r\nEnableSound=5\r\nRemoteUpdateShowState=2\r\n");
    HandlerSettings live;
    MonitorSettings settings(live);
    settings.ReadOptions(vcl::IniFile(path));
    const SettingsRecord record = settings.Record();
    // The key is present but empty, which counts as not set: the default stays.
    EXPECT_EQ(record.currentLanguage, "English");
    EXPECT_FALSE(record.refreshEnabled);
    // RefreshInterval is not in the file at all, so this is the default.
    EXPECT_EQ(record.refreshInterval, 10);
    EXPECT_EQ(record.responseTimeout, 7000);
    EXPECT_EQ(live.responseTimeoutMs.load(), 7000u); // the engine reads it from there
    // The file says 5: a switch is on for a number other than 1 too.
    EXPECT_TRUE(record.enableSound);
    EXPECT_EQ(record.remoteUpdateShowState, 2);
    EXPECT_FALSE(record.minimizedStayOnTop);

    // A missing file gives the defaults.
    MonitorSettings fresh(live);
    // The shared live settings still hold the 7000 of the first read when fresh is built on them;
    // the 5000 expected next shows that this value does not carry over.
    fresh.ReadOptions(vcl::IniFile(dir / "missing.ini"));
    EXPECT_EQ(fresh.Record().responseTimeout, 5000);
    EXPECT_TRUE(MonitorSettings::ReadDevices(vcl::IniFile(dir / "missing.ini")).empty());
}

TEST(MonitorSettings, WritingKeepsPasswordsAndLeavesNoKeysOfRemovedDevices)
{
    testsupport::TempDir dir;
    // Entry 12 is unknown to the handler below, so writing has to remove its keys, while the
    // comment line has to survive.
    const auto path = dir.write("config.ini", "; kept comment\r\n[RemoteHosts]\r\nHost12=old\r\nPort12=1\r\n");
    ::chmod(path.c_str(), 0644);
    // Declared before the handler and the settings, which both refer to it, so that it is
    // destroyed after them.
    HandlerSettings live;
    ZDHandler handler(&live, "test");
    const std::string longPassword(200, 'x');
    // The passwords cover a space, an equals sign, a non-ASCII letter, an empty text and 200
    // characters. The last one points into longPassword, which therefore has to outlive this
    // array.
    const struct {
        const char* address;
        const char* user;
        const char* password;
        bool ignore;
    } devices[] = {{"127.0.0.1", "admin", "pa ss=wörd", true}, {"127.0.0.2", "", "", false},
                   {"127.0.0.3", "op", longPassword.c_str(), false}};
    for (const auto& device : devices) {
        ZanDrolixConfigStruct config;
        config.address = device.address;
        config.port = 9; // nothing answers: the devices stay unconnected
        config.userName = device.user;
        config.password = device.password;
        config.ignoreSystemWarnings = device.ignore;
        ASSERT_GE(handler.AddDevice(config, false), 0);
    }
    ASSERT_GE(handler.RemoveDevice(1), 0);

    MonitorSettings settings(live);
    settings.SetMinimizedStayOnTop(true);
    std::string error;
    ASSERT_TRUE(settings.WriteFile(path, handler, &error)) << error;
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The file started as 0644; after writing, only its owner may read or write it.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    const vcl::IniFile file(path);
    // The whole key list is compared, in order, so a leftover of entry 12 or of the removed device
    // 1 would fail here.
    EXPECT_EQ(file.ReadSection("RemoteHosts"),
              (std::vector<std::string>{"Host0", "Port0", "IgnoreSysWarnings0", "User0", "Pass0", "Host2", "Port2",
                                        "IgnoreSysWarnings2", "User2", "Pass2"}));
    EXPECT_TRUE(file.ReadBool("Options", "MinimizedStayOnTop", false));
    EXPECT_EQ(file.ReadSection("Options"),
              (std::vector<std::string>{"IgnoreSyncs", "MinimizedStayOnTop", "RefreshEnabled", "RefreshInterval",
                                        "RemoteUpdateShowState", "ResponseTimeout", "LogToFile", "EnableSound"}));
    EXPECT_NE(testsupport::readFile(path).find("; kept comment"), std::string::npos);
    const std::vector<DeviceEntry> entries = MonitorSettings::ReadDevices(file);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].password, "pa ss=wörd");
    EXPECT_TRUE(entries[0].ignoreSystemWarnings);
    // The gap left by the removed device is still there after reading back; entries are not
    // renumbered.
    EXPECT_EQ(entries[1].number, 2u);
    EXPECT_EQ(entries[1].password, longPassword);
    // Searches the raw text, as the reads above would also succeed with a password stored in plain
    // form.
    EXPECT_EQ(testsupport::readFile(path).find("pa ss"), std::string::npos);
}

TEST(MonitorSettings, AFileThatCannotBeWrittenIsReported)
{
    testsupport::TempDir dir;
    // Makes config.ini a directory that is not empty, so it can be neither opened for writing nor
    // replaced by a file, whatever rights the user running the test has.
    std::filesystem::create_directories(dir / "config.ini" / "inside");
    HandlerSettings live;
    ZDHandler handler(&live, "test");
    MonitorSettings settings(live);
    std::string error;
    EXPECT_FALSE(settings.WriteFile(dir / "config.ini", handler, &error));
    EXPECT_FALSE(error.empty());
}

TEST(MonitorSettings, SummaryLines)
{
    HandlerSettings live;
    MonitorSettings settings(live);
    // Set behind the back of the settings object, after it was built: the summary has to take the
    // timeout from the shared settings, not from a copy made earlier.
    live.responseTimeoutMs = 7000; // as the debug window's tweak sets it
    // Outside the known states 0 to 2; the setter keeps it and the summary shows the number.
    settings.SetRemoteUpdateShowState(7);
    EXPECT_EQ(settings.SummaryLines(),
              (std::vector<std::string>{"CurrentLanguage: English", "MinimizedStayOnTop: no",
                                        "RefreshThreadsEnabled: yes", "RefreshThreadsInterval: 10 minute(s)",
                                        "ResponseTimeout: 7000 millisecond(s)", "LogToFile: no", "IgnoreSyncs: no",
                                        "SoundEnabled: no", "RemoteUpdateShowSetting: unknown (7)"}));
    for (const auto& [state, text] : std::vector<std::pair<int, std::string>>{
             {0, "RemoteUpdateShowSetting: all"},
             {1, "RemoteUpdateShowSetting: supported"},
             {2, "RemoteUpdateShowSetting: supported & required"}}) {
        settings.SetRemoteUpdateShowState(state);
        // The update state is the last summary line, hence back().
        EXPECT_EQ(settings.SummaryLines().back(), text);
    }
}

} // namespace
