#pragma once
// The monitor's settings for the whole run and their file "config.ini": the options, and the watched
// head stations in section "RemoteHosts". The settings window (TSettingsForm) shows and edits them;
// the four the status engine reads while it runs (refresh, refresh interval, response time-out, log to
// file) live in the engine's HandlerSettings, so a change there (the debug window's tweaks) is what
// the file and the summary show.
#include "monitor/core/HandlerSettings.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vcl {
class IniFile;
}

namespace monitor {
class ZDHandler;
}

namespace monitor::forms {

struct SettingsRecord {
    std::string currentLanguage = "English";
    bool minimizedStayOnTop = false;
    bool refreshEnabled = true;
    int refreshInterval = 10;    // minutes
    int responseTimeout = 5000;  // milliseconds
    bool logToFile = false;
    bool ignoreSyncs = false;
    bool enableSound = false;
    int remoteUpdateShowState = 0; // 0 all, 1 supported, 2 supported and required
};

// One head station as "RemoteHosts" lists it.
struct DeviceEntry {
    unsigned number = 0;
    std::string host;
    std::uint16_t port = 0;
    std::string user;
    std::string password; // the password itself, the stored form undone
    bool ignoreSystemWarnings = false;
};

class MonitorSettings {
public:
    explicit MonitorSettings(HandlerSettings& live);

    // The record with the engine's current values of its four fields.
    SettingsRecord Record() const;
    // Takes the whole record, the engine's four fields included.
    void SetRecord(const SettingsRecord& record);
    static SettingsRecord Defaults() { return SettingsRecord{}; }

    bool MinimizedStayOnTop() const { return record_.minimizedStayOnTop; }
    void SetMinimizedStayOnTop(bool on) { record_.minimizedStayOnTop = on; }
    bool RefreshEnabled() const { return live_.refreshEnabled; }
    void SetRefreshEnabled(bool on) { live_.refreshEnabled = on; }
    int RefreshInterval() const { return static_cast<int>(live_.refreshIntervalMinutes.load()); }
    void SetRefreshInterval(int minutes);
    int ResponseTimeout() const { return static_cast<int>(live_.responseTimeoutMs.load()); }
    void SetResponseTimeout(int milliseconds);
    bool LogToFile() const { return live_.logToFile; }
    void SetLogToFile(bool on) { live_.logToFile = on; }
    bool IgnoreSyncs() const { return record_.ignoreSyncs; }
    bool EnableSound() const { return record_.enableSound; }
    int RemoteUpdateShowState() const { return record_.remoteUpdateShowState; }
    void SetRemoteUpdateShowState(int state) { record_.remoteUpdateShowState = state; }
    const std::string& CurrentLanguage() const { return record_.currentLanguage; }

    // The options of the file, each missing key keeping the record's current value; a language is
    // taken only when not empty, cut to 127 characters.
    void ReadOptions(const vcl::IniFile& file);
    // Entries 0..999 of "RemoteHosts" in number order, without those with an empty host or port 0.
    static std::vector<DeviceEntry> ReadDevices(const vcl::IniFile& file);
    // Writes the file: "RemoteHosts" erased and written anew from the handler's devices in use, then
    // the options. The file is readable by its owner only (it holds the stored passwords). False,
    // with the reason, when it could not be written.
    bool WriteFile(const std::filesystem::path& path, ZDHandler& handler, std::string* error = nullptr) const;

    // The lines of the debug window's "Current settings".
    std::vector<std::string> SummaryLines() const;

private:
    HandlerSettings& live_;
    SettingsRecord record_;
};

} // namespace monitor::forms
