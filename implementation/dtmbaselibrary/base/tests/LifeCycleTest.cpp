// The life-cycle methods as a frame calls them: the states they set, what they store, what the device
// is asked and what a refusal leaves behind.
#include "implementation/dtmbaselibrary/base/tests/BaseTestSupport.h"
#include "implementation/dtmbaselibrary/base/UIManager.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"
#include "platform/fdt/IFdtCommunication.h"

namespace {

using basetest::kDeviceType;
using basetest::TestModule;
using basetest::kUserInformation;

// A device whose hooks answer as the test says and count how often they were asked.
class ScriptedDevice : public basetest::StubDevice {
public:
    bool AcceptDeviceType(CDeviceType& type) override
    {
        acceptedName = type.GetDtmDevTypeID().toUtf8();
        return acceptDeviceType;
    }
    void OnInitialize(CDeviceType&) override { ++initialized; }
    bool Callback_PrepareCommunication() override
    {
        if (prepareThrows)
            throw std::runtime_error("no bus");
        return prepareCommunication;
    }
    bool ReleaseCommunication(bool& willSignal) override
    {
        willSignal = signalsLater;
        return releaseCommunication;
    }
    bool Callback_PrepareToDelete() override { return prepareToDelete; }
    bool Terminate() override { return terminate; }
    void LoadConfiguration(const _bstr_t& language) override
    {
        ++languageLoads;
        StubDevice::LoadConfiguration(language);
    }

