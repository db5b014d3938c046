/*
 * Runs the frame against a real COM server library holding a small DTM and control, and checks the
 * results through return values and the frame's call log. The fixture enters an apartment and
 * registers the library; tests then create a container and frame pair from a script, and those
 * needing a DTM connect one to it. The script decides the answers, failures and interfaces the
 * container gives. A connected DTM is told to prepare for release at the end of its test, while
 * its container still exists.
 */
#include "platform/com/Apartment.h"
#include "platform/com/BstrT.h"
#include "platform/com/ClassRegistry.h"
#include "tools/fdtframe/Frame.h"
#include "tools/fdtframe/tests/TestDtm.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using fdtframe::Frame;
using fdtframe::FrameScript;

class FdtFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration has to come before any creation by ProgID. The canonical call makes the
        // path absolute and throws if the library does not exist.
        ASSERT_EQ(com::registerServerLibrary(std::filesystem::canonical(ZX_FDTFRAME_TEST_DTM).string()), S_OK);
    }

    // Creates the test DTM and gives it the frame's container under the tag "dtm-1", which later
    // shows up as the argument of its lock calls. The checks here do not stop the test, so callers
    // must assert that the returned pointer is set.
    com::ComPtr<IDtm> hostedDtm(Frame* frame)
    {
        com::ComPtr<IDtm> dtm;
        EXPECT_EQ(Frame::createDtm(frameTestDtmProgId, dtm.put()), S_OK);
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (dtm) {
            EXPECT_EQ(frame->environment(dtm.get(), u"dtm-1", &ok), S_OK);
            EXPECT_EQ(ok, VARIANT_TRUE);
        }
        return dtm;
    }

    // Being a fixture member, it is entered before SetUp and left only after the test body's COM
    // pointers have been released.
    com::ApartmentScope apartment_;
};

TEST_F(FdtFrameTest, CreatesTheRegisteredDtmByProgIdAndIsItsContainer)
{
    FrameScript script;
    script.schemaPath = u"/usr/share/fdt/schemas";
    auto [container, frame] = Frame::create(script);
    auto dtm = hostedDtm(frame);
    ASSERT_TRUE(dtm);
    // The DTM asked its new container for the schema path, on this (the frame's) thread.
    const auto asked = frame->log().callsOf("IFdtContainer::GetXMLSchemaPath");
    // Exactly one call is expected, since the DTM asks for the path once, while it is being given
    // its environment.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].thread, std::this_thread::get_id());

    com::ComPtr<IDtm> none;
    // A failed creation must also leave the output pointer empty, which the next check confirms.
    EXPECT_TRUE(FAILED(Frame::createDtm(u"ZxFdtFrameTest.Unregistered", none.put())));
    EXPECT_FALSE(none);
    VARIANT_BOOL released = VARIANT_FALSE;
    EXPECT_EQ(dtm->PrepareToRelease(&released), S_OK);
}

// The DTM's worker locks the data set, reports the function's end with the lock's answer as its
// success, and unlocks: all through a proxy, so the frame records them on its own thread.
TEST_F(FdtFrameTest, RecordsAWorkersCallsOnItsOwnThreadAndAnswersAsScripted)
{
    struct Case {
        const char* name;
        VARIANT_BOOL lockAnswer;
        HRESULT lockFailure;
        std::string successSeen;
    };
    // The last column is the lock answer as the worker passed it on, printed as a number:
    // VARIANT_TRUE is -1, and a plain 1 must arrive as 1 without being normalised. In the failed
    // call the scripted answer is VARIANT_TRUE, yet the worker sees 0, because its variable starts
    // as VARIANT_FALSE and the error brings no answer.
    const Case cases[] = {
        {"VARIANT_TRUE", VARIANT_TRUE, S_OK, "-1"},
        {"one, not VARIANT_TRUE", 1, S_OK, "1"},
        {"refused", VARIANT_FALSE, S_OK, "0"},
        {"failed call", VARIANT_TRUE, E_FAIL, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameScript script;
        script.lockAnswer = c.lockAnswer;
        // S_OK in the table means that no failure is scripted, so no entry is made for it.
        if (c.lockFailure != S_OK)
            script.failures["IFdtContainer::LockDataSet"] = c.lockFailure;
        auto [container, frame] = Frame::create(script);
        auto dtm = hostedDtm(frame);
        ASSERT_TRUE(dtm);
        VARIANT_BOOL accepted = VARIANT_FALSE;
        ASSERT_EQ(dtm->InvokeFunctionRequest(_bstr_t(u"invoke-7"), _bstr_t(u"<FDTFunctionCall/>"), &accepted), S_OK);
        // The request returns while the worker is still running, and the worker's calls need this
        // thread to serve them. Waiting for the unlock, the last of them, also matters for
        // PrepareToRelease below: it joins the worker, and a plain thread join serves no COM
        // calls.
        ASSERT_TRUE(frame->log().serveUntil("IFdtContainer::UnlockDataSet"));

        const auto calls = frame->log().calls();
        // The four are the schema path request made during environment, at index 0, then the lock,
        // the function's end and the unlock.
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls[1].method, "IFdtContainer::LockDataSet");
        EXPECT_EQ(calls[1].arguments, std::vector<std::string>{"dtm-1"});
        EXPECT_EQ(calls[2].method, "IDtmEvents::OnInvokedFunctionFinished");
        EXPECT_EQ(calls[2].arguments, (std::vector<std::string>{"invoke-7", c.successSeen}));
        for (const auto& call : calls)
            EXPECT_EQ(call.thread, std::this_thread::get_id()) << call.method;
        VARIANT_BOOL released = VARIANT_FALSE;
        EXPECT_EQ(dtm->PrepareToRelease(&released), S_OK);
    }
}

