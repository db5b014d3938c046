/*
 * Loads and saves the driver's settings tree, reads typed values from it and converts the password
 * between plain and stored form. DriverConfig owns the tree; its integer getters go through
 * GetInt, which folds load state, missing keys and range into one int. Passwords are unscrambled
 * only when read, so the tree keeps the stored form.
 */
#include "driver/common/DriverConfig.h"

#include <limits>

namespace quandrix {

std::optional<std::string> UnscrambleDriverPassword(std::string_view stored)
{
    if (stored.size() > driverconfig::MaxPasswordLength)
        return std::nullopt;
    std::string plain(stored);
    for (char& c : plain) {
        // Undoes the two scramble steps in reverse order, modulo 256: 0xA7 ^ 0x6B = 0xCC, then
        // 0xCC - 0x6B = 0x61, 'a'.
        const auto b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ driverconfig::PasswordXorB);
        c = static_cast<char>(static_cast<std::uint8_t>(b - driverconfig::PasswordSubtrahendA));
    }
    return plain;
}

std::optional<std::string> ScrambleDriverPassword(std::string_view password)
{
    // A NUL would stay a NUL, since (0 + 0x6B) ^ 0x6B = 0, so it is refused before scrambling.
    if (password.size() > driverconfig::MaxPasswordLength || password.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string stored(password);
    for (char& c : stored) {
        const auto b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) + driverconfig::PasswordSubtrahendA);
        c = static_cast<char>(b ^ driverconfig::PasswordXorB);
    }
    return stored;
}

std::unique_ptr<StorageNode> LoadDriverConfig(const std::filesystem::path& path)
{
    auto root = std::make_unique<StorageNode>();
    // Drops whatever a failed load left behind. The root itself is still returned, so
    // DriverConfig::Load then gives IsLoaded() true.
    if (root->LoadFromFile(path) != 0 || root->ChildCount() == 0)
        root->DeleteChildren();
    return root;
}

int SaveDriverConfig(const StorageNode& root, const std::filesystem::path& path)
{
    // The new content replaces the file with the file's permissions, so an existing file is made
    // private before the password goes into it; a new file is created private.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     ec);
        if (ec)
            return -1;
    }
    return root.SaveToFile(path);
}

int DriverConfig::GetInt(std::string_view key, int missing) const
{
    if (!root_)
        return driverconfig::NotLoaded;
    int failure = 0;
    const long long value = root_->GetIntValue(key, &failure);
    if (failure != 0)
        return missing;
    // Clamps instead of letting the cast wrap: 3000000000 becomes 2147483647.
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

std::optional<std::string> DriverConfig::GetIpNr() const
{
    if (!root_)
        return std::nullopt;
    return root_->GetTextValue({configkey::IpNr});
}

int DriverConfig::GetPortNr() const
{
    return GetInt(configkey::PortNr, driverconfig::KeyMissing);
}

int DriverConfig::GetUsePassword() const
{
    return GetInt(configkey::UsePassword, driverconfig::KeyMissing);
}

std::optional<std::string> DriverConfig::GetUserName() const
{
    const int code = GetInt(configkey::Usernamecode, driverconfig::KeyMissing);
    // The negative test also catches GetInt's -1 and -2, so neither they nor codes from 3 up index
    // the array.
    if (code < 0 || code >= static_cast<int>(std::size(driverconfig::UserNames)))
        return std::nullopt;
    return std::string(driverconfig::UserNames[code]);
}

std::optional<std::string> DriverConfig::GetPassword() const
{
    if (!root_)
        return std::nullopt;
    const std::optional<std::string> stored = root_->GetTextValue({configkey::Password});
    if (!stored)
        return std::nullopt;
    return UnscrambleDriverPassword(*stored);
}

int DriverConfig::GetNetworkNr() const
{
    return GetInt(configkey::Networknr, driverconfig::KeyMissing);
}

int DriverConfig::GetConnectTimeout() const
{
    // GetInt would give -1 for a null root; this getter promises the default of 240 there too.
    if (!root_)
        return driverconfig::DefaultConnectTimeout;
    return GetInt(configkey::ConnectTimeout, driverconfig::DefaultConnectTimeout);
}

} // namespace quandrix