    bool acceptDeviceType = true;
    bool prepareCommunication = true;
    bool prepareThrows = false;
    bool releaseCommunication = true;
    bool signalsLater = false;
    bool prepareToDelete = true;
    bool terminate = true;
    int initialized = 0;
    int languageLoads = 0;
    std::string acceptedName;
};

// The frame's communication interface: only its identity matters here.
class FakeCommunication : public IFdtCommunication {
public:
    using Interfaces = com::InterfaceMap<IFdtCommunication, com::As<IDispatch, IFdtCommunication>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO
    HRESULT Abort(BSTR) override { return E_NOTIMPL; }
    HRESULT ConnectRequest(IFdtCommunicationEvents*, BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT DisconnectRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT TransactionRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetSupportedProtocols(BSTR*) override { return E_NOTIMPL; }
    HRESULT SequenceBegin(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SequenceStart(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SequenceEnd(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }

protected:
    ~FakeCommunication() = default;
};

class LifeCycleTest : public basetest::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        dtm.tag = "TAG";
        ASSERT_TRUE(InitializeDtm());
        // The frame's IPersistStreamInit::InitNew: a new data set in NewCreated.
        ASSERT_EQ(dtm._InitNew(), S_OK);
        fdtframe::FrameScript script;
        script.schemaPath = std::filesystem::path(ZX_DOCUMENT_SCHEMAS).u16string();
        auto made = fdtframe::Frame::create(std::move(script));
        container = made.container;
        frame = made.frame;
    }
    void TearDown() override { dtm.TerminateBase(); }
    // The second form of Initialize (release mode 2) unless a test's fixture says otherwise.
    virtual bool InitializeDtm() { return dtm.Initialize(TestModule()); }

    // Each call's answer: S_OK and the out flag.
    bool Environment()
    {
        return Flag([&](VARIANT_BOOL* r) { return dtm._Environment(_bstr_t(u"System/Tag"), container.get(), r); });
    }
    bool InitNew(const char16_t* document = kDeviceType)
    {
        return Flag([&](VARIANT_BOOL* r) { return dtm._InitNew(_bstr_t(document), r); });
    }
    bool Config() { return Flag([&](VARIANT_BOOL* r) { return dtm._Config(_bstr_t(kUserInformation), r); }); }
    bool SetCommunication()
    {
        return Flag([&](VARIANT_BOOL* r) { return dtm._SetCommunication(communication.get(), r); });
    }
    bool PrepareToReleaseCommunication()
    {
        return Flag([&](VARIANT_BOOL* r) { return dtm._PrepareToReleaseCommunication(r); });
    }
    bool ReleaseCommunication() { return Flag([&](VARIANT_BOOL* r) { return dtm._ReleaseCommunication(r); }); }
    bool PrepareToDelete() { return Flag([&](VARIANT_BOOL* r) { return dtm._PrepareToDelete(r); }); }
    bool SetLanguage(long id) { return Flag([&](VARIANT_BOOL* r) { return dtm._SetLanguage(id, r); }); }
    bool PrepareToRelease() { return Flag([&](VARIANT_BOOL* r) { return dtm._PrepareToRelease(r); }); }

    // Up to Configured, as a frame does it.
    void Configure()
    {
        ASSERT_TRUE(Environment());
        ASSERT_TRUE(InitNew());
        ASSERT_TRUE(Config());
        ASSERT_EQ(dtm.GetState(), 5);
    }

    template <class Call>
    static bool Flag(Call&& call)
    {
        VARIANT_BOOL result = 7;
        EXPECT_EQ(call(&result), S_OK);
        EXPECT_TRUE(result == VARIANT_TRUE || result == VARIANT_FALSE);
        return result == VARIANT_TRUE;
    }

    std::size_t Calls(const std::string& method) { return frame->log().callsOf(method).size(); }
    // Whether a level-1 entry carries the error's description.
    bool LoggedError(const char* description)
    {
        for (const basetest::Entry& entry : logger.entries())
            if (entry.level == LOG_LEVEL_ERROR && entry.text == description)
                return true;
        return false;
    }

    basetest::CapturingLogger logger;
    ScriptedDevice dtm;
    com::ComPtr<IFdtContainer> container;
    fdtframe::Frame* frame = nullptr;
    com::ComPtr<IFdtCommunication> communication = com::makeObject<FakeCommunication, IFdtCommunication>();
};

TEST_F(LifeCycleTest, AFrameSessionWalksTheStatesAndStoresWhatItHandsOver)
{
    EXPECT_EQ(dtm.GetState(), 1);
    ASSERT_TRUE(Environment());
    EXPECT_EQ(dtm.GetState(), 2);
    EXPECT_EQ(dtm.GetSystemTag(), _bstr_t(u"System/Tag"));
    EXPECT_EQ(dtm.GetFdtContainer().get(), container.get());
    EXPECT_EQ(Calls("IFdtContainer::GetXMLSchemaPath"), 1u);

    ASSERT_TRUE(InitNew());
    EXPECT_EQ(dtm.GetState(), 4);
    EXPECT_EQ(dtm.acceptedName, "Osmarel");
    EXPECT_EQ(dtm.initialized, 1);
    EXPECT_EQ(dtm.GetDeviceType().GetDtmDevTypeID(), _bstr_t("Osmarel"));
    EXPECT_EQ(Calls("IFdtContainer::SaveRequest"), 0u); // published to the cache only

    ASSERT_TRUE(Config());
    EXPECT_EQ(dtm.GetState(), 5);
    EXPECT_EQ(dtm.GetUserInfo().GetUserLevel(), 3);

    ASSERT_TRUE(SetCommunication());
    EXPECT_EQ(dtm.GetState(), 10);
    EXPECT_TRUE(dtm.GetFdtCommunication());

    ASSERT_TRUE(PrepareToReleaseCommunication());
    EXPECT_EQ(dtm.GetState(), 10);
    EXPECT_EQ(Calls("IDtmEvents::OnPreparedToReleaseCommunication"), 1u);

    ASSERT_TRUE(ReleaseCommunication());
    EXPECT_EQ(dtm.GetState(), 5);
    EXPECT_FALSE(dtm.GetFdtCommunication());

    ASSERT_TRUE(PrepareToDelete());
    EXPECT_EQ(dtm.GetState(), 9);
}

TEST_F(LifeCycleTest, EnvironmentInALaterStateSetsRunning)
{
    // The other state Environment is allowed in (a loaded data set).
    dtm.SetState(3, true, _bstr_t());
    ASSERT_TRUE(Environment());
    EXPECT_EQ(dtm.GetState(), 4);
}

TEST_F(LifeCycleTest, ADeviceThatRefusesCommunicationLeavesTheDtmConfiguredWithoutIt)
{
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws);
        dtm.SetState(5, true, _bstr_t());
        dtm.prepareCommunication = false;
        dtm.prepareThrows = throws;
        EXPECT_FALSE(SetCommunication());
        EXPECT_EQ(dtm.GetState(), 5);
        EXPECT_FALSE(dtm.GetFdtCommunication());
    }
}

