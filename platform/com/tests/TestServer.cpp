// A small in-process server for the tests: one class, registered by ProgID.
#include "platform/com/ClassFactory.h"
#include "platform/com/Registrar.h"
#include "platform/com/tests/TestCounter.h"

#include <filesystem>

namespace {

// Each object counts for itself from zero, so two calls on a new one give 2.
class TestCounter : public ITestCounter {
public:
    using Interfaces = com::InterfaceMap<ITestCounter>;
    HRESULT Increment(LONG* value) override
    {
        // Checked before counting, so a refused call leaves the count unchanged.
        if (value == nullptr)
            return E_POINTER;
        *value = ++count_;
        return S_OK;
    }

protected:
    ~TestCounter() = default;

private:
    LONG count_ = 0;
};

ZX_COM_CLASS(CLSID_TestCounter, TestCounter);

// Builds the registry entries for both registration and unregistration, so that what one writes
// the other removes. An entry added here is covered by both.
std::vector<com::RegistryEntry> script()
{
    com::ClassRegistration registration;
    registration.clsid = CLSID_TestCounter;
    registration.description = "TestCounter Class";
    registration.progId = "ZxComTest.Counter.1";
    registration.versionIndependentProgId = "ZxComTest.Counter";
    registration.appId = APPID_TestCounter;
    registration.typeLib = com::guid("{9A4C2B10-5E3D-4F7A-8B21-C0D3E4F5A604}");
    registration.implementedCategories = {com::guid("{036D1490-387B-11D4-86E1-00E0987270B9}")};
    // Becomes a subkey of the class key, CLSID\{...}\Version, with 1.0 as its default value.
    com::RegistryEntry version;
    version.name = "Version";
    version.defaultValue = "1.0";
    registration.extraClassKeys.push_back(version);
    // Only the file name is passed, without its directory, and the AppID key for the module is
    // looked up by that name.
    auto entries = com::appIdEntries(APPID_TestCounter, "ZxComTest",
                                     std::filesystem::path(com::modulePath()).filename().string());
    for (auto& entry : com::classEntries(registration))
        entries.push_back(std::move(entry));
    return entries;
}

} // namespace

ZX_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return com::moduleGetClassObject(clsid, iid, object);
}

ZX_COM_EXPORT HRESULT DllCanUnloadNow()
{
    // The answer decides whether CoFreeUnusedLibraries may unload this library.
    return com::moduleCanUnloadNow();
}

ZX_COM_EXPORT HRESULT DllRegisterServer()
{
    // The library's own path is found at run time and supplied as the value of %MODULE%, so the
    // script holds no fixed location.
    return com::registerEntries(script(), {{"%MODULE%", com::modulePath()}});
}

ZX_COM_EXPORT HRESULT DllUnregisterServer()
{
    return com::unregisterEntries(script(), {{"%MODULE%", com::modulePath()}});
}

// What a library does before it leaves a thread of its own running past its last object.
ZX_COM_EXPORT HRESULT ZxComTestPinModule()
{
    // Afterwards the library stays loaded even when no object is left and DllCanUnloadNow agrees
    // to unloading.
    return com::pinModule();
}
