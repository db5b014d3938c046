// The DTM library as a frame meets it: registered into the registry store, created by its ProgID
// through its class factory, asked for its interfaces, refused without its settings file, and
// unloadable once the last DTM is gone.
#include "implementation/dtm/core/OsmarelIds.h"
#include "implementation/dtm/core/tests/CoreTestSupport.h"
#include "platform/com/BstrT.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Persist.h"
#include "platform/fdt/FdtIds.h"
#include "platform/fdt/IDTMBaseServices.h"
#include "platform/fdt/IDtmChannel.h"
#include "platform/fdt/IDtmDocuments.h"
#include "platform/fdt/IFdtEvents.h"
#include "platform/fdt/ILinkedDTMList.h"
#include "platform/win32/RegistryKey.h"

#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using coretest::Installation;

// The tests below ask for this interface by its IID alone, and one of them expects the answer to
// be the very pointer that IUnknown gives.
constexpr IID IID_IDTMCore = com::guid("{0877E5E9-6C52-4D53-84C4-B4A0F59FDC11}");

// The apartment is a member of the fixture, so it is entered before a test body runs and left
// after it. COM pointers declared in a body are therefore released while the apartment still
// stands.
class OsmarelServerTest : public ::testing::Test {
protected:
    com::ApartmentScope apartment_;
};

