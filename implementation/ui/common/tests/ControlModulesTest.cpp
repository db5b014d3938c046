// The five control libraries as COM servers: registered into the test's own registry store, each
// control created by both ProgIDs, and unregistered without the shared parent keys.
#include "implementation/uiframework/frame/IQtControlWindow.h"
#include "platform/com/Apartment.h"
#include "platform/com/ClassRegistry.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/fdt/IUpdateUI.h"
#include "platform/win32/RegistryKey.h"
#include "platform/win32/VersionReader.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

namespace {

// The name is also the stem of what the library registers: its ProgID, its AppID name, its type
// library title and its "AppID\\<name>.DLL" key are built from it in the tests.
struct Module {
    const char* path;
    const char* name;  // Bremiton
};

constexpr Module kModules[] = {{ZX_ARDELUNE, "Ardelune"},
                               {ZX_BREMITON, "Bremiton"},
                               {ZX_CORVISEL, "Corvisel"},
                               {ZX_DANTREVO, "Dantrevo"},
                               {ZX_ELMQUISS, "Elmquiss"}};

// Reads the key's unnamed value when no value name is given. A failure comes back as a marker text
// instead of an error, so a failing comparison shows whether the key or the value was missing.
std::string ReadString(const std::string& key, const std::string& value = {})
{
    win32::RegistryKey k;
    if (win32::RegistryKey::open(win32::Hive::ClassesRoot, key, k) != 0)
        return "<no key>";
    std::string text;
    return k.getString(value, text) == 0 ? text : "<no value>";
}

bool KeyExists(const std::string& key)
{
    win32::RegistryKey k;
    return win32::RegistryKey::open(win32::Hive::ClassesRoot, key, k) == 0;
}

// Widens character by character, which is right for ASCII text such as the ProgIDs and identifiers
// passed here, but not for UTF-8 beyond it.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A key that can't be opened gives an empty list, so callers can loop over the result without a
// check.
std::vector<std::string> SubKeys(const std::string& key)
{
    win32::RegistryKey k;
    std::vector<std::string> names;
    if (win32::RegistryKey::open(win32::Hive::ClassesRoot, key, k) == 0)
        k.subKeyNames(names);
    return names;
}

// The interfaces registered as belonging to the type library.
std::vector<std::string> InterfacesOf(const std::string& libId)
{
    // The registry has no path from a library to its interfaces, so this goes through the
    // registered interfaces and compares the library id each one names.
    std::vector<std::string> found;
    for (const std::string& iid : SubKeys("Interface"))
        if (ReadString("Interface\\" + iid + "\\TypeLib") == libId)
            found.push_back(iid);
    return found;
}

// Every identifier the module's keys name can be looked up, the control answers its IUICtrl, the
// library carries its version and each control has a natural size of its own.
TEST(ControlModules, EveryIdentifierWrittenIsRegisteredAndEachControlAnswersIUICtrl)
{
    // Creating the controls needs an initialised apartment. It is declared first so that it
    // outlives the COM pointers of the loop.
    com::ApartmentScope apartment;
    // Equal sizes fall together in the set, so two controls with the same size would leave fewer
    // entries than there are modules at the end.
    std::set<std::pair<int, int>> sizes;
    for (const Module& module : kModules) {
        SCOPED_TRACE(module.name);
        // Made absolute and free of links because the path written by the registration is compared
        // with it as text.
        const std::string library = std::filesystem::canonical(module.path).string();
        ASSERT_EQ(com::registerServerLibrary(library), S_OK);
        CLSID clsid{};
        const std::string progId = std::string("Osmarel") + module.name + ".UICtrl";
        ASSERT_EQ(CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(Wide(progId).c_str()), &clsid), S_OK);
        const std::string clsidKey = "CLSID\\" + com::formatGuid(clsid);
        // Follows the class's AppID value to the key it names, so an identifier that is written
        // but leads nowhere fails here.
        EXPECT_TRUE(KeyExists("AppID\\" + ReadString(clsidKey, "AppID")));
        EXPECT_EQ(ReadString("AppID\\" + ReadString(clsidKey, "AppID")), std::string("Osmarel") + module.name);
        const std::string libId = ReadString(clsidKey + "\\TypeLib");
        // The path is built from the library id and version that the class itself names, which
        // ties the three registry entries together.
        const std::string typeLib = "TypeLib\\" + libId + "\\" + ReadString(clsidKey + "\\Version");
        EXPECT_EQ(ReadString(typeLib), std::string(module.name) + " 1.0 Type Library");
        EXPECT_EQ(ReadString(typeLib + "\\0\\linux64"), library);
        const std::vector<std::string> interfaces = InterfacesOf(libId);
        ASSERT_EQ(interfaces.size(), 1u);
        EXPECT_EQ(ReadString("Interface\\" + interfaces[0]), "IUICtrl");

        com::ComPtr<IDtmActiveXControl> control;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, com::uuidOf<IDtmActiveXControl>(),
                                   control.putVoid()),
                  S_OK);
        IID iid{};
        // The interface id is taken from the registry and not from a header, so the query below
        // shows that the registered id is the one the object answers to.
        ASSERT_EQ(IIDFromString(reinterpret_cast<LPCOLESTR>(Wide(interfaces[0]).c_str()), &iid), S_OK);
        com::ComPtr<IDispatch> uiCtrl;
        EXPECT_EQ(control->QueryInterface(iid, uiCtrl.putVoid()), S_OK);
        com::ComPtr<IQtControlWindow> window;
        ASSERT_EQ(control->QueryInterface(com::uuidOf<IQtControlWindow>(), window.putVoid()), S_OK);
        QWidget* widget = nullptr;
        ASSERT_EQ(window->GetControlWindow(&widget), S_OK);
        sizes.emplace(widget->width(), widget->height());
        // The references go before the library is unregistered, so none of the test's pointers
        // holds an object of it by then.
        control = nullptr;
        window = nullptr;
        uiCtrl = nullptr;

        win32::VersionRecord version;
        ASSERT_EQ(win32::VersionReader::readFile(library, version), 0u);
        ASSERT_NE(version.string("FileVersion"), nullptr);
        EXPECT_EQ(*version.string("FileVersion"), "1.2.1.660");
        ASSERT_NE(version.string("FileDescription"), nullptr);
        EXPECT_NE(version.string("FileDescription")->find("User Interface"), std::string::npos);

        // The second argument turns the call into unregistration. The library's own keys have to
        // go while the parents shared with other servers stay.
        ASSERT_EQ(com::registerServerLibrary(library, true), S_OK);
        EXPECT_FALSE(KeyExists("TypeLib\\" + libId));
        EXPECT_FALSE(KeyExists("Interface\\" + interfaces[0]));
        EXPECT_TRUE(KeyExists("TypeLib"));
        EXPECT_TRUE(KeyExists("Interface"));
    }
    EXPECT_EQ(sizes.size(), std::size(kModules));
}

