/*
 * Finds the class factory for a class id, creates objects through it and tracks the server
 * libraries loaded on the way. One process-wide Runtime holds the registered class objects and the
 * libraries under a single mutex. CoGetClassObject copies a factory or a library entry out under
 * that lock and calls it after letting go. For a library, loadServer counts a call in progress and
 * callFinished takes it back, and CoFreeUnusedLibraries closes only libraries with no such call
 * running.
 */
#include "platform/com/ClassRegistry.h"

#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/win32/RegistryKey.h"
#include "platform/win32/Win32Error.h"

#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct ServerLibrary {
    void* handle = nullptr;
    DllGetClassObjectFunction getClassObject = nullptr;
    DllCanUnloadNowFunction canUnloadNow = nullptr;
    int callsInProgress = 0; // a library is never unloaded while a call into it runs
    bool pinned = false;     // stays loaded until the process ends
};

struct RegisteredClass {
    CLSID clsid;
    com::ComPtr<IUnknown> factory;
};

class Runtime {
public:
    std::mutex lock;
    std::map<std::string, ServerLibrary> libraries; // by absolute path
    std::map<DWORD, RegisteredClass> registered;
    // Last cookie handed out. It is incremented before use, so the first registration gets 1.
    DWORD nextCookie = 0;
};

Runtime& runtime()
{
    static Runtime instance;
    return instance;
}

// A missing key, a missing value and an empty value all come back as empty text, which callers
// treat as not registered.
std::string registryText(const std::string& keyPath, const std::string& valueName)
{
    win32::RegistryKey key;
    if (win32::RegistryKey::open(win32::Hive::ClassesRoot, keyPath, key) != win32::ERROR_SUCCESS)
        return {};
    std::string text;
    if (key.getString(valueName, text) != win32::ERROR_SUCCESS)
        return {};
    return text;
}

// On S_OK one call is counted on the entry, and the caller must give it back with callFinished. On
// failure nothing stays counted.
HRESULT loadServer(const std::string& path, ServerLibrary& out)
{
    // Only an absolute path from the store is loaded: a bare name would make dlopen search
    // LD_LIBRARY_PATH and the system folders for a library of that name.
    if (path.empty() || !std::filesystem::path(path).is_absolute())
        return CO_E_DLLNOTFOUND;
    std::error_code ec;
    // Resolving links and ".." gives each file one key, so two spellings of a path share one entry
    // and one dlopen reference.
    const std::string canonical = std::filesystem::canonical(path, ec).string();
    if (ec)
        return CO_E_DLLNOTFOUND;
    Runtime& rt = runtime();
    std::lock_guard guard(rt.lock);
    if (const auto it = rt.libraries.find(canonical); it != rt.libraries.end()) {
        ++it->second.callsInProgress;
        out = it->second;
        return S_OK;
    }
    void* handle = dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return CO_E_DLLNOTFOUND;
    ServerLibrary library;
    library.handle = handle;
    library.getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
    library.canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(handle, "DllCanUnloadNow"));
    // Checked before the entry is stored, so every library in the map has a usable getClassObject.
    // canUnloadNow may stay null.
    if (library.getClassObject == nullptr) {
        dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    // The count starts at 1 before the lock is dropped, so no other thread can unload the library
    // ahead of the caller's first call.
    library.callsInProgress = 1;
    rt.libraries.emplace(canonical, library);
    out = library;
    return S_OK;
}

void callFinished(void* handle)
{
    Runtime& rt = runtime();
    std::lock_guard guard(rt.lock);
    for (auto& [path, library] : rt.libraries)
        if (library.handle == handle)
            --library.callsInProgress;
}

} // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_INVALIDARG;
    *object = nullptr;
    if (com::currentApartment() == com::ApartmentKind::None)
        return CO_E_NOTINITIALIZED;
    {
        com::ComPtr<IUnknown> factory;
        {
            Runtime& rt = runtime();
            std::lock_guard guard(rt.lock);
            // The loop runs on after a match, so with the same class under cookies 1 and 2 the
            // factory of cookie 2 is used.
            for (const auto& [cookie, entry] : rt.registered)
                if (entry.clsid == clsid)
                    factory = entry.factory;
        }
        // Called outside the lock, because a factory that calls back into these functions would
        // block on the mutex, which is not recursive. The local pointer keeps it alive if it is
        // revoked meanwhile.
        if (factory)
            return factory->QueryInterface(iid, object);
    }
    // Tested after the registered objects, which are found whatever the context.
    // CLSCTX_LOCAL_SERVER alone gives 0x4 & 0x3 = 0 and stops here, while CLSCTX_ALL gives 0x17 &
    // 0x3 = 0x3 and goes on.
    if ((context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)) == 0)
        return REGDB_E_CLASSNOTREG;
    const std::string server = registryText("CLSID\\" + com::formatGuid(clsid) + "\\InprocServer32", "");
    if (server.empty())
        return REGDB_E_CLASSNOTREG;
    ServerLibrary library;
    const HRESULT hr = loadServer(server, library);
    if (FAILED(hr))
        return hr;
    // The factory it answers holds the library's module from here on.
    const HRESULT answer = library.getClassObject(clsid, iid, object);
    // Must follow the call: until here the count kept the library mapped, and from now on its own
    // DllCanUnloadNow decides.
    callFinished(library.handle);
    return answer;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // Answered without a factory, so neither the registered objects nor the store is consulted for
    // this class id.
    if (clsid == CLSID_StdGlobalInterfaceTable) {
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        return com::getGlobalInterfaceTable(iid, object);
    }
    com::ComPtr<IClassFactory> factory;
    const HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.putVoid());
    if (FAILED(hr))
        return hr;
    return factory->CreateInstance(outer, iid, object);
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (progId == nullptr || clsid == nullptr)
        return E_INVALIDARG;
    const std::string name = com::utf16ToUtf8(progId);
    // A ProgID is one key name; a "\" would reach into another key of the store.
    if (name.empty() || name.find('\\') != std::string::npos)
        return CO_E_CLASSSTRING;
    // The temporary string lives until the end of this statement, so the view stays valid while
    // parseGuid reads it.
    const auto parsed = com::parseGuid(std::string_view(registryText(name + "\\CLSID", "")));
    if (!parsed)
        return CO_E_CLASSSTRING;
    *clsid = *parsed;
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId)
{
    if (progId == nullptr)
        return E_INVALIDARG;
    *progId = nullptr;
    const std::string name = registryText("CLSID\\" + com::formatGuid(clsid) + "\\ProgID", "");
    if (name.empty())
        return REGDB_E_CLASSNOTREG;
    const std::u16string wide = com::utf8ToUtf16(name);
    // One extra element for the terminator: a ProgID of 10 code units takes 11 elements, or 22
    // bytes.
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    std::copy(wide.begin(), wide.end(), copy);
    copy[wide.size()] = 0;
    *progId = copy;
    return S_OK;
}

