/*
 * Turns descriptions of COM classes and application ids into trees of registry entries, and writes
 * or removes such trees under the ClassesRoot hive. The builders classEntries and appIdEntries
 * only assemble data; registerEntries and unregisterEntries walk it recursively through writeEntry
 * and removeEntry. Names and values have their placeholders replaced only during that walk, so
 * removal needs the same replacements as registration to find the same keys. The removal mode of
 * each entry decides what is wiped before writing and what survives unregistering.
 */
#include "platform/com/Registrar.h"

#include "platform/win32/RegistryKey.h"
#include "platform/win32/Win32Error.h"

namespace com {

namespace {

using win32::Hive;
using win32::RegistryKey;

// Applies the pairs one after another, so a later placeholder is also replaced inside text
// inserted by an earlier one.
std::string replaced(std::string text, const Replacements& replacements)
{
    for (const auto& [placeholder, value] : replacements) {
        // The search resumes behind the inserted value, so a value that contains its own
        // placeholder can't loop: with %M% replaced by a%M%, x%M%y becomes xa%M%y and the search
        // goes on at index 5, the y.
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    }
    return text;
}

// Failures become HRESULTs that keep the Win32 code in the low word: ERROR_FILE_NOT_FOUND (2)
// gives 0x80070002.
HRESULT fromWin32(std::uint32_t error)
{
    return error == win32::ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
}

// Writes the key before its children and stops at the first failure; what was written up to then
// stays in the registry.
HRESULT writeEntry(const std::string& parent, const RegistryEntry& entry, const Replacements& replacements)
{
    const std::string name = replaced(entry.name, replacements);
    const std::string path = parent.empty() ? name : parent + "\\" + name;
    // Wiping the old tree first keeps subkeys and values of an earlier registration from
    // surviving. A missing key is the normal case on first registration.
    if (entry.removal == RegistryEntry::Removal::ForceRemove) {
        const auto error = RegistryKey::deleteTree(Hive::ClassesRoot, path);
        if (error != win32::ERROR_SUCCESS && error != win32::ERROR_FILE_NOT_FOUND)
            return fromWin32(error);
    }
    RegistryKey key;
    if (const auto error = RegistryKey::create(Hive::ClassesRoot, path, key); error != win32::ERROR_SUCCESS)
        return fromWin32(error);
    // Without a default value in the entry, the one already in the registry is left untouched.
    if (entry.defaultValue)
        if (const auto error = key.setString("", replaced(*entry.defaultValue, replacements)); error != win32::ERROR_SUCCESS)
            return fromWin32(error);
    for (const auto& [valueName, value] : entry.values)
        if (const auto error = key.setString(replaced(valueName, replacements), replaced(value, replacements));
            error != win32::ERROR_SUCCESS)
            return fromWin32(error);
    for (const auto& child : entry.children)
        if (const HRESULT hr = writeEntry(path, child, replacements); FAILED(hr))
            return hr;
    return S_OK;
}

// Undoes writeEntry from the leaves upwards. A key that is already absent counts as removed, so
// unregistering twice succeeds.
HRESULT removeEntry(const std::string& parent, const RegistryEntry& entry, const Replacements& replacements)
{
    const std::string name = replaced(entry.name, replacements);
    const std::string path = parent.empty() ? name : parent + "\\" + name;
    RegistryKey key;
    if (const auto error = RegistryKey::open(Hive::ClassesRoot, path, key); error != win32::ERROR_SUCCESS)
        return error == win32::ERROR_FILE_NOT_FOUND ? S_OK : fromWin32(error);
    // Takes the whole tree, including subkeys the entry doesn't list, so the children need no
    // visit.
    if (entry.removal == RegistryEntry::Removal::ForceRemove)
        return fromWin32(RegistryKey::deleteTree(Hive::ClassesRoot, path));
    // Children go before the subkey check below; otherwise the entry's own subkeys would make the
    // key look as if it were still in use.
    for (const auto& child : entry.children)
        if (const HRESULT hr = removeEntry(path, child, replacements); FAILED(hr))
            return hr;
    // A shared key loses just the values named in the entry; the key itself and its default value
    // stay.
    if (entry.removal == RegistryEntry::Removal::NoRemove) {
        for (const auto& [valueName, value] : entry.values) {
            const auto error = key.deleteValue(replaced(valueName, replacements));
            if (error != win32::ERROR_SUCCESS && error != win32::ERROR_FILE_NOT_FOUND)
                return fromWin32(error);
        }
        return S_OK;
    }
    // A key another registration still uses (it has subkeys the script does not name) stays.
    std::vector<std::string> subKeys;
    if (const auto error = key.subKeyNames(subKeys); error != win32::ERROR_SUCCESS)
        return fromWin32(error);
    if (!subKeys.empty())
        return S_OK;
    return fromWin32(RegistryKey::deleteTree(Hive::ClassesRoot, path));
}

RegistryEntry keyWithDefault(std::string name, std::string value,
                             RegistryEntry::Removal removal = RegistryEntry::Removal::Remove)
{
    RegistryEntry entry;
    entry.name = std::move(name);
    entry.defaultValue = std::move(value);
    entry.removal = removal;
    return entry;
}

} // namespace

// Stops at the first failure without rolling back the entries already written.
HRESULT registerEntries(const std::vector<RegistryEntry>& entries, const Replacements& replacements)
{
    for (const auto& entry : entries)
        if (const HRESULT hr = writeEntry("", entry, replacements); FAILED(hr))
            return hr;
    return S_OK;
}

// Unlike registration, carries on after a failure so that one stuck entry doesn't keep the others
// registered; the first error is the one reported.
HRESULT unregisterEntries(const std::vector<RegistryEntry>& entries, const Replacements& replacements)
{
    HRESULT first = S_OK;
    for (const auto& entry : entries)
        if (const HRESULT hr = removeEntry("", entry, replacements); FAILED(hr) && SUCCEEDED(first))
            first = hr;
    return first;
}

// Yields the ProgID key, the version-independent ProgID key if there is one, and last the class
// key under CLSID. The ProgID keys point to the class id, and the class key names them in return.
std::vector<RegistryEntry> classEntries(const ClassRegistration& r)
{
    const std::string clsid = formatGuid(r.clsid);
    std::vector<RegistryEntry> entries;

    RegistryEntry progId = keyWithDefault(r.progId, r.description);
    progId.children.push_back(keyWithDefault("CLSID", clsid));
    entries.push_back(progId);

    if (!r.versionIndependentProgId.empty()) {
        RegistryEntry independent = keyWithDefault(r.versionIndependentProgId, r.description);
        independent.children.push_back(keyWithDefault("CLSID", clsid));
        independent.children.push_back(keyWithDefault("CurVer", r.progId));
        entries.push_back(independent);
    }

    // ForceRemove makes each registration start from an empty class key, so a subkey dropped from
    // the description, such as a TypeLib, doesn't linger.
    RegistryEntry classKey = keyWithDefault(clsid, r.description, RegistryEntry::Removal::ForceRemove);
    classKey.children.push_back(keyWithDefault("ProgID", r.progId));
    if (!r.versionIndependentProgId.empty())
        classKey.children.push_back(keyWithDefault("VersionIndependentProgID", r.versionIndependentProgId));
    if (r.programmable) {
        // Carries no value: the presence of the key is the whole information.
        RegistryEntry programmable;
        programmable.name = "Programmable";
        programmable.removal = RegistryEntry::Removal::ForceRemove;
        classKey.children.push_back(programmable);
    }
    // The module path isn't known here; %MODULE% stays in the entry until the caller's
    // replacements fill it in.
    RegistryEntry server = keyWithDefault("InprocServer32", "%MODULE%");
    server.values.emplace_back("ThreadingModel", r.threadingModel);
    classKey.children.push_back(server);
    // AppID is a value of the class key, whereas the type library id below is a subkey with a
    // default value.
    if (r.appId)
        classKey.values.emplace_back("AppID", formatGuid(*r.appId));
    if (r.typeLib)
        classKey.children.push_back(keyWithDefault("TypeLib", formatGuid(*r.typeLib)));
    // Each category is a subkey named by its id, without a value.
    if (!r.implementedCategories.empty()) {
        RegistryEntry categories;
        categories.name = "Implemented Categories";
        for (const auto& category : r.implementedCategories) {
            RegistryEntry one;
            one.name = formatGuid(category);
            categories.children.push_back(one);
        }
        classKey.children.push_back(categories);
    }
    for (const auto& extra : r.extraClassKeys)
        classKey.children.push_back(extra);

    // The CLSID key is shared by every registered class, so it is NoRemove: unregistering deletes
    // this class's subkey and leaves the parent.
    RegistryEntry classes;
    classes.name = "CLSID";
    classes.removal = RegistryEntry::Removal::NoRemove;
    classes.children.push_back(classKey);
    entries.push_back(classes);
    return entries;
}

// Puts two keys under the shared AppID key: one named by the id, holding the display name, and one
// named by the module file, whose AppID value leads back to that id.
std::vector<RegistryEntry> appIdEntries(REFGUID appId, const std::string& name, const std::string& moduleFileName)
{
    RegistryEntry root;
    root.name = "AppID";
    root.removal = RegistryEntry::Removal::NoRemove;
    root.children.push_back(keyWithDefault(formatGuid(appId), name));
    RegistryEntry module;
    module.name = moduleFileName;
    module.values.emplace_back("AppID", formatGuid(appId));
    root.children.push_back(module);
    return {root};
}

} // namespace com