// The threads of this process.
std::size_t ThreadCount()
{
    std::size_t count = 0;
    // On Linux this directory holds one entry per thread, the calling thread included. The number
    // means something only when compared with an earlier count from the same process.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

bool KeyExists(const std::string& path)
{
    win32::RegistryKey key;
    // Any failure to open the key counts as absent, not just a missing key.
    return win32::RegistryKey::open(win32::Hive::ClassesRoot, path, key) == win32::ERROR_SUCCESS;
}

std::string KeyDefault(const std::string& path, const std::string& name = std::string())
{
    win32::RegistryKey key;
    std::string value;
    // The two markers stand in for a value, so a failed comparison shows whether the key or only
    // the value was missing.
    if (win32::RegistryKey::open(win32::Hive::ClassesRoot, path, key) != win32::ERROR_SUCCESS)
        return "<no key>";
    if (key.getString(name, value) != win32::ERROR_SUCCESS)
        return "<no value>";
    return value;
}

TEST_F(OsmarelServerTest, RegistrationWritesTheClassItsProgIdsAndItsAppId)
{
    Installation installation;
    ASSERT_EQ(installation.Register(), S_OK);
    const std::string clsid = "CLSID\\{5C4F498E-92D8-4102-B72C-E627658AC28A}";
    EXPECT_EQ(KeyDefault("Osmarel.DTMCore.1"), "DTMCore Class");
    EXPECT_EQ(KeyDefault("Osmarel.DTMCore.1\\CLSID"), "{5C4F498E-92D8-4102-B72C-E627658AC28A}");
    EXPECT_EQ(KeyDefault("Osmarel.DTMCore\\CurVer"), "Osmarel.DTMCore.1");
    EXPECT_EQ(KeyDefault(clsid + "\\InprocServer32"), installation.library().string());
    EXPECT_EQ(KeyDefault(clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(KeyDefault(clsid, "AppID"), "{D3FE319C-4BEF-49FC-9742-C0C5E7302035}");
    EXPECT_EQ(KeyDefault(clsid + "\\TypeLib"), "{C6F492C3-378D-46C3-9A0A-FC03AC816016}");
    // The category is expressed by the key being there, so only its existence is checked and no
    // value is read.
    EXPECT_TRUE(KeyExists(clsid + "\\Implemented Categories\\{036D1490-387B-11D4-86E1-00E0987270B9}"));
    EXPECT_EQ(KeyDefault("AppID\\{D3FE319C-4BEF-49FC-9742-C0C5E7302035}"), "Osmarel");
    // The library's own entry must lead to the same AppID that the class names above.
    EXPECT_EQ(KeyDefault("AppID\\Osmarel.DLL", "AppID"), "{D3FE319C-4BEF-49FC-9742-C0C5E7302035}");

    ASSERT_EQ(installation.Unregister(), S_OK);
    EXPECT_FALSE(KeyExists("Osmarel.DTMCore.1"));
    EXPECT_FALSE(KeyExists(clsid));
    // Unregistering may take away only the server's own entries. The shared parents stay, since
    // other classes keep their keys under them.
    EXPECT_TRUE(KeyExists("CLSID"));
    EXPECT_TRUE(KeyExists("AppID"));
}

TEST_F(OsmarelServerTest, CreatedByProgIdItAnswersEveryInterfaceOfItsMap)
{
    Installation installation;
    ASSERT_EQ(installation.Register(), S_OK);
    com::ComPtr<IDtm> dtm;
    ASSERT_EQ(fdtframe::Frame::createDtm(u"Osmarel.DTMCore.1", dtm.put()), S_OK);
    ASSERT_TRUE(dtm);
    auto [container, frame] = coretest::MakeFrame();
    coretest::StartNewDtm(dtm.get(), *frame, container.get());

    const std::vector<std::pair<const char*, IID>> interfaces = {
        {"IDTMCore", IID_IDTMCore},
        {"IDtm", com::uuidOf<IDtm>()},
        {"IDtmActiveXInformation", com::uuidOf<IDtmActiveXInformation>()},
        {"IDTMBaseServices", com::uuidOf<IDTMBaseServices>()},
        {"IDtmInformation", com::uuidOf<IDtmInformation>()},
        {"IDtmParameter", com::uuidOf<IDtmParameter>()},
        {"IFdtEvents", com::uuidOf<IFdtEvents>()},
        {"ILinkedDTMList", com::uuidOf<ILinkedDTMList>()},
        {"IDtmChannel", com::uuidOf<IDtmChannel>()},
        {"IDtmDocumentation", com::uuidOf<IDtmDocumentation>()},
        {"IPersistStreamInit", com::uuidOf<IPersistStreamInit>()},
        {"IHelpSupport", com::uuidOf<IHelpSupport>()},
        {"IOfflineAddressSetting", com::uuidOf<IOfflineAddressSetting>()},
        {"IBusParameterAdministration", com::uuidOf<IBusParameterAdministration>()},
        {"IOnlineAddressSetting", com::uuidOf<IOnlineAddressSetting>()},
        {"ILiveList", com::uuidOf<ILiveList>()},
    };
    // EXPECT instead of ASSERT lets the loop go on after a refusal, so one run names every missing
    // interface. Each answer is released before the next query.
    for (const auto& [name, iid] : interfaces) {
        com::ComPtr<IUnknown> answer;
        EXPECT_EQ(dtm->QueryInterface(iid, answer.putVoid()), S_OK) << name;
        EXPECT_TRUE(answer) << name;
    }

    com::ComPtr<IUnknown> unknown, core, dispatch, dtmTable, persist;
    ASSERT_EQ(dtm->QueryInterface(IID_IUnknown, unknown.putVoid()), S_OK);
    ASSERT_EQ(dtm->QueryInterface(IID_IDTMCore, core.putVoid()), S_OK);
    ASSERT_EQ(dtm->QueryInterface(com::uuidOf<IDispatch>(), dispatch.putVoid()), S_OK);
    ASSERT_EQ(dtm->QueryInterface(com::uuidOf<IDtm>(), dtmTable.putVoid()), S_OK);
    // COM recognises an object by its IUnknown pointer, so the raw addresses are compared. The
    // object has several interface tables: IUnknown comes from the IDTMCore one, while IDispatch
    // comes from the IDtm one, so a late-bound caller lands on IDtm. Reordering the bases or the
    // interface map can break this.
    EXPECT_EQ(unknown.get(), core.get());
    EXPECT_EQ(dispatch.get(), dtmTable.get());
    EXPECT_NE(dispatch.get(), core.get());
    // Plain IPersist is refused although IPersistStreamInit derives from it. The class ID is
    // therefore read through IPersistStreamInit below.
    EXPECT_EQ(dtm->QueryInterface(com::uuidOf<IPersist>(), persist.putVoid()), E_NOINTERFACE);

    CLSID classId{};
    com::ComPtr<IPersistStreamInit> persistStream;
    ASSERT_EQ(dtm.as(persistStream), S_OK);
    ASSERT_EQ(persistStream->GetClassID(&classId), S_OK);
    EXPECT_EQ(classId, osmarel::CLSID_DTMCore);

    // The three interfaces that ask for the highest station address reach one body.
    com::ComPtr<IOfflineAddressSetting> offline;
    com::ComPtr<IOnlineAddressSetting> online;
    com::ComPtr<ILiveList> liveList;
    ASSERT_EQ(dtm.as(offline), S_OK);
    ASSERT_EQ(dtm.as(online), S_OK);
    ASSERT_EQ(dtm.as(liveList), S_OK);
    // Three different start values keep outputs that were never written from comparing equal.
    LONG first = -1, second = -2, third = -3;
    // The result itself is not prescribed. The other two interfaces only have to give the same
    // one, and the addresses are compared only if the call succeeded.
    const HRESULT hr = offline->GetHighestStationAddress(&first);
    EXPECT_EQ(online->GetHighestStationAddress(&second), hr);
    EXPECT_EQ(liveList->GetHighestStationAddress(&third), hr);
    if (SUCCEEDED(hr)) {
        EXPECT_EQ(first, second);
        EXPECT_EQ(first, third);
    }

    coretest::ReleaseDtm(dtm.get(), *frame);
}

TEST_F(OsmarelServerTest, WithoutItsSettingsFileTheClassFactoryAnswersOutOfMemory)
{
    Installation installation(false);
    // Registration does not depend on the settings file; its absence shows only when an object is
    // created.
    ASSERT_EQ(installation.Register(), S_OK);
    com::ComPtr<IDtm> dtm;
    EXPECT_EQ(fdtframe::Frame::createDtm(u"Osmarel.DTMCore.1", dtm.put()), E_OUTOFMEMORY);
    EXPECT_FALSE(dtm);
}

TEST_F(OsmarelServerTest, TheLibraryCanBeUnloadedOnlyWhenNoDtmLives)
{
    Installation installation;
    ASSERT_EQ(installation.Register(), S_OK);
    com::ComPtr<IDtm> dtm;
    ASSERT_EQ(fdtframe::Frame::createDtm(u"Osmarel.DTMCore.1", dtm.put()), S_OK);

    // With RTLD_NOLOAD the call yields a handle only if the library is already in the process. It
    // proves that creating the DTM loaded it, and the question below goes to that same copy. The
    // handle also adds a reference, which dlclose gives back at the end.
    void* library = dlopen(installation.library().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    using CanUnload = HRESULT (*)();
    const auto canUnloadNow = reinterpret_cast<CanUnload>(dlsym(library, "DllCanUnloadNow"));
    ASSERT_NE(canUnloadNow, nullptr);
    EXPECT_EQ(canUnloadNow(), S_FALSE);

    // The frame's end of a DTM: PrepareToRelease, then its last reference once the DTM announced
    // its release (the DTM lets its own reference go then).
    auto [container, frame] = coretest::MakeFrame();
    coretest::StartNewDtm(dtm.get(), *frame, container.get());
    coretest::ReleaseDtm(dtm.get(), *frame);
    dtm = nullptr;
    // The answer is polled because the DTM drops its own reference later, while the apartment is
    // being served.
    EXPECT_TRUE(coretest::ServeUntil([&] { return canUnloadNow() == S_OK; }));
    // This comes last, since the lambda above calls into the library through a pointer obtained
    // from this handle.
    dlclose(library);
}

TEST_F(OsmarelServerTest, ADtmWhoseDataSetIsDamagedIsReleasedAndLeavesNoThreadBehind)
{
    Installation installation;
    ASSERT_EQ(installation.Register(), S_OK);
    auto [container, frame] = coretest::MakeFrame();

    // A project's data set whose topology text is damaged: the device type is fine, so the device
    // starts up before the load fails.
    com::ComPtr<IStream> damaged;
    {
        // The inner block ends the source DTM's references, including the one held by persist,
        // before the threads are counted.
        com::ComPtr<IDtm> source;
        coretest::CreateDtm(*frame, nullptr, source);
        VARIANT_BOOL configured = VARIANT_FALSE;
        ASSERT_EQ(source->Config(_bstr_t(coretest::PlanningEngineer).GetBSTR(), &configured), S_OK);
        ASSERT_EQ(configured, VARIANT_TRUE);
        com::ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(source.as(persist), S_OK);
        // The text breaks off inside an attribute, so it cannot be parsed as XML.
        damaged = coretest::DataSetWithTopology(persist.get(), u"<Topology><Dev a=");
        coretest::ReleaseDtm(source.get(), *frame);
    }
    // Taken after the source was released and before the second DTM exists, so that threads
    // started by the failed load show up as an increase.
    const std::size_t threadsBefore = ThreadCount();

    com::ComPtr<IDtm> dtm;
    ASSERT_EQ(fdtframe::Frame::createDtm(u"Osmarel.DTMCore.1", dtm.put()), S_OK);
    com::ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(dtm.as(persist), S_OK);
    LARGE_INTEGER start{};
    // Load reads from the stream's current position, so the stream is first rewound to offset 0.
    ASSERT_EQ(damaged->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(persist->Load(damaged.get()), E_FAIL);
    // Nothing but a load or a new data set is accepted now.
    VARIANT_BOOL result = VARIANT_TRUE;
    // The call itself succeeds and the refusal is in the result, which starts as VARIANT_TRUE so
    // that an unwritten output would be noticed.
    ASSERT_EQ(frame->environment(dtm.get(), u"Osmarel/1", &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);

    // Its release is accepted all the same. The frame's environment never reached it, so there is
    // nobody to announce it to; it lets itself go once the apartment serves it.
    const std::size_t announced = frame->log().callsOf("IDtmEvents::OnPreparedToRelease").size();
    result = VARIANT_FALSE;
    ASSERT_EQ(dtm->PrepareToRelease(&result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // Both pointers hold the same object. If either kept its reference, the DTM would live on and
    // the wait below would run out.
    dtm = nullptr;
    persist = nullptr;
    // At most the earlier number is enough, because a thread counted before may have ended
    // meanwhile.
    EXPECT_TRUE(coretest::ServeUntil([&] { return ThreadCount() <= threadsBefore; }))
        << ThreadCount() << " threads, " << threadsBefore << " before";
    // The source DTM was released through this same frame, so its log may already hold
    // announcements. The count must stay unchanged rather than be zero: if it was 1 before, it is
    // still 1.
    EXPECT_EQ(frame->log().callsOf("IDtmEvents::OnPreparedToRelease").size(), announced);
}

} // namespace
