/*
 * Takes a server library through registration, lookup by ProgID, creation, unloading and
 * unregistration, and asks the registry and the dynamic loader for the outcome at each stage.
 * Small helpers read ClassesRoot keys and probe whether a library is loaded. The tests share one
 * class id, one registry hive and the libraries of one process, so their order matters: the first
 * expects the ProgID to be unknown, and the last leaves a library loaded.
 */
#include "platform/com/Apartment.h"
#include "platform/com/BstrT.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComPtr.h"
#include "platform/com/tests/TestCounter.h"
#include "platform/win32/RegistryKey.h"
#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Canonical paths are absolute and free of symbolic links, so they can be compared as plain
// strings with what the registry and the list of loaded libraries report. canonical() throws if
// the file does not exist, here before any test has started.
const std::string serverPath = std::filesystem::canonical(ZX_COM_TEST_SERVER).string();
const std::string pinnedServerPath = std::filesystem::canonical(ZX_COM_TEST_SERVER_PINNED).string();

// An empty name reads the key's default value. A key that cannot be opened gives an empty text, so
// use keyExists where absence itself is the question.
std::string classesRootText(const std::string& path, const std::string& name = "")
{
    win32::RegistryKey key;
    std::string text;
    if (win32::RegistryKey::open(win32::Hive::ClassesRoot, path, key) == win32::ERROR_SUCCESS)
        key.getString(name, text);
    return text;
}

bool keyExists(const std::string& path)
{
    win32::RegistryKey key;
    return win32::RegistryKey::open(win32::Hive::ClassesRoot, path, key) == win32::ERROR_SUCCESS;
}

