/*
 * Keeps one binary's count of live objects and server locks, and its list of creatable classes.
 * Static initialisers fill the list through moduleAddClass, and moduleGetClassObject searches it
 * later and runs the creator it finds.
 */
#include "platform/com/ComModule.h"

#include <atomic>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <vector>

namespace com {

namespace {
std::atomic<long> lockCount{0};

struct ClassEntry {
    CLSID clsid;
    ClassFactoryCreator createFactory;
};

// Filled by static initialisers of the binary, read by DllGetClassObject afterwards.
std::vector<ClassEntry>& classes()
{
    // Built on first use, so registrations from static initialisers of other source files work in
    // any order.
    static std::vector<ClassEntry> entries;
    return entries;
}
std::mutex classesLock;
} // namespace

void moduleLock()
{
    lockCount.fetch_add(1);
}

void moduleUnlock()
{
    lockCount.fetch_sub(1);
}

long moduleLockCount()
{
    return lockCount.load();
}

HRESULT moduleCanUnloadNow()
{
    return lockCount.load() == 0 ? S_OK : S_FALSE;
}

std::string modulePath()
{
    Dl_info info{};
    // The address of a function inside this binary makes dladdr report this binary's own file.
    if (dladdr(reinterpret_cast<void*>(&moduleLock), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::error_code ec;
    const auto path = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : path.string();
}

void moduleAddClass(REFCLSID clsid, ClassFactoryCreator createFactory)
{
    std::lock_guard lock(classesLock);
    classes().push_back({clsid, createFactory});
}

HRESULT moduleGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    ClassFactoryCreator creator = nullptr;
    {
        std::lock_guard lock(classesLock);
        for (const auto& entry : classes())
            if (entry.clsid == clsid)
                creator = entry.createFactory;
    }
    // The creator runs after the lock is released. If a class id was added twice, the later entry
    // is used.
    return creator == nullptr ? CLASS_E_CLASSNOTAVAILABLE : creator(iid, object);
}

} // namespace com