TEST_F(LifeCycleTest, ARejectedDeviceTypeIsReportedToTheFrameAndLogged)
{
    ASSERT_TRUE(Environment());
    dtm.acceptDeviceType = false;
    EXPECT_FALSE(InitNew());
    EXPECT_EQ(dtm.GetState(), 2);
    EXPECT_EQ(dtm.initialized, 0);
    const auto errors = frame->log().callsOf("IDtmEvents::OnErrorMessage");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].arguments.back().find("Device type not supported"), std::string::npos);
    const auto logged = logger.withText("Device type was not accepted!");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].level, LOG_LEVEL_ERROR);
    EXPECT_EQ(logged[0].component, "TAG");
    EXPECT_NE(logged[0].details.find("dtmDevTypeID='Osmarel'"), std::string::npos);
}

TEST_F(LifeCycleTest, ARefusedCallConditionChangesNothing)
{
    // Config in NewCreated is not allowed.
    EXPECT_FALSE(Config());
    EXPECT_EQ(dtm.GetState(), 1);
    EXPECT_TRUE(LoggedError("Operation rejected by the state machine"));
}

TEST_F(LifeCycleTest, BusyOrOpenViewsStopTheReleaseOfCommunicationAndDeletion)
{
    Configure();
    ASSERT_TRUE(SetCommunication());
    dtm.SetBusy(true);
    EXPECT_FALSE(PrepareToReleaseCommunication());
    EXPECT_EQ(Calls("IDtmEvents::OnPreparedToReleaseCommunication"), 0u);
    ASSERT_TRUE(ReleaseCommunication());
    logger.clear();
    EXPECT_FALSE(PrepareToDelete());
    EXPECT_TRUE(LoggedError("DTM is busy"));
    dtm.SetBusy(false);

    AddControl(dtm, u"View", u"invoke1");
    logger.clear();
    EXPECT_FALSE(PrepareToDelete());
    EXPECT_TRUE(LoggedError("DTM has open view(s)"));
    EXPECT_EQ(dtm.GetState(), 5);
    dtm.GetUIManager().CloseAll();
}

TEST_F(LifeCycleTest, DeviceRefusalsAndALaterSignalAreHonoured)
{
    Configure();
    ASSERT_TRUE(SetCommunication());
    dtm.releaseCommunication = false;
    EXPECT_FALSE(PrepareToReleaseCommunication());
    dtm.releaseCommunication = true;
    dtm.signalsLater = true;
    EXPECT_TRUE(PrepareToReleaseCommunication());
    EXPECT_EQ(Calls("IDtmEvents::OnPreparedToReleaseCommunication"), 0u);

    dtm.prepareToDelete = false;
    ASSERT_TRUE(ReleaseCommunication());
    EXPECT_FALSE(PrepareToDelete());
    EXPECT_EQ(dtm.GetState(), 5);
}