bool libraryLoaded(const std::string& path = serverPath)
{
    // RTLD_NOLOAD yields a handle only if the library is already resident. That handle still
    // counts as a reference, so it has to be closed again, or the probe itself would keep the
    // library loaded.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

TEST(Server, CreatedByProgIdAfterRegistrationAndGoneAfterUnregistration)
{
    com::ApartmentScope apartment;
    const std::string clsid = com::formatGuid(CLSID_TestCounter);
    CLSID found{};
    // Shows that the ProgID is unknown beforehand, so the later successes must come from the
    // registration below.
    EXPECT_EQ(CLSIDFromProgID(u"ZxComTest.Counter.1", &found), CO_E_CLASSSTRING);

    ASSERT_EQ(com::registerServerLibrary(serverPath), S_OK);
    EXPECT_EQ(classesRootText("CLSID\\" + clsid + "\\InprocServer32"), serverPath);
    EXPECT_EQ(classesRootText("CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(classesRootText("CLSID\\" + clsid, "AppID"), com::formatGuid(APPID_TestCounter));
    EXPECT_EQ(classesRootText("ZxComTest.Counter\\CurVer"), "ZxComTest.Counter.1");
    EXPECT_TRUE(keyExists("CLSID\\" + clsid + "\\Programmable"));
    EXPECT_TRUE(keyExists("CLSID\\" + clsid + "\\Implemented Categories\\{036D1490-387B-11D4-86E1-00E0987270B9}"));
    EXPECT_EQ(classesRootText("CLSID\\" + clsid + "\\TypeLib"), "{9A4C2B10-5E3D-4F7A-8B21-C0D3E4F5A604}");
    EXPECT_EQ(classesRootText("CLSID\\" + clsid + "\\Version"), "1.0");
    EXPECT_EQ(classesRootText("AppID\\" + std::filesystem::path(serverPath).filename().string(), "AppID"),
              com::formatGuid(APPID_TestCounter));
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestCounter, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"ZxComTest.Counter.1");
    // The string came from the COM task allocator and belongs to the caller.
    CoTaskMemFree(progId);
    EXPECT_FALSE(libraryLoaded()) << "registration lets the library go again";

    // The versioned and the version-independent name must both lead to the same class id.
    for (const char16_t* name : {u"ZxComTest.Counter.1", u"ZxComTest.Counter"}) {
        ASSERT_EQ(CLSIDFromProgID(name, &found), S_OK);
        EXPECT_EQ(found, CLSID_TestCounter);
    }
    {
        // The inner scope releases the counter before the second CoFreeUnusedLibraries; the first
        // one runs while it is still alive.
        com::ComPtr<ITestCounter> counter;
        ASSERT_EQ(CoCreateInstance(found, nullptr, CLSCTX_INPROC_SERVER, com::uuidOf<ITestCounter>(), counter.putVoid()),
                  S_OK);
        LONG value = 0;
        counter->Increment(&value);
        counter->Increment(&value);
        EXPECT_EQ(value, 2);
        EXPECT_EQ(com::loadedServerLibraries(), std::vector<std::string>{serverPath});

        CoFreeUnusedLibraries();
        EXPECT_TRUE(libraryLoaded()) << "a live object keeps its library";
    }
    // The last Release brought the library's count to zero: it may and does unload.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(com::loadedServerLibraries().empty());
    EXPECT_FALSE(libraryLoaded());

    // The second argument turns the call into an unregistration.
    ASSERT_EQ(com::registerServerLibrary(serverPath, true), S_OK);
    EXPECT_EQ(CLSIDFromProgID(u"ZxComTest.Counter.1", &found), CO_E_CLASSSTRING);
    void* object = nullptr;
    // With no class key the answer is REGDB_E_CLASSNOTREG; a key whose path cannot be used gives
    // CO_E_DLLNOTFOUND, as the next test shows.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, com::uuidOf<ITestCounter>(), &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(keyExists("CLSID\\" + clsid));
    EXPECT_FALSE(keyExists("ZxComTest.Counter"));
    EXPECT_FALSE(keyExists("AppID\\" + com::formatGuid(APPID_TestCounter)));
    EXPECT_TRUE(keyExists("CLSID")) << "shared keys stay";
    EXPECT_TRUE(keyExists("AppID"));
}

TEST(Server, LoadsOnlyAnAbsolutePathFromTheStore)
{
    com::ApartmentScope apartment;
    const std::string key = "CLSID\\" + com::formatGuid(CLSID_TestCounter) + "\\InprocServer32";
    win32::RegistryKey server;
    ASSERT_EQ(win32::RegistryKey::create(win32::Hive::ClassesRoot, key, server), win32::ERROR_SUCCESS);
    void* object = nullptr;
    // A bare file name, a relative path and an absolute path to nothing. The bare name is that of
    // a real library, so its refusal shows that the name is not simply left to the loader's
    // search.
    for (const std::string& path : {std::filesystem::path(serverPath).filename().string(), std::string("./x.so"),
                                   std::string("/nonexistent/libserver.so")}) {
        SCOPED_TRACE(path);
        server.setString("", path);
        EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, com::uuidOf<ITestCounter>(), &object),
                  CO_E_DLLNOTFOUND);
    }
    EXPECT_FALSE(libraryLoaded());
    EXPECT_EQ(com::registerServerLibrary("libzx_com_test_server.so"), CO_E_DLLNOTFOUND);
}

TEST(Server, CreationNeedsAnApartment)
{
    // A new thread has entered no apartment, whatever the main thread did before.
    std::thread([] {
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, com::uuidOf<ITestCounter>(), &object),
                  CO_E_NOTINITIALIZED);
    }).join();
}

// Last in this file: the pinned copy of the server stays loaded for the rest of the process.
TEST(Server, APinnedLibrarySurvivesFreeUnusedLibraries)
{
    com::ApartmentScope apartment;
    ASSERT_EQ(com::registerServerLibrary(pinnedServerPath), S_OK);
    {
        com::ComPtr<ITestCounter> counter;
        ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, com::uuidOf<ITestCounter>(), counter.putVoid()),
                  S_OK);
        void* handle = dlopen(pinnedServerPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr);
        const auto pin = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "ZxComTestPinModule"));
        // Closes only the extra reference taken by dlopen. The function pointer stays usable
        // because the live counter keeps the library loaded.
        dlclose(handle);
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(pin(), S_OK);
    }
    // No object is left, DllCanUnloadNow agrees, and still the library stays.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(libraryLoaded(pinnedServerPath));
    EXPECT_EQ(com::loadedServerLibraries(), std::vector<std::string>{pinnedServerPath});
    // Declared after the apartment and therefore released before it ends, since locals are
    // destroyed in reverse order.
    com::ComPtr<ITestCounter> again;
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, com::uuidOf<ITestCounter>(), again.putVoid()),
              S_OK);
    EXPECT_EQ(com::registerServerLibrary(pinnedServerPath, true), S_OK);
}

} // namespace
