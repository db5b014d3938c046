#pragma once
// One typed value of the registry store.
#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

// The three roots of the store; each is one file of its own.
enum class Hive { LocalMachine, CurrentUser, ClassesRoot };

// Type numbers as REG_SZ, REG_BINARY and REG_DWORD have them.
enum class RegistryType : std::uint32_t { String = 1, Binary = 3, Dword = 4 };

struct RegistryValue {
    RegistryType type = RegistryType::String;
    std::string text;                // String: UTF-8 text
    std::uint32_t dword = 0;         // Dword
    std::vector<std::uint8_t> bytes; // Binary

    static RegistryValue string(std::string value)
    {
        RegistryValue v;
        v.text = std::move(value);
        return v;
    }
    static RegistryValue number(std::uint32_t value)
    {
        RegistryValue v;
        v.type = RegistryType::Dword;
        v.dword = value;
        return v;
    }
    static RegistryValue binary(std::vector<std::uint8_t> value)
    {
        RegistryValue v;
        v.type = RegistryType::Binary;
        v.bytes = std::move(value);
        return v;
    }
    bool operator==(const RegistryValue&) const = default;
};

} // namespace win32
