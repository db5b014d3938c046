// The life-cycle methods as a frame calls them: the states they set, what they store, what the device
// is asked and what a refusal leaves behind.
#include "implementation/dtmbaselibrary/base/tests/FrameSessionSupport.h"
#include "implementation/dtmbaselibrary/base/PreparedToReleaseThread.h"
#include "implementation/dtmbaselibrary/base/UIManager.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"
#include "platform/fdt/IFdtCommunication.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

namespace {

using basetest::kDeviceType;
using basetest::TestModule;

using LifeCycleTest = basetest::FrameSessionTest;

TEST_F(LifeCycleTest, AFrameSessionWalksTheStatesAndStoresWhatItHandsOver)
{
    EXPECT_EQ(dtm.GetState(), DtmState::NewCreated);
    ASSERT_TRUE(Environment());
    EXPECT_EQ(dtm.GetState(), DtmState::NewEnabled);
    EXPECT_EQ(dtm.GetSystemTag(), _bstr_t(u"System/Tag"));
    EXPECT_EQ(dtm.GetFdtContainer().get(), container.get());
    EXPECT_EQ(Calls("IFdtContainer::GetXMLSchemaPath"), 1u);

    ASSERT_TRUE(InitNew());
    EXPECT_EQ(dtm.GetState(), DtmState::Running);
    EXPECT_EQ(dtm.acceptedName, "Osmarel");
    EXPECT_EQ(dtm.initialized, 1);
    EXPECT_EQ(dtm.GetDeviceType().GetDtmDevTypeID(), _bstr_t("Osmarel"));
    EXPECT_EQ(Calls("IFdtContainer::SaveRequest"), 0u); // published to the cache only

    ASSERT_TRUE(Config());
    EXPECT_EQ(dtm.GetState(), DtmState::Configured);
    EXPECT_EQ(dtm.GetUserInfo().GetUserLevel(), 3);

    ASSERT_TRUE(SetCommunication());
    EXPECT_EQ(dtm.GetState(), DtmState::CommunicationSet);
    EXPECT_TRUE(dtm.GetFdtCommunication());

    ASSERT_TRUE(PrepareToReleaseCommunication());
    EXPECT_EQ(dtm.GetState(), DtmState::CommunicationSet);
    EXPECT_EQ(Calls("IDtmEvents::OnPreparedToReleaseCommunication"), 1u);

    ASSERT_TRUE(ReleaseCommunication());
    EXPECT_EQ(dtm.GetState(), DtmState::Configured);
    EXPECT_FALSE(dtm.GetFdtCommunication());

    ASSERT_TRUE(PrepareToDelete());
    EXPECT_EQ(dtm.GetState(), DtmState::Destroyed);

    // Deleted, not configured: nothing is published; the frame hears of the release once.
    ASSERT_TRUE(PrepareToRelease());
    EXPECT_FALSE(dtm.GetImplementation());
    EXPECT_EQ(Calls("IFdtContainer::LockDataSet"), 0u);
    ASSERT_TRUE(frame->log().serveUntil("IDtmEvents::OnPreparedToRelease"));
    EXPECT_TRUE(basetest::ServeUntil([] { return PreparedToReleaseThread::Running() == 0; }));
    EXPECT_EQ(Calls("IDtmEvents::OnPreparedToRelease"), 1u);
}

TEST_F(LifeCycleTest, EnvironmentInALaterStateSetsRunning)
{
    // The other state Environment is allowed in (a loaded data set).
    dtm.SetState(DtmState::ExistingCreated, true, _bstr_t());
    ASSERT_TRUE(Environment());
    EXPECT_EQ(dtm.GetState(), DtmState::Running);
}

TEST_F(LifeCycleTest, ADeviceThatRefusesCommunicationLeavesTheDtmConfiguredWithoutIt)
{
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws);
        dtm.SetState(DtmState::Configured, true, _bstr_t());
        dtm.prepareCommunication = false;
        dtm.prepareThrows = throws;
        EXPECT_FALSE(SetCommunication());
        EXPECT_EQ(dtm.GetState(), DtmState::Configured);
        EXPECT_FALSE(dtm.GetFdtCommunication());
    }
}

TEST_F(LifeCycleTest, ARejectedDeviceTypeIsReportedToTheFrameAndLogged)
{
    ASSERT_TRUE(Environment());
    dtm.acceptDeviceType = false;
    EXPECT_FALSE(InitNew());
    EXPECT_EQ(dtm.GetState(), DtmState::NewEnabled);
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
    EXPECT_EQ(dtm.GetState(), DtmState::NewCreated);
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
    EXPECT_EQ(dtm.GetState(), DtmState::Configured);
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
    EXPECT_EQ(dtm.GetState(), DtmState::Configured);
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
    EXPECT_EQ(dtm._Config(basetest::UserInformation("planningEngineer"), nullptr), E_POINTER);
    EXPECT_EQ(dtm._SetLanguage(1033, nullptr), E_POINTER);
    EXPECT_EQ(dtm.GetState(), DtmState::NewCreated);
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
    EXPECT_EQ(dtm.GetState(), DtmState::Configured);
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
    EXPECT_EQ(dtm.GetState(), DtmState::Zombie);
    EXPECT_TRUE(logger.has("DTM is in zombie state"));
    // Configured: locked once, published with a save request, unlocked.
    EXPECT_EQ(Calls("IFdtContainer::LockDataSet"), 1u);
    EXPECT_GE(Calls("IFdtContainer::SaveRequest"), 1u);
    const auto announced = frame->log().callsOf("IDtmEvents::OnPreparedToRelease");
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].thread, std::this_thread::get_id());
    EXPECT_EQ(announced[0].logicalThread, OwnLogicalThread());
    EXPECT_EQ(announced[0].arguments[0], "System/Tag");
}

