/*
 * Loads the discovery library at construction, binds its exports to function pointers and keeps it
 * only when the version is accepted and all six are present. Otherwise it unloads the library and
 * leaves a text for GetError. PickOne and PickMore share Pick, which runs one initialize, select
 * and deinitialize round and hands over a buffer allocated by the library. They copy the records
 * out and give the buffer back through DeleteBuffer.
 */
#include "monitor/forms/DiscoveryClass.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/forms/DiscoveryTexts.h"

#include <dlfcn.h>

#include <cstring>

namespace monitor::forms {

namespace {

// The decorated name first, then the plain one.
void* BindExport(void* module, const char* name)
{
    // For DiscoverVersion the first name tried is "_DiscoverVersion@24".
    const std::string decorated = FormatText(DecoratedExportFormat, name);
    if (void* address = dlsym(module, decorated.c_str()))
        return address;
    return dlsym(module, name);
}

// The pointer becomes null when neither name is found; Load, QueryVersion and Pick test for that
// before calling.
template <typename Function>
void Bind(void* module, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(BindExport(module, name));
}

std::string AcceptedVersionList()
{
    std::string list;
    for (const char* version : AcceptedDiscoveryVersions)
        list += (list.empty() ? "" : ", ") + std::string(version);
    return list;
}

} // namespace

std::filesystem::path DiscoveryClass::ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // On an error the empty path makes the library path relative, so Load refuses it and reports
    // that the library cannot be loaded.
    return error ? std::filesystem::path() : program.parent_path();
}

DiscoveryClass::DiscoveryClass(void* owner) : DiscoveryClass(owner, ProgramFolder()) {}

DiscoveryClass::DiscoveryClass(void* owner, const std::filesystem::path& folder) : Owner(owner) { Load(folder); }

DiscoveryClass::~DiscoveryClass() { Unload(); }

void DiscoveryClass::Load(const std::filesystem::path& folder)
{
    ErrorText.clear();
    Module = nullptr;
    Mode = 0;
    // Only an absolute path: a bare name would go through the library search path.
    const std::filesystem::path file = folder / DiscoveryLibraryName;
    if (file.is_absolute())
        Module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Module) {
        ErrorText = FormatText(TranslateUiFormat(UnableToLoadLibrary).c_str(), DiscoveryLibraryName);
        return;
    }
    Bind(Module, "DiscoverInitialize", Initialize);
    Bind(Module, "DiscoverDeinitialize", Deinitialize);
    Bind(Module, "DiscoverVersion", Version);
    Bind(Module, "DiscoverDeleteBuffer", DeleteBuffer);
    Bind(Module, "DiscoverSelectOne", SelectOne);
    Bind(Module, "DiscoverSelectMore", SelectMore);

    std::string found;
    bool accepted = false;
    // QueryVersion needs Version and DeleteBuffer. If either is missing no version is accepted,
    // and the mismatch text is shown with an empty found version; the binding text is left for the
    // other four exports.
    if (QueryVersion(found) == 0)
        for (const char* version : AcceptedDiscoveryVersions)
            accepted = accepted || found == version;
    else
        found.clear();
    if (accepted && Initialize && Deinitialize && Version && DeleteBuffer && SelectOne && SelectMore)
        return;
    // The found version is the monitor's own copy, so it can still go into the error text after
    // the library is gone.
    Unload();
    if (accepted)
        ErrorText = FormatText(TranslateUiFormat(UnableToBindLibrary).c_str(), DiscoveryLibraryName);
    else
        ErrorText = FormatText(TranslateUiFormat(LibraryVersionMismatch).c_str(), DiscoveryLibraryName,
                               AcceptedVersionList().c_str(), found.c_str());
}

void DiscoveryClass::Unload()
{
    if (Module)
        dlclose(Module);
    // The pointers lead into the library's code and must not outlive it. With Module null,
    // QueryVersion and Pick return -1.
    Module = nullptr;
    Initialize = nullptr;
    Deinitialize = nullptr;
    Version = nullptr;
    DeleteBuffer = nullptr;
    SelectOne = nullptr;
    SelectMore = nullptr;
}

bool DiscoveryClass::GetError(std::string& text) const
{
    text = ErrorText;
    return !ErrorText.empty();
}

int DiscoveryClass::QueryVersion(std::string& text)
{
    if (!Module)
        return -1;
    if (!Version)
        return -2;
    if (!DeleteBuffer)
        return -3;
    char* version = nullptr;
    const int result = Version(&version);
    if (!version)
        return -4;
    // Even with an error code the library may have returned a text, which is released before
    // leaving.
    if (result < 0) {
        DeleteBuffer(reinterpret_cast<void**>(&version), nullptr);
        return -5;
    }
    // The library's text is read no further than a version text can reach.
    text.assign(version, strnlen(version, 256));
    DeleteBuffer(reinterpret_cast<void**>(&version), nullptr);
    return 0;
}

// Only a positive result leaves the caller a buffer to release with DeleteBuffer. The exports are
// checked before Initialize, so a missing one ends the call before a selection starts.
int DiscoveryClass::Pick(bool more, int kind, discovery::ZanDrolixAddressInfo** buffer)
{
    const DiscoverSelectFunction select = more ? SelectMore : SelectOne;
    if (!Module)
        return -1;
    if (!Initialize)
        return -2;
    if (!select)
        return -3;
    if (!DeleteBuffer)
        return -4;
    if (!Deinitialize)
        return -5;
    if (Initialize(Owner, static_cast<int>(Mode)) != 0)
        return -6;
    const int result = select(kind, buffer);
    // Runs after each selection, whatever its result. The buffer is still read and released
    // afterwards, so the module must stay loaded until then.
    Deinitialize();
    if (result < 0) {
        DeleteBuffer(nullptr, reinterpret_cast<void**>(buffer));
        return -7;
    }
    // Zero with no buffer is a cancel; zero with a buffer contradicts itself, so the buffer is
    // released and -8 returned.
    if (result == 0) {
        if (!*buffer)
            return 0;
        DeleteBuffer(nullptr, reinterpret_cast<void**>(buffer));
        return -8;
    }
    if (!*buffer)
        return -9;
    return result;
}

int DiscoveryClass::PickOne(int kind, discovery::ZanDrolixAddressInfo& record)
{
    discovery::ZanDrolixAddressInfo* buffer = nullptr;
    const int result = Pick(false, kind, &buffer);
    if (result <= 0)
        return result;
    // Just the address and port are copied, and record stays unchanged when nothing was picked.
    // The last byte is forced to zero in case the library filled the whole array.
    std::memcpy(record.Address, buffer[0].Address, sizeof record.Address);
    record.Address[sizeof record.Address - 1] = '\0';
    record.Port = buffer[0].Port;
    DeleteBuffer(nullptr, reinterpret_cast<void**>(&buffer));
    return 1;
}

int DiscoveryClass::PickMore(int kind, std::vector<discovery::ZanDrolixAddressInfo>& records)
{
    discovery::ZanDrolixAddressInfo* buffer = nullptr;
    const int result = Pick(true, kind, &buffer);
    if (result <= 0)
        return result;
    // Records are added behind those already in the vector, each with its address terminated.
    for (int i = 0; i < result; ++i) {
        records.push_back(buffer[i]);
        records.back().Address[sizeof records.back().Address - 1] = '\0';
    }
    DeleteBuffer(nullptr, reinterpret_cast<void**>(&buffer));
    return result;
}

} // namespace monitor::forms
