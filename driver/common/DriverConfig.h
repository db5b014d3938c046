#pragma once
// The driver configuration file: a tagged tree whose root holds one key node per setting, the value as
// the name of the key's only child. The driver reads it; the driver configuration tool writes it.
//
// The file holds the head station's login password under a reversible scramble, which hides it from a
// casual look only. The file is therefore written with mode 0600, and nothing here logs or shows the
// password.
#include "driver/common/StorageNode.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quandrix {

namespace configkey {
inline constexpr std::string_view IpNr = "IpNr";
inline constexpr std::string_view PortNr = "PortNr";
inline constexpr std::string_view UsePassword = "UsePassword";
inline constexpr std::string_view Usernamecode = "Usernamecode";
inline constexpr std::string_view Password = "password";
inline constexpr std::string_view Networknr = "Networknr";
inline constexpr std::string_view ConnectTimeout = "ConnectTimeout";
} // namespace configkey

namespace driverconfig {
// The login names that Usernamecode 0, 1 and 2 select; the head station defines them.
inline constexpr std::string_view UserNames[] = {"user", "admin", "veldquarn"};
// Integer getters without a loaded configuration, and for a key that is missing.
inline constexpr int NotLoaded = -1;
inline constexpr int KeyMissing = -2;
inline constexpr int DefaultConnectTimeout = 240;
// The longest password the file may hold; a longer stored value is refused.
inline constexpr std::size_t MaxPasswordLength = 1023;
// The password scramble, shared with the configuration tool: stored = ((plain + A) mod 256) xor B;
// plain = ((stored xor B) - A) mod 256. With A equal to B only a NUL maps to a NUL, so every
// password character survives as part of a node name.
inline constexpr std::uint8_t PasswordSubtrahendA = 0x6B;
inline constexpr std::uint8_t PasswordXorB = 0x6B;
} // namespace driverconfig

// The reverse password step (the driver's reading); none for a text longer than MaxPasswordLength.
std::optional<std::string> UnscrambleDriverPassword(std::string_view stored);
// The forward password step (the configuration tool's writing); none for a password that is too long
// or holds a NUL.
std::optional<std::string> ScrambleDriverPassword(std::string_view password);

// Loads the configuration file into a new unnamed root; the root is left without children when the
// file is missing, foreign or damaged. Never null.
std::unique_ptr<StorageNode> LoadDriverConfig(const std::filesystem::path& path);

// Writes a configuration tree with mode 0600, replacing an existing file only once the new one is
// complete. 0 or -1.
int SaveDriverConfig(const StorageNode& root, const std::filesystem::path& path);

// The driver's view of its configuration.
class DriverConfig {
public:
    // Nothing loaded: integer getters give -1 (ConnectTimeout 240), text getters nothing.
    DriverConfig() = default;
    explicit DriverConfig(std::unique_ptr<StorageNode> root) : root_(std::move(root)) {}
    static DriverConfig Load(const std::filesystem::path& path) { return DriverConfig(LoadDriverConfig(path)); }

    bool IsLoaded() const { return root_ != nullptr; }
    const StorageNode* Tree() const { return root_.get(); }

    // Host name or IPv4 address of the head station.
    std::optional<std::string> GetIpNr() const;
    // TCP port of the head station's XWKIP service; -2 when missing.
    int GetPortNr() const;
    // 0: no login, other: log in; -2 when missing.
    int GetUsePassword() const;
    // The login name selected by Usernamecode; none for a missing or unknown code.
    std::optional<std::string> GetUserName() const;
    // The unscrambled password; none when missing or too long.
    std::optional<std::string> GetPassword() const;
    // Index of the PROFIBUS network at the head station; -2 when missing.
    int GetNetworkNr() const;
    // Seconds for putting the master online; 240 when missing.
    int GetConnectTimeout() const;

private:
    int GetInt(std::string_view key, int missing) const;

    std::unique_ptr<StorageNode> root_;
};

} // namespace quandrix