TEST_F(FdtFrameTest, OpensARegisteredControlForItsDtm)
{
    auto [container, frame] = Frame::create();
    auto dtm = hostedDtm(frame);
    ASSERT_TRUE(dtm);
    com::ComPtr<IDtmActiveXControl> control;
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(Frame::openControl(frameTestControlProgId, u"invoke-1", u"<FDTFunctionCall/>", dtm.get(), control.put(),
                                 &initialised),
              S_OK);
    ASSERT_TRUE(control);
    EXPECT_EQ(initialised, VARIANT_TRUE);
    // Without a DTM the control declines, and the frame still hands it over to be released.
    com::ComPtr<IDtmActiveXControl> orphan;
    // S_OK means only that the control was created and its Init call succeeded. Whether it
    // accepted the DTM is told by the separate flag, which is why both are checked.
    ASSERT_EQ(Frame::openControl(frameTestControlProgId, u"invoke-2", u"", nullptr, orphan.put(), &initialised), S_OK);
    EXPECT_EQ(initialised, VARIANT_FALSE);
    VARIANT_BOOL released = VARIANT_FALSE;
    // The control is prepared for release before the DTM it was opened for.
    EXPECT_EQ(control->PrepareToRelease(&released), S_OK);
    EXPECT_EQ(dtm->PrepareToRelease(&released), S_OK);
}

TEST_F(FdtFrameTest, OffersTheInterfacesOfItsFdtVersionAndScript)
{
    struct Case {
        const char* name;
        fdtframe::FdtVersion version;
        std::set<std::string> refused;
        IID iid;
        HRESULT expected;
    };
    using fdtframe::FdtVersion;
    // Each row asks a fresh container for one interface. The first five depend on the FDT version,
    // the others on the refused names: IFdtTopology is found under 1.2.1 until its name is listed.
    const Case cases[] = {
        {"1.2 events", FdtVersion::Fdt12, {}, com::uuidOf<IDtmEvents>(), S_OK},
        {"1.2 has no IDtmEvents2", FdtVersion::Fdt12, {}, com::uuidOf<IDtmEvents2>(), E_NOINTERFACE},
        {"1.2 has no scan events", FdtVersion::Fdt12, {}, com::uuidOf<IDtmScanEvents>(), E_NOINTERFACE},
        {"1.2.1 IDtmEvents2", FdtVersion::Fdt121, {}, com::uuidOf<IDtmEvents2>(), S_OK},
        {"1.2.1 scan events", FdtVersion::Fdt121, {}, com::uuidOf<IDtmScanEvents>(), S_OK},
        {"topology", FdtVersion::Fdt121, {}, com::uuidOf<IFdtTopology>(), S_OK},
        {"topology refused", FdtVersion::Fdt121, {"IFdtTopology"}, com::uuidOf<IFdtTopology>(), E_NOINTERFACE},
        {"dialog refused", FdtVersion::Fdt12, {"IFdtDialog"}, com::uuidOf<IFdtDialog>(), E_NOINTERFACE},
        {"extension offered", FdtVersion::Fdt121, {}, com::uuidOf<IFdtFrameExtension>(), S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameScript script;
        script.version = c.version;
        // This replaces the script's whole set of refused names, including the defaults. An empty
        // set therefore refuses nothing, which is how the extension is offered in the last row.
        script.refused = c.refused;
        auto made = Frame::create(script);
        com::ComPtr<IUnknown> found;
        EXPECT_EQ(made.container->QueryInterface(c.iid, found.putVoid()), c.expected);
        // The pointer must be set exactly when the query succeeds; a refusal must not leave
        // anything in it.
        EXPECT_EQ(static_cast<bool>(found), c.expected == S_OK);
    }
    // The extension is refused unless a test asks for it.
    auto made = Frame::create();
    com::ComPtr<IFdtFrameExtension> extension;
    EXPECT_EQ(made.container->QueryInterface(com::uuidOf<IFdtFrameExtension>(), extension.putVoid()), E_NOINTERFACE);
}

// Both event interfaces have an OnScanResponse method. One call goes through each, and the log
// must keep them apart by the interface name in front of the method.
TEST_F(FdtFrameTest, ScanResponsesAreRecordedByTheInterfaceTheyCameThrough)
{
    auto [container, frame] = Frame::create();
    auto scanEvents = container.as<IDtmScanEvents>();
    auto events = container.as<IDtmEvents>();
    ASSERT_TRUE(scanEvents && events);
    EXPECT_EQ(scanEvents->OnScanResponse(_bstr_t(u"scan-1"), _bstr_t(u"<ScanIdentification/>")), S_OK);
    EXPECT_EQ(events->OnScanResponse(_bstr_t(u"scan-2"), _bstr_t(u"<TopologyScan/>")), S_OK);
    const auto calls = frame->log().calls();
    // No DTM is connected here, so the log holds no schema path request and the scan responses
    // start at index 0.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "IDtmScanEvents::OnScanResponse");
    EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"scan-1", "<ScanIdentification/>"}));
    EXPECT_EQ(calls[1].method, "IDtmEvents::OnScanResponse");
}

} // namespace
