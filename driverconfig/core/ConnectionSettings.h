#pragma once
// The driver's connection settings as the configuration form edits them, and the steps between the
// form and the configuration tree: reading the tree into the form's values, and checking the values
// and storing them into the tree.
#include "driverconfig/core/RostavelTexts.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace quandrix {
class StorageNode;
class SyntaxParser;
}

namespace rostavel {

// The values of the form's controls; the defaults are the form's design values.
struct ConnectionSettings {
    std::string ipNr {texts::DesignIpNr};
    std::string portNr {texts::DefaultPort}; // as typed
    int networkNr = 0;                       // index of "Network 1" .. "Network 4"
    int connectTimeout = texts::DefaultConnectTimeout;
    bool usePassword = false;
    int userNameCode = 0; // 0 "User", 1 "Admin"
    std::string password; // in the clear, as the form shows it (as stars)

    bool operator==(const ConnectionSettings&) const = default;
};

// The field whose check failed.
enum class SettingsField { None, IpNr, Password, PortNr };

struct StoreResult {
    SettingsField field = SettingsField::None;
    std::string_view message; // empty on success
    bool Ok() const { return field == SettingsField::None; }
};

// Checks the values in the form's order (address, password while a login is used, port) and, when
// all pass, stores them into the tree in the order IpNr, Networknr, ConnectTimeout, PortNr,
// UsePassword, Usernamecode, password. The port goes in as the decimal text of the number checked,
// so a port typed as "0x9000" is stored as "36864", which the driver reads. The password key is
// written (scrambled) only while a login is used and removed otherwise. On a failed check the tree
// is left as it was.
StoreResult CheckAndStore(const ConnectionSettings& settings, quandrix::StorageNode& root,
                          quandrix::SyntaxParser& parser);

// The form's values from the tree; a missing key gives its default (empty address, port 0, time-out
// 240 also for 0 or less, no login, empty password). Indexes outside their lists show the first item.
ConnectionSettings ReadSettings(const quandrix::StorageNode& root);

// Loads the file into the tree; when nothing usable was read, stores the design values into the tree
// (the file is not written). The values to show. `damage` (when given) receives what is wrong with a
// file that exists but cannot be read whole, whose content saving would replace; it is left empty for
// a file that loaded and for no path, no file or an empty file.
ConnectionSettings LoadSettings(quandrix::StorageNode& root, const std::filesystem::path& path,
                                quandrix::SyntaxParser& parser, std::string* damage = nullptr);

} // namespace rostavel