TEST_F(LifeCycleTest, ALanguageIsLoadedOnlyWhenItChanges)
{
    ASSERT_TRUE(Environment());
    const int loads = dtm.languageLoads; // Initialize loaded 1033
    EXPECT_TRUE(SetLanguage(1033));
    EXPECT_EQ(dtm.languageLoads, loads);
    EXPECT_EQ(Calls("IDtmEvents::OnFunctionChanged"), 0u);

    EXPECT_TRUE(SetLanguage(1031));
    EXPECT_EQ(dtm.languageLoads, loads + 1);
    EXPECT_EQ(dtm.loadedLanguage, "1031");
    EXPECT_EQ(dtm.GetLanguageId(), _bstr_t("1031"));
    EXPECT_EQ(Calls("IDtmEvents::OnFunctionChanged"), 1u);
}

TEST_F(LifeCycleTest, ANullOutFlagIsEPointer)
{
    EXPECT_EQ(dtm._Environment(_bstr_t(u"x"), container.get(), nullptr), E_POINTER);
    EXPECT_EQ(dtm._Config(_bstr_t(kUserInformation), nullptr), E_POINTER);
    EXPECT_EQ(dtm._SetLanguage(1033, nullptr), E_POINTER);
    EXPECT_EQ(dtm.GetState(), 1);
}

TEST_F(LifeCycleTest, ABusyDtmOrARefusingDeviceIsNotReleased)
{
    Configure();
    dtm.SetBusy(true);
    EXPECT_FALSE(PrepareToRelease());
    EXPECT_TRUE(LoggedError("DTM is busy"));
    dtm.SetBusy(false);
    dtm.terminate = false;
    EXPECT_FALSE(PrepareToRelease());
    EXPECT_EQ(dtm.GetState(), 5);
    EXPECT_TRUE(dtm.GetImplementation());
    EXPECT_EQ(Calls("IDtmEvents::OnPreparedToRelease"), 0u);
}

// The first form of Initialize with a self reference: the release waits for the hidden window.
class WindowReleaseTest : public LifeCycleTest {
protected:
    bool InitializeDtm() override { return dtm.Initialize(TestModule(), self.get()); }
    com::ComPtr<IDtm> self = com::makeObject<basetest::SelfDtm, IDtm>();
};

// The first form without a self reference: the release is announced within the call.
class DirectReleaseTest : public LifeCycleTest {
protected:
    bool InitializeDtm() override { return dtm.Initialize(TestModule(), nullptr); }
};

TEST_F(DirectReleaseTest, AConfiguredDtmIsPublishedTurnedZombieAndAnnouncedOnce)
{
    ASSERT_EQ(dtm.GetReleaseMode(), 0);
    Configure();
    ASSERT_TRUE(PrepareToRelease());
    EXPECT_EQ(dtm.GetState(), 11);
    EXPECT_TRUE(logger.has("DTM is in zombie state"));
    // Configured: locked once, published with a save request, unlocked.
    EXPECT_EQ(Calls("IFdtContainer::LockDataSet"), 1u);
    EXPECT_GE(Calls("IFdtContainer::SaveRequest"), 1u);
    const auto announced = frame->log().callsOf("IDtmEvents::OnPreparedToRelease");
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].thread, std::this_thread::get_id());
}

TEST_F(WindowReleaseTest, TheFrameHearsOfTheReleaseOnceTheApartmentServesItsWindow)
{
    ASSERT_EQ(dtm.GetReleaseMode(), 1);
    Configure();
    ASSERT_TRUE(PrepareToRelease());
    EXPECT_EQ(dtm.GetState(), 11);
    // Not within the call: the hidden window's end completes the release.
    EXPECT_EQ(Calls("IDtmEvents::OnPreparedToRelease"), 0u);
    ASSERT_TRUE(frame->log().serveUntil("IDtmEvents::OnPreparedToRelease"));
    basetest::ServeFor(std::chrono::milliseconds(50));
    const auto announced = frame->log().callsOf("IDtmEvents::OnPreparedToRelease");
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(dtm.GetImplementation());
    EXPECT_FALSE(dtm.HasMessageWindow());
    // Released already: a further call answers true at once.
    EXPECT_TRUE(PrepareToRelease());
    EXPECT_EQ(Calls("IDtmEvents::OnPreparedToRelease"), 1u);
}

} // namespace