TEST(ControlModules, EachRegistersOneApartmentControlCreatableByBothProgIdsAndUnregistersItsOwnKeys)
{
    com::ApartmentScope apartment;
    // A key of another server below the shared parents.
    win32::RegistryKey other;
    // Stands for a foreign class and has to survive the unregistration of all the modules, which
    // the loop checks after each one.
    ASSERT_EQ(win32::RegistryKey::create(win32::Hive::ClassesRoot, "CLSID\\{00000000-0000-0000-0000-000000000001}",
                                         other),
              0u);
    for (const Module& module : kModules) {
        SCOPED_TRACE(module.name);
        const std::string library = std::filesystem::canonical(module.path).string();
        ASSERT_EQ(com::registerServerLibrary(library), S_OK);
        const std::string progId = std::string("Osmarel") + module.name + ".UICtrl";
        CLSID byVersion{};
        CLSID independent{};
        // The ProgID ending in ".1" and the one without a version have to lead to the same class.
        ASSERT_EQ(CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(Wide(progId + ".1").c_str()), &byVersion), S_OK);
        ASSERT_EQ(CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(Wide(progId).c_str()), &independent), S_OK);
        EXPECT_EQ(byVersion, independent);
        const std::string clsidKey = "CLSID\\" + com::formatGuid(independent);
        EXPECT_EQ(ReadString(clsidKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_EQ(ReadString(clsidKey + "\\InprocServer32"), library);
        EXPECT_EQ(ReadString(clsidKey + "\\MiscStatus\\1"), "131473");
        EXPECT_EQ(ReadString(clsidKey + "\\ToolboxBitmap32"), library + ", 102");
        EXPECT_TRUE(KeyExists(clsidKey + "\\Control"));
        EXPECT_EQ(ReadString(progId), "UICtrl Class");
        EXPECT_EQ(ReadString(progId + "\\CurVer"), progId + ".1");
        // The AppID can also be reached by the module's file name; that key has to point to the id
        // the class carries.
        EXPECT_EQ(ReadString(std::string("AppID\\") + module.name + ".DLL", "AppID"),
                  ReadString(clsidKey, "AppID"));

        // Creation is tried through both results, although they should be equal. The pointers end
        // with each round, before the library is unregistered.
        for (const CLSID& clsid : {byVersion, independent}) {
            com::ComPtr<IDtmActiveXControl> control;
            ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, com::uuidOf<IDtmActiveXControl>(),
                                       control.putVoid()),
                      S_OK);
            com::ComPtr<IUpdateUI> updates;
            EXPECT_EQ(control->QueryInterface(com::uuidOf<IUpdateUI>(), updates.putVoid()), S_OK);
        }

        ASSERT_EQ(com::registerServerLibrary(library, true), S_OK);
        EXPECT_FALSE(KeyExists(clsidKey));
        EXPECT_FALSE(KeyExists(progId));
        EXPECT_FALSE(KeyExists(progId + ".1"));
        EXPECT_FALSE(KeyExists(std::string("AppID\\") + module.name + ".DLL"));
        EXPECT_TRUE(KeyExists("CLSID"));
        EXPECT_TRUE(KeyExists("CLSID\\{00000000-0000-0000-0000-000000000001}"));
        EXPECT_TRUE(KeyExists("AppID"));
    }
}

} // namespace
