#pragma once
// Registration of in-process servers in HKEY_CLASSES_ROOT of the registry store: a script of keys
// with default and named string values, written by DllRegisterServer and removed by
// DllUnregisterServer. "%NAME%" placeholders in names and values are replaced (%MODULE% = the
// server library's absolute path, %APPID%, ...).
#include "platform/com/Guid.h"
#include "platform/com/HResults.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace com {

struct RegistryEntry {
    enum class Removal {
        Remove,      // removed on unregistration once nothing else is left below it
        NoRemove,    // shared key ("CLSID", "AppID"): never removed, only its own entries are
        ForceRemove, // removed with everything below it on registration (then recreated) and unregistration
    };
    std::string name;
    std::optional<std::string> defaultValue;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<RegistryEntry> children;
    Removal removal = Removal::Remove;
};

using Replacements = std::vector<std::pair<std::string, std::string>>;

// HRESULT_FROM_WIN32 of the store's first failure, or S_OK.
HRESULT registerEntries(const std::vector<RegistryEntry>& entries, const Replacements& replacements);
HRESULT unregisterEntries(const std::vector<RegistryEntry>& entries, const Replacements& replacements);

// The keys of one creatable class: both ProgIDs, and under CLSID\{clsid} the ProgIDs,
// InprocServer32 = %MODULE% with the threading model, AppID, TypeLib, the implemented categories
// and any further subkeys the class needs (a control's "Control", "MiscStatus", ...).
struct ClassRegistration {
    CLSID clsid{};
    std::string description;              // "DTMCore Class"
    std::string progId;                   // "Osmarel.DTMCore.1"
    std::string versionIndependentProgId; // "Osmarel.DTMCore"
    std::string threadingModel = "Apartment";
    std::optional<GUID> appId;
    std::optional<GUID> typeLib;
    std::vector<GUID> implementedCategories;
    bool programmable = true;
    std::vector<RegistryEntry> extraClassKeys;
};

std::vector<RegistryEntry> classEntries(const ClassRegistration& registration);
// AppID\{appId} = name, and AppID\<moduleFileName> with the value AppID = {appId}.
std::vector<RegistryEntry> appIdEntries(REFGUID appId, const std::string& name, const std::string& moduleFileName);

} // namespace com
