// The DTM made by the frame through its class factory, with a stub device: it registers the
// satellite server itself when the server lies beside it, fails its creation without it, takes the
// frame and releases itself after PrepareToRelease.
#include "implementation/dtmbaselibrary/base/tests/stub/StubDtm.h"
#include "platform/com/Apartment.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/fdt/FdtIds.h"
#include "tools/fdtframe/Frame.h"
#include "tools/testsupport/TempDir.h"

#include <filesystem>
#include <string>
#include <gtest/gtest.h>

namespace {

class StubDtmFactoryTest : public ::testing::Test {
protected:
    // The stub DTM library in a folder of its own, with or without the satellite beside it.
    void Install(bool withSatellite)
    {
        namespace fs = std::filesystem;
        const fs::path library = folder_ / fs::path(ZX_STUB_DTM).filename();
        fs::copy_file(fs::canonical(ZX_STUB_DTM), library);
        if (withSatellite)
            fs::copy_file(fs::canonical(ZX_FDT_SATELLITE), folder_ / fdt::satelliteLibraryName);
        ASSERT_EQ(com::registerServerLibrary(library.string()), S_OK);
    }

    bool SatelliteRegistered()
    {
        com::ComPtr<IUnknown> dictionary;
        return SUCCEEDED(
            CoCreateInstance(fdt::CLSID_ChannelDictionary, nullptr, CLSCTX_ALL, IID_IUnknown, dictionary.putVoid()));
    }

    com::ApartmentScope apartment_;
    testsupport::TempDir folder_;
};

TEST_F(StubDtmFactoryTest, TheDtmRegistersTheSatelliteBesideItRunsAndReleasesItself)
{
    Install(true);
    ASSERT_FALSE(SatelliteRegistered());
    auto [container, frame] = fdtframe::Frame::create();
    com::ComPtr<IDtm> dtm;
    ASSERT_EQ(fdtframe::Frame::createDtm(stubdtm::ProgId, dtm.put()), S_OK);
    EXPECT_TRUE(SatelliteRegistered());

    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(frame->environment(dtm.get(), u"Stub/Tag", &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(frame->log().callsOf("IFdtContainer::GetXMLSchemaPath").size(), 1u);

    ASSERT_EQ(dtm->PrepareToRelease(&result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // The release comes from the hidden window, after the call returned.
    EXPECT_TRUE(frame->log().callsOf("IDtmEvents::OnPreparedToRelease").empty());
    ASSERT_TRUE(frame->log().serveUntil("IDtmEvents::OnPreparedToRelease"));
    EXPECT_EQ(frame->log().callsOf("IDtmEvents::OnPreparedToRelease")[0].arguments,
              std::vector<std::string>{"Stub/Tag"});
    dtm = nullptr;
}

TEST_F(StubDtmFactoryTest, WithoutTheSatelliteTheDtmCannotBeCreated)
{
    Install(false);
    com::ComPtr<IDtm> dtm;
    EXPECT_EQ(fdtframe::Frame::createDtm(stubdtm::ProgId, dtm.put()), E_FAIL);
    EXPECT_FALSE(dtm);
    EXPECT_FALSE(SatelliteRegistered());
    // Nothing of the DTM outlives the failed creation (no hidden window, no self reference): its
    // library holds no object and can be unloaded.
    CoFreeUnusedLibraries();
    const std::string library = std::filesystem::path(ZX_STUB_DTM).filename().string();
    for (const std::string& loaded : com::loadedServerLibraries())
        EXPECT_FALSE(loaded.ends_with(library)) << loaded;
}

} // namespace
