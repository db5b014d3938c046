#pragma once
// Where the monitor keeps its settings: "config.ini" in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config) under "veldquarn/Ferrovane", a folder only its owner may enter
// (the file holds the stored passwords). The alternative file, written when saving "config.ini"
// fails, is named after the start time.
#include <ctime>
#include <filesystem>

namespace monitor::forms {

struct SettingsPaths {
    std::filesystem::path folder;
    std::filesystem::path file;
    std::filesystem::path alternative;
};

// The folder is created with its missing parents (mode 0700). When no configuration folder can be
// found, the current folder stands in.
SettingsPaths MakeSettingsPaths(std::time_t startTime);

} // namespace monitor::forms