// The context and the flags are ignored, so a registration serves any number of requests until it
// is revoked. The stored ComPtr takes its own reference to the factory.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD, DWORD, DWORD* cookie)
{
    if (factory == nullptr || cookie == nullptr)
        return E_INVALIDARG;
    Runtime& rt = runtime();
    std::lock_guard guard(rt.lock);
    *cookie = ++rt.nextCookie;
    rt.registered.emplace(*cookie, RegisteredClass{clsid, factory});
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    // Declared before the guard so that it is destroyed after it: the factory's Release then runs
    // with the mutex free and may call back into these functions.
    com::ComPtr<IUnknown> released;
    Runtime& rt = runtime();
    std::lock_guard guard(rt.lock);
    const auto it = rt.registered.find(cookie);
    if (it == rt.registered.end())
        return E_INVALIDARG;
    released = std::move(it->second.factory);
    rt.registered.erase(it);
    return S_OK;
}

void CoFreeUnusedLibraries()
{
    std::vector<void*> unload;
    {
        Runtime& rt = runtime();
        std::lock_guard guard(rt.lock);
        for (auto it = rt.libraries.begin(); it != rt.libraries.end();) {
            // The cheap conditions come first, so a pinned or busy library is not asked at all.
            // One without DllCanUnloadNow stays loaded.
            if (!it->second.pinned && it->second.callsInProgress == 0 && it->second.canUnloadNow != nullptr &&
                it->second.canUnloadNow() == S_OK) {
                unload.push_back(it->second.handle);
                it = rt.libraries.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Closed after the lock is dropped, since a library's finalisers run inside dlclose and may
    // call back here. A loadServer that comes in between finds no entry and opens the file again
    // with its own reference.
    for (void* handle : unload)
        dlclose(handle);
}

namespace com {
namespace detail {
// Works only on a library that is already loaded, as RTLD_NOLOAD makes dlopen return null
// otherwise. The reference gained here is kept on purpose.
HRESULT pinLibrary(const std::string& path)
{
    std::error_code ec;
    const std::string canonical = std::filesystem::canonical(path, ec).string();
    if (ec)
        return E_INVALIDARG;
    // RTLD_NODELETE on a library already loaded: no dlclose unmaps it any more.
    if (dlopen(canonical.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) == nullptr)
        return E_INVALIDARG;
    Runtime& rt = runtime();
    std::lock_guard guard(rt.lock);
    // A binary that was not loaded through loadServer has no entry to mark, and the call still
    // succeeds.
    if (const auto it = rt.libraries.find(canonical); it != rt.libraries.end())
        it->second.pinned = true;
    return S_OK;
}
} // namespace detail

HRESULT registerServerLibrary(const std::string& absolutePath, bool unregister)
{
    if (absolutePath.empty() || !std::filesystem::path(absolutePath).is_absolute())
        return CO_E_DLLNOTFOUND;
    void* handle = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return CO_E_DLLNOTFOUND;
    const auto entry = reinterpret_cast<DllRegisterServerFunction>(
        dlsym(handle, unregister ? "DllUnregisterServer" : "DllRegisterServer"));
    const HRESULT hr = entry == nullptr ? CO_E_ERRORINDLL : entry();
    // Drops only the reference taken above. A library that loadServer also holds stays mapped,
    // because dlopen counts its references.
    dlclose(handle);
    return hr;
}

std::vector<std::string> loadedServerLibraries()
{
    Runtime& rt = runtime();
    std::lock_guard guard(rt.lock);
    std::vector<std::string> paths;
    for (const auto& [path, library] : rt.libraries)
        paths.push_back(path);
    return paths;
}
} // namespace com
