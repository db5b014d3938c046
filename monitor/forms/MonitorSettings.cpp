/*
 * Moves settings between config.ini, the record kept here and the engine's live HandlerSettings.
 * Four options are read from the live object, and Record() merges them with the rest, so saving
 * and the summary both start from it. Loading runs the other way: ReadOptions fills a record and
 * SetRecord spreads it over both places. Devices are not kept here: ReadDevices returns them to
 * the caller, and WriteFile fetches them from the handler slot by slot.
 */
#include "monitor/forms/MonitorSettings.h"

#include "monitor/base/PasswordEncoding.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/core/PollingProtocol.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/FormTexts.h"
#include "platform/vcl/IniFile.h"

#include <algorithm>
#include <sys/stat.h>

namespace monitor::forms {

namespace {

std::string Key(const char* format, unsigned number)
{
    return FormatText(format, number);
}

const char* YesNo(bool value)
{
    return value ? "yes" : "no";
}

} // namespace

// Keeps a reference, so the live settings must outlive this object. Construction also overwrites
// them with the defaults: refresh on, 10 minutes, 5000 milliseconds, no log file.
MonitorSettings::MonitorSettings(HandlerSettings& live) : live_(live)
{
    SetRecord(Defaults());
}

SettingsRecord MonitorSettings::Record() const
{
    // The copy's four engine fields may be out of date, since the engine's values can change
    // without passing through SetRecord; they are replaced below.
    SettingsRecord record = record_;
    record.refreshEnabled = RefreshEnabled();
    record.refreshInterval = RefreshInterval();
    record.responseTimeout = ResponseTimeout();
    record.logToFile = LogToFile();
    return record;
}

void MonitorSettings::SetRecord(const SettingsRecord& record)
{
    // Stores the four engine fields too, but the getters do not read them from here. After an
    // interval of -5, record_ holds -5 while Record() reports the clamped 0.
    record_ = record;
    SetRefreshEnabled(record.refreshEnabled);
    SetRefreshInterval(record.refreshInterval);
    SetResponseTimeout(record.responseTimeout);
    SetLogToFile(record.logToFile);
}

void MonitorSettings::SetRefreshInterval(int minutes)
{
    // Clamped before the cast: -5 becomes 0, whereas a bare cast to 32 unsigned bits would give
    // 4294967291.
    live_.refreshIntervalMinutes = static_cast<std::uint32_t>(std::max(0, minutes));
}

void MonitorSettings::SetResponseTimeout(int milliseconds)
{
    live_.responseTimeoutMs = static_cast<std::uint32_t>(std::max(0, milliseconds));
}

void MonitorSettings::ReadOptions(const vcl::IniFile& file)
{
    // Starting from the current values lets each of them serve as the default for its own key.
    SettingsRecord record = Record();
    std::string language = file.ReadString(SectionLanguage, KeyCurrentLanguage, DefaultLanguage);
    // A missing key has already given DefaultLanguage; an empty result leaves the current language
    // in place.
    if (!language.empty())
        record.currentLanguage = language.substr(0, LanguageNameLimit);
    record.minimizedStayOnTop = file.ReadBool(SectionOptions, KeyMinimizedStayOnTop, record.minimizedStayOnTop);
    record.refreshEnabled = file.ReadBool(SectionOptions, KeyRefreshEnabled, record.refreshEnabled);
    record.refreshInterval = file.ReadInteger(SectionOptions, KeyRefreshInterval, record.refreshInterval);
    record.responseTimeout = file.ReadInteger(SectionOptions, KeyResponseTimeout, record.responseTimeout);
    record.logToFile = file.ReadBool(SectionOptions, KeyLogToFile, record.logToFile);
    record.ignoreSyncs = file.ReadBool(SectionOptions, KeyIgnoreSyncs, record.ignoreSyncs);
    record.enableSound = file.ReadBool(SectionOptions, KeyEnableSound, record.enableSound);
    record.remoteUpdateShowState =
        file.ReadInteger(SectionOptions, KeyRemoteUpdateShowState, record.remoteUpdateShowState);
    // Applied after all keys are read, so the interval and time-out pass through the clamping
    // setters.
    SetRecord(record);
}

std::vector<DeviceEntry> MonitorSettings::ReadDevices(const vcl::IniFile& file)
{
    std::vector<DeviceEntry> entries;
    for (unsigned n = 0; n < static_cast<unsigned>(DeviceTableSize); ++n) {
        DeviceEntry entry;
        // The slot number travels with the entry because skipped slots leave gaps: with slots 0
        // and 7 filled, the second entry has number 7.
        entry.number = n;
        entry.host = file.ReadString(SectionRemoteHosts, Key(KeyHost, n), "");
        // A missing port reads as 0 and drops the entry, as 70000 does.
        const int port = file.ReadInteger(SectionRemoteHosts, Key(KeyPort, n), 0);
        // The port is a 16-bit value in the file; anything else names no data server.
        if (entry.host.empty() || port <= 0 || port > 0xFFFF)
            continue;
        entry.port = static_cast<std::uint16_t>(port);
        entry.user = file.ReadString(SectionRemoteHosts, Key(KeyUser, n), "");
        std::string stored = file.ReadString(SectionRemoteHosts, Key(KeyPass, n), "");
        if (!stored.empty()) {
            // When the stored form cannot be decoded, the device is still returned, with an empty
            // password.
            if (std::optional<std::string> password = DecodeStoredPassword(stored))
                entry.password = std::move(*password);
            // The stored form is wiped whether or not it could be decoded.
            WipeSecret(stored);
        }
        entry.ignoreSystemWarnings = file.ReadBool(SectionRemoteHosts, Key(KeyIgnoreSysWarnings, n), false);
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool MonitorSettings::WriteFile(const std::filesystem::path& path, ZDHandler& handler, std::string* error) const
{
    vcl::IniFile file(path);
    // Without this, the keys of a removed device would stay in the file and bring it back at the
    // next load.
    file.EraseSection(SectionRemoteHosts);
    // Fixed buffers that the handler fills as C strings. One size is passed for both user and
    // password, so those two must stay equally long.
    std::string address(2048, '\0');
    std::string user(2048, '\0');
    std::string password(2048, '\0');
    for (unsigned n = 0; n < static_cast<unsigned>(DeviceTableSize); ++n) {
        const int index = static_cast<int>(n);
        // A slot skipped here is absent from the saved file, as the section was erased above.
        if (handler.SlotState(index) != 1)
            continue;
        std::uint16_t port = 0;
        if (handler.GetAddressAndPort(index, address.data(), address.size(), &port) != 0 ||
            handler.GetUserAndPassword(index, user.data(), password.data(), password.size()) != 0)
            continue;
        // c_str() ends the text at the first zero; passing the string itself would write all 2048
        // characters.
        file.WriteString(SectionRemoteHosts, Key(KeyHost, n), address.c_str());
        file.WriteInteger(SectionRemoteHosts, Key(KeyPort, n), port);
        file.WriteBool(SectionRemoteHosts, Key(KeyIgnoreSysWarnings, n), handler.GetIgnoreWarnings(index));
        if (user[0] != '\0')
            file.WriteString(SectionRemoteHosts, Key(KeyUser, n), user.c_str());
        if (password[0] != '\0') {
            // If encoding gives nothing, the Pass key is left out and the rest of the device is
            // still written.
            if (std::optional<std::string> stored = EncodeStoredPassword(password.c_str(), true)) {
                file.WriteString(SectionRemoteHosts, Key(KeyPass, n), *stored);
                WipeSecret(*stored);
            }
        }
    }
    // The buffer is reused for each slot and still holds password text after the loop.
    WipeSecret(password);

    const SettingsRecord record = Record();
    file.WriteBool(SectionOptions, KeyIgnoreSyncs, record.ignoreSyncs);
    file.WriteString(SectionLanguage, KeyCurrentLanguage, record.currentLanguage);
    file.WriteBool(SectionOptions, KeyMinimizedStayOnTop, record.minimizedStayOnTop);
    file.WriteBool(SectionOptions, KeyRefreshEnabled, record.refreshEnabled);
    file.WriteInteger(SectionOptions, KeyRefreshInterval, record.refreshInterval);
    file.WriteInteger(SectionOptions, KeyRemoteUpdateShowState, record.remoteUpdateShowState);
    file.WriteInteger(SectionOptions, KeyResponseTimeout, record.responseTimeout);
    file.WriteBool(SectionOptions, KeyLogToFile, record.logToFile);
    file.WriteBool(SectionOptions, KeyEnableSound, record.enableSound);
    // The writes above reach the disk here. On failure the reason is copied out if the caller
    // asked for it.
    if (!file.UpdateFile()) {
        if (error)
            *error = file.LastError();
        return false;
    }
    // An older file may have been readable by others; the stored passwords are for its owner only.
    ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    return true;
}

std::vector<std::string> MonitorSettings::SummaryLines() const
{
    const SettingsRecord record = Record();
    std::vector<std::string> lines;
    lines.push_back(FormatText("CurrentLanguage: %s", record.currentLanguage.c_str()));
    lines.push_back(FormatText("MinimizedStayOnTop: %s", YesNo(record.minimizedStayOnTop)));
    lines.push_back(FormatText("RefreshThreadsEnabled: %s", YesNo(record.refreshEnabled)));
    // The setters clamp at 0, so the cast to unsigned does not wrap.
    lines.push_back(FormatText("RefreshThreadsInterval: %u minute(s)", static_cast<unsigned>(record.refreshInterval)));
    lines.push_back(FormatText("ResponseTimeout: %u millisecond(s)", static_cast<unsigned>(record.responseTimeout)));
    lines.push_back(FormatText("LogToFile: %s", YesNo(record.logToFile)));
    lines.push_back(FormatText("IgnoreSyncs: %s", YesNo(record.ignoreSyncs)));
    lines.push_back(FormatText("SoundEnabled: %s", YesNo(record.enableSound)));
    switch (record.remoteUpdateShowState) {
    case 0: lines.emplace_back("RemoteUpdateShowSetting: all"); break;
    case 1: lines.emplace_back("RemoteUpdateShowSetting: supported"); break;
    case 2: lines.emplace_back("RemoteUpdateShowSetting: supported & required"); break;
    // ReadOptions does not check the range, so a 7 in the file arrives here and is shown as
    // "unknown (7)".
    default:
        lines.push_back(FormatText("RemoteUpdateShowSetting: unknown (%u)",
                                   static_cast<unsigned>(record.remoteUpdateShowState)));
    }
    return lines;
}

} // namespace monitor::forms
