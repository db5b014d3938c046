#pragma once
// An open key of the registry store (RegOpenKeyEx / RegCreateKeyEx and friends). Key and value
// names compare without regard to case; paths use "\" between key names ("SOFTWARE\VELDQUARN\QVM").
// Every call answers a Win32 error code: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (no such key or value),
// ERROR_KEY_DELETED (the key went away after it was opened), ERROR_UNSUPPORTED_TYPE (a typed read of
// a value of another type), ERROR_ACCESS_DENIED (deleting a key that has subkeys with deleteKey),
// ERROR_INVALID_PARAMETER (a name over 255 characters), ERROR_BADDB (the hive file is damaged; it is
// then neither read nor overwritten).
// A key is a name, not a lock: each call reads (or changes and writes) the hive file at once, so
// other processes see a change as soon as the call returns.
#include "platform/win32/RegistryValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

struct RegistryNode;

class RegistryKey {
public:
    RegistryKey() = default;

    static std::uint32_t open(Hive hive, std::string_view subKey, RegistryKey& key);
    // Opens the key, creating it and every missing key above it; `created` tells which happened.
    static std::uint32_t create(Hive hive, std::string_view subKey, RegistryKey& key, bool* created = nullptr);
    // Removes a key that has no subkeys (RegDeleteKey).
    static std::uint32_t deleteKey(Hive hive, std::string_view subKey);
    // Removes a key with everything below it (RegDeleteTree on the key itself).
    static std::uint32_t deleteTree(Hive hive, std::string_view subKey);

    std::uint32_t openSubKey(std::string_view subKey, RegistryKey& key) const;
    std::uint32_t createSubKey(std::string_view subKey, RegistryKey& key, bool* created = nullptr) const;
    std::uint32_t deleteSubKey(std::string_view subKey) const;
    std::uint32_t deleteSubTree(std::string_view subKey) const;

    // The empty name is the key's default value.
    std::uint32_t setValue(std::string_view name, const RegistryValue& value) const;
    std::uint32_t setString(std::string_view name, std::string_view text) const;
    std::uint32_t setDword(std::string_view name, std::uint32_t number) const;
    std::uint32_t setBinary(std::string_view name, const std::vector<std::uint8_t>& bytes) const;
    std::uint32_t getValue(std::string_view name, RegistryValue& value) const;
    std::uint32_t getString(std::string_view name, std::string& text) const;
    std::uint32_t getDword(std::string_view name, std::uint32_t& number) const;
    std::uint32_t deleteValue(std::string_view name) const;

    // Names of the subkeys sorted without regard to case; names of the values in the order they
    // were first set.
    std::uint32_t subKeyNames(std::vector<std::string>& names) const;
    std::uint32_t valueNames(std::vector<std::string>& names) const;

    bool isOpen() const { return open_; }
    void close() { open_ = false; }
    Hive hive() const { return hive_; }
    // The key's path below its hive, as it was opened.
    const std::string& path() const { return path_; }

private:
    RegistryKey(Hive hive, std::string path) : hive_(hive), path_(std::move(path)), open_(true) {}
    std::string childPath(std::string_view subKey) const;
    // Runs `use` on this key's node in the store; ERROR_KEY_DELETED when the key is gone.
    std::uint32_t readNode(const std::function<std::uint32_t(const RegistryNode&)>& use) const;
    std::uint32_t updateNode(const std::function<std::uint32_t(RegistryNode&, bool& changed)>& change) const;

    Hive hive_ = Hive::LocalMachine;
    std::string path_;
    bool open_ = false;
};

} // namespace win32