TEST_F(DirectReleaseTest, ADtmWithoutADataSetIsReleasedButANewOneWaitsForItsEnvironment)
{
    // NewCreated: the frame owes the environment first.
    EXPECT_FALSE(PrepareToRelease());
    EXPECT_TRUE(LoggedError("Operation rejected by the state machine"));
    EXPECT_EQ(dtm.GetState(), DtmState::NewCreated);

    // Up, where a failed first load leaves a DTM: released and zombie, nothing published. Without
    // an environment there is no frame to announce it to.
    dtm.SetState(DtmState::Up, true, _bstr_t());
    ASSERT_TRUE(PrepareToRelease());
    EXPECT_EQ(dtm.GetState(), DtmState::Zombie);
    EXPECT_TRUE(logger.has("DTM is in zombie state"));
    EXPECT_EQ(Calls("IFdtContainer::LockDataSet"), 0u);
    EXPECT_EQ(Calls("IDtmEvents::OnPreparedToRelease"), 0u);
    // A second release is refused in Zombie.
    EXPECT_FALSE(PrepareToRelease());
}

TEST_F(LifeCycleTest, ReleaseModeTwoAnnouncesFromAThreadOfItsOwnAfterTerminating)
{
    ASSERT_EQ(dtm.GetReleaseMode(), 2);
    Configure();
    AddControl(dtm, u"View", u"invoke1");
    ASSERT_TRUE(PrepareToRelease());
    // The user-interface manager was shut down (the frame asked to close the view), the data set
    // published, and the DTM terminated before the thread announced anything.
    EXPECT_EQ(Calls("IFdtActiveX::CloseActiveXControlRequest"), 1u);
    EXPECT_EQ(Calls("IFdtContainer::LockDataSet"), 1u);
    EXPECT_FALSE(dtm.GetImplementation());
    EXPECT_EQ(Calls("IDtmEvents::OnPreparedToRelease"), 0u); // this apartment served nothing yet

    ASSERT_TRUE(frame->log().serveUntil("IDtmEvents::OnPreparedToRelease"));
    EXPECT_TRUE(basetest::ServeUntil([] { return PreparedToReleaseThread::Running() == 0; }));
    basetest::ServeFor(std::chrono::milliseconds(50));
    const auto announced = frame->log().callsOf("IDtmEvents::OnPreparedToRelease");
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].arguments[0], "System/Tag");
    // Sent through the frame's events marshalled for the release thread: it runs in the frame's
    // apartment, but for another thread's call.
    EXPECT_EQ(announced[0].thread, std::this_thread::get_id());
    EXPECT_NE(announced[0].logicalThread, OwnLogicalThread());
    EXPECT_TRUE(PrepareToRelease());
    EXPECT_EQ(Calls("IDtmEvents::OnPreparedToRelease"), 1u);
}

TEST_F(LifeCycleTest, ReleaseModeTwoWithoutTheFramesEventsStillTerminates)
{
    Configure();
    fdtframe::FrameScript script = frame->script();
    script.refused.insert("IDtmEvents");
    frame->setScript(script);
    ASSERT_TRUE(PrepareToRelease());
    EXPECT_FALSE(dtm.GetImplementation());
    EXPECT_EQ(PreparedToReleaseThread::Running(), 0);
    basetest::ServeFor(std::chrono::milliseconds(50));
    EXPECT_EQ(Calls("IDtmEvents::OnPreparedToRelease"), 0u);
}

TEST_F(WindowReleaseTest, TheFrameHearsOfTheReleaseOnceTheApartmentServesItsWindow)
{
    ASSERT_EQ(dtm.GetReleaseMode(), 1);
    Configure();
    ASSERT_TRUE(PrepareToRelease());
    EXPECT_EQ(dtm.GetState(), DtmState::Zombie);
    // Not within the call: the hidden window's end completes the release.
    EXPECT_EQ(Calls("IDtmEvents::OnPreparedToRelease"), 0u);
    ASSERT_TRUE(frame->log().serveUntil("IDtmEvents::OnPreparedToRelease"));
    basetest::ServeFor(std::chrono::milliseconds(50));
    const auto announced = frame->log().callsOf("IDtmEvents::OnPreparedToRelease");
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].thread, std::this_thread::get_id());
    EXPECT_EQ(announced[0].logicalThread, OwnLogicalThread());
    EXPECT_FALSE(dtm.GetImplementation());
    EXPECT_FALSE(dtm.HasMessageWindow());
    // Released already: a further call answers true at once.
    EXPECT_TRUE(PrepareToRelease());
    EXPECT_EQ(Calls("IDtmEvents::OnPreparedToRelease"), 1u);
}

} // namespace
