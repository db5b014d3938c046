#pragma once
// The file behind each hive of the registry: "<store>/HKEY_LOCAL_MACHINE.reg" and so on, a text file
// of keys and typed values. Every change is a read-modify-write of the whole file under an exclusive
// lock on "<hive>.lock", written to a temporary file and renamed over the old one, so two processes
// writing at once never lose each other's changes and a reader never sees half a file.
#include "platform/win32/RegistryValue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win32 {

struct RegistryNode {
    std::string name;
    std::vector<std::pair<std::string, RegistryValue>> values; // in the order they were first set
    std::vector<RegistryNode> children;                        // sorted by name without regard to case

    RegistryNode* child(std::string_view childName);
    const RegistryNode* child(std::string_view childName) const;
    RegistryNode& addChild(std::string_view childName);
    bool removeChild(std::string_view childName);
    const RegistryValue* value(std::string_view valueName) const;
    void setValue(std::string_view valueName, const RegistryValue& value);
    bool removeValue(std::string_view valueName);
};

class RegistryStore {
public:
    // $ZANDROLIX_REGISTRY_DIR, else $XDG_CONFIG_HOME/zandrolix, else ~/.config/zandrolix.
    static std::filesystem::path directory();
    static std::filesystem::path hiveFile(Hive hive);
    static const char* hiveName(Hive hive);

    // Hands the hive's root to `reader` under a shared lock; a missing file is an empty hive.
    static std::uint32_t read(Hive hive, const std::function<std::uint32_t(const RegistryNode&)>& reader);
    // Hands the hive's root to `change` under an exclusive lock and writes the hive back when
    // `change` answers ERROR_SUCCESS and set `changed`.
    static std::uint32_t update(Hive hive, const std::function<std::uint32_t(RegistryNode& root, bool& changed)>& change);

    static std::string serialise(const RegistryNode& root);
    // False with a reason in `error` when the text is not a hive file.
    static bool parse(std::string_view text, RegistryNode& root, std::string& error);
};

bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace win32
