// The device interfaces of the DTM as its user-interface controls call them, on a DTM created by its
// ProgID and driven by the frame stand-in, against the scripted driver on the real pipe: the
// bus-parameter administration with its detection on the bus, the offline address setting into a
// child DTM's document, the online address change with its notifications, and the refusal of
// changes to an observer or to a caller without the data-set lock.
#include "implementation/dtm/core/tests/CoreTestSupport.h"
#include "implementation/dtm/device/tests/DeviceTestSupport.h"
#include "platform/com/Persist.h"
#include "platform/fdt/IDTMBaseServices.h"
#include "tools/fdtframe/FakeChildDtm.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using coretest::Line;

constexpr const char* Ardelune = "OsmarelArdelune.UICtrl";
constexpr const char* Bremiton = "OsmarelBremiton.UICtrl";
constexpr const char* Dantrevo = "OsmarelDantrevo.UICtrl";
constexpr const char16_t* Observer =
    u"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation userLevel='observer' userName='otto'/></FDT>";

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class DeviceInterfacesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.serving());
        driver.SetInterfaces("\"board A\"");
        ASSERT_EQ(installation.Register(), S_OK);
        auto made = coretest::MakeFrame();
        container = made.container;
        frame = made.frame;
        ASSERT_NO_FATAL_FAILURE(Start(nullptr));
    }

    // A DTM as a frame starts one: a new data set (or the stored one), the frame, the device type.
    void Start(IStream* stored)
    {
        ASSERT_NO_FATAL_FAILURE(coretest::CreateDtm(*frame, stored, dtm));
        ASSERT_EQ(dtm.as(persist), S_OK);
        ASSERT_EQ(dtm.as(services), S_OK);
        ASSERT_EQ(dtm.as(administration), S_OK);
        ASSERT_EQ(dtm.as(offline), S_OK);
        ASSERT_EQ(dtm.as(online), S_OK);
    }

    com::ComPtr<IStream> DataSetWithTopology(const std::u16string& topology)
    {
        return coretest::DataSetWithTopology(persist.get(), topology);
    }

    void TearDown() override
    {
        controls.clear();
        if (dtm)
            Release();
    }

    void Config(const char16_t* userInformation)
    {
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(dtm->Config(_bstr_t(userInformation).GetBSTR(), &result), S_OK);
        ASSERT_EQ(result, VARIANT_TRUE);
    }

    // A control of the DTM registered as the real ones register for editing: with the data-set lock,
    // which an observer is not given.
    void Open(const char* progId, VARIANT_BOOL locked = VARIANT_TRUE)
    {
        auto control = com::makeObject<coretest::RecordingControl>(progId, journal);
        VARIANT_BOOL result = VARIANT_FALSE;
        const std::string invokeId = std::string("invoke-") + progId;
        ASSERT_EQ(services->RegisterActiveXControl(_bstr_t(progId).GetBSTR(), _bstr_t(invokeId.c_str()).GetBSTR(),
                                                   control.get(), VARIANT_TRUE, &result),
                  S_OK);
        ASSERT_EQ(result, locked);
        controls.push_back(control);
    }

    // PrepareToRelease as the frame calls it, until the DTM announced its release.
    void Release()
    {
        const std::size_t released = frame->log().callsOf("IDtmEvents::OnPreparedToRelease").size();
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(dtm->PrepareToRelease(&result), S_OK);
        ASSERT_TRUE(frame->log().serveUntil("IDtmEvents::OnPreparedToRelease", released + 1));
        persist = nullptr;
        services = nullptr;
        administration = nullptr;
        offline = nullptr;
        online = nullptr;
        dtm = nullptr;
    }

    bool ServeUntilSent(const std::string& command)
    {
        return coretest::ServeUntil([&] { return Contains(driver.commands(), command); });
    }
    bool ServeUntilHeard(const std::string& line)
    {
        return coretest::ServeUntil([&] { return Contains(journal.lines(), line); });
    }

    std::string Description(LONG id)
    {
        BSTR text = nullptr;
        EXPECT_EQ(administration->GetBusParameterDescription(id, &text), S_OK);
        return _bstr_t(text, false).toUtf8();
    }

    HRESULT SetValue(LONG id, const char* value, std::string* refusal = nullptr)
    {
        BSTR text = nullptr;
        const HRESULT hr = administration->SetBusParameterEngineeringValue(id, _bstr_t(value).GetBSTR(), &text);
        const _bstr_t answer(text, false);
        if (refusal != nullptr)
            *refusal = answer.toUtf8();
        return hr;
    }

    com::ApartmentScope apartment{COINIT_APARTMENTTHREADED};
    devicetest::ScriptedDriver driver;
    coretest::Installation installation;
    coretest::Journal journal;
    com::ComPtr<IFdtContainer> container;
    fdtframe::Frame* frame = nullptr;
    com::ComPtr<IDtm> dtm;
    com::ComPtr<IPersistStreamInit> persist;
    com::ComPtr<IDTMBaseServices> services;
    com::ComPtr<IBusParameterAdministration> administration;
    com::ComPtr<IOfflineAddressSetting> offline;
    com::ComPtr<IOnlineAddressSetting> online;
    std::vector<com::ComPtr<IDtmActiveXControl>> controls;
};

TEST_F(DeviceInterfacesTest, ABaudRateAppliedReachesTheDriverAndTheDataSetIsPublished)
{
    Config(coretest::PlanningEngineer);
    Open(Ardelune);
    std::string refusal = "?";
    EXPECT_EQ(SetValue(2, "9600", &refusal), S_OK);
    EXPECT_EQ(refusal, "");
    driver.clear();
    const std::size_t saves = frame->log().callsOf("IFdtContainer::SaveRequest").size();

    EXPECT_EQ(administration->ApplyBusParameters(), S_OK);
    EXPECT_TRUE(Contains(driver.commands(), "SetPrm BusPrm.Baudrate.Val,9600"));
    EXPECT_GT(frame->log().callsOf("IFdtContainer::SaveRequest").size(), saves) << "the data set was published";
}

TEST_F(DeviceInterfacesTest, ARefusedApplyAnswersSFalseAndKeepsTheEdit)
{
    Config(coretest::PlanningEngineer);
    Open(Ardelune);
    driver.Refuse("MaxTsdr");
    EXPECT_EQ(SetValue(11, "260"), S_OK);

    EXPECT_EQ(administration->ApplyBusParameters(), S_FALSE);
    EXPECT_NE(Description(11).find("value=\"260\""), std::string::npos) << "the user's value stays: " << Description(11);
    // One warning, shown by the frame as a message with an OK button.
    const std::vector<fdtframe::FrameCall> dialogs = frame->log().callsOf("IFdtDialog::UserDialog");
    ASSERT_EQ(dialogs.size(), 1u) << "one warning";
    ASSERT_EQ(dialogs[0].arguments.size(), 2u);
    EXPECT_NE(dialogs[0].arguments[1].find("messageType=\"messageExclamation\""), std::string::npos)
        << dialogs[0].arguments[1];
    EXPECT_NE(dialogs[0].arguments[1].find("title=\"DTM\""), std::string::npos) << dialogs[0].arguments[1];

    // Discarding reverts the edit; with the driver reachable the committed values go to it again.
    driver.clear();
    EXPECT_EQ(administration->DiscardBusParameters(VARIANT_TRUE), S_OK);
    EXPECT_EQ(Description(11).find("value=\"260\""), std::string::npos);
    const std::vector<std::string> sent = driver.commands();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const std::string& c) {
        return c.rfind("SetPrm BusPrm.MaxTsdr.Val,", 0) == 0 && c != "SetPrm BusPrm.MaxTsdr.Val,260";
    }));
}

TEST_F(DeviceInterfacesTest, DetectionStartedAndStoppedNotifiesTheConfigurationControl)
{
    Config(coretest::PlanningEngineer);
    Open(Ardelune);
    // The driver holds a detection until it is asked to end it.
    driver.Script("AutoDetectBusPrms", {});
    driver.Script("AbortAutoDetectBusPrms", {"#AbortAutoDetectBusPrms ok", "#AutoDetectBusPrms error"});
    driver.SetValue("Baudrate.Val", "9600");

    EXPECT_EQ(administration->StartAutoDetectBusParameter(), S_OK);
    ASSERT_TRUE(ServeUntilSent("AutoDetectBusPrms"));
    EXPECT_EQ(administration->StartAutoDetectBusParameter(), S_FALSE) << "one detection at a time";
    EXPECT_EQ(administration->StopAutoDetectBusParameter(), S_OK);
    ASSERT_TRUE(ServeUntilHeard(Line(Ardelune, 0xFF0000E1)));
    EXPECT_FALSE(Contains(journal.lines(), Line(Ardelune, 0xFF0000A1))) << "nothing was detected";

    // A detection the driver completes brings its values into the working copy.
    journal.clear();
    driver.Script("AutoDetectBusPrms", {"#AutoDetectBusPrms ok"});
    EXPECT_EQ(administration->StartAutoDetectBusParameter(), S_OK);
    ASSERT_TRUE(ServeUntilHeard(Line(Ardelune, 0xFF0000E1)));
    const std::vector<std::string> lines = journal.lines();
    const auto detected = std::find(lines.begin(), lines.end(), Line(Ardelune, 0xFF0000A1));
    ASSERT_NE(detected, lines.end());
    EXPECT_LT(detected - lines.begin(), std::find(lines.begin(), lines.end(), Line(Ardelune, 0xFF0000E1)) - lines.begin());
    EXPECT_NE(Description(2).find("value=\"9600\""), std::string::npos) << Description(2);
}

TEST_F(DeviceInterfacesTest, ReleasingTheDtmEndsARunningDetection)
{
    struct Case {
        const char* name;
        std::vector<std::string> abortAnswers;
    };
    // A driver that never answers would keep the adapter waiting for 120 s, longer than the test may
    // run: the closed pipe ends that wait.
    for (const Case& c : {Case{"driver answers the abort", {"#AbortAutoDetectBusPrms ok", "#AutoDetectBusPrms error"}},
                          Case{"driver never answers", {}}}) {
        SCOPED_TRACE(c.name);
        if (!dtm) {
            ASSERT_NO_FATAL_FAILURE(Start(nullptr));
        }
        Config(coretest::PlanningEngineer);
        Open(Ardelune);
        driver.clear();
        driver.Script("AutoDetectBusPrms", {});
        driver.Script("AbortAutoDetectBusPrms", c.abortAnswers);
        EXPECT_EQ(administration->StartAutoDetectBusParameter(), S_OK);
        ASSERT_TRUE(ServeUntilSent("AutoDetectBusPrms"));

        // The termination aborts the detection with the driver, closes the pipe and waits for the
        // worker, so the last reference can go at once.
        controls.clear();
        Release();
        EXPECT_TRUE(Contains(driver.commands(), "AbortAutoDetectBusPrms"));
    }
}

// The driver goes away while the frame's thread waits for its answer. The DTM's report of the broken
// pipe runs on the frame's thread, so that wait serves it: the waiting call hears of the closed pipe at
// once, and the frame has the message when the call returns (a wait that served nothing would run
// into its time-out with the report still queued for the frame).
TEST_F(DeviceInterfacesTest, APipeBrokenDuringACallOnTheFramesThreadIsToldToTheFrameWithinTheCall)
{
    Config(coretest::PlanningEngineer);
    Open(Ardelune);
    ASSERT_EQ(SetValue(2, "9600"), S_OK);
    driver.CloseOn("SetPrm BusPrm.Baudrate.Val,9600");
    const std::size_t errors = frame->log().callsOf("IDtmEvents::OnErrorMessage").size();

    // The edit is committed whatever the driver does; its sending fails with the pipe.
    administration->ApplyBusParameters();
    const std::vector<fdtframe::FrameCall> told = frame->log().callsOf("IDtmEvents::OnErrorMessage");
    ASSERT_EQ(told.size(), errors + 1) << "the broken pipe was told to the frame during the call";
    EXPECT_EQ(told.back().arguments.at(0), "Osmarel/1");
    EXPECT_FALSE(told.back().arguments.at(1).empty());
    // Should it have stayed queued, it is delivered now, so the release below finds the reader ended.
    frame->log().serveUntil("IDtmEvents::OnErrorMessage", errors + 1);
}

TEST_F(DeviceInterfacesTest, AnOfflineAddressAppliedIsWrittenIntoTheChildsDocument)
{
    // A DTM whose data set knows one child at address 5, which the frame holds below the DTM's
    // channel (path: the DTM's system tag and a slash, as the frame has named no channel id).
    const std::string document = devicetest::ChildDocument("Slave 5", "Remote IO", "5");
    auto child = fdtframe::FakeChildDtm::create({.parameters = _bstr_t(document.c_str()).str()});
    frame->addChild(u"Osmarel/1/", u"child-1", child.dtm.get());
    Config(coretest::PlanningEngineer);
    com::ComPtr<IStream> stored = DataSetWithTopology(
        u"<Topology><Dev a=\"child-1\" b=\"Slave 5\" c=\"Remote IO\" d=\"1.0\" e=\"Vendor\" f=\"5\"/></Topology>");
    Release();
    ASSERT_NO_FATAL_FAILURE(Start(stored.get()));
    Config(coretest::PlanningEngineer);
    Open(Bremiton);

    auto childList = [&] {
        BSTR list = nullptr;
        EXPECT_EQ(offline->GetChildList(&list), S_OK);
        return _bstr_t(list, false).toUtf8();
    };
    EXPECT_NE(childList().find("f=\"5\""), std::string::npos) << childList();
    EXPECT_EQ(offline->SetOfflineStationAddress(_bstr_t("child-1").GetBSTR(), 300), E_INVALIDARG);
    EXPECT_EQ(offline->SetOfflineStationAddress(_bstr_t("child-1").GetBSTR(), 7), S_OK);
    EXPECT_NE(childList().find("f=\"5\""), std::string::npos) << "pending until applied";

    EXPECT_EQ(offline->ApplyAddressSetting(), S_OK);
    EXPECT_NE(_bstr_t(child.child->parameters()).toUtf8().find("busAddress=\"7\""), std::string::npos)
        << _bstr_t(child.child->parameters()).toUtf8();
    EXPECT_NE(childList().find("f=\"7\""), std::string::npos) << childList();
}

TEST_F(DeviceInterfacesTest, SetOnlineAddressFramesTheDriversAnswerWithTheCommunicatingIndicator)
{
    Config(coretest::PlanningEngineer);
    Open(Dantrevo);
    const std::string started = Line(Dantrevo, 1) + " <DTMStatusChanged isCommunicating='1'/>";
    const std::string ended = Line(Dantrevo, 1) + " <DTMStatusChanged isCommunicating='0'/>";
    struct Case {
        std::vector<std::string> replies;
        HRESULT result;
        std::string answer;
    };
    for (const Case& c : std::vector<Case>{
             {{"#SetSlaveAddress ok,3,4"}, S_OK, "ok"},
             {{"#SetSlaveAddress Slave not present,3,4"}, S_OK, "Slave not present"},
             // No answer in time: the indicator still ends, with the reason as the answer.
             {{}, E_FAIL, "Timeout occurred while waiting for response"},
         }) {
        SCOPED_TRACE(c.answer);
        driver.Script("SetSlaveAddress 3,4,0", c.replies);
        ASSERT_TRUE(coretest::ServeUntil([] { return true; }, std::chrono::milliseconds(50)));
        journal.clear();
        EXPECT_EQ(online->SetOnlineAddress(3, 4), c.result);
        ASSERT_TRUE(ServeUntilHeard(ended));
        EXPECT_EQ(journal.lines(),
                  (std::vector<std::string>{started, Line(Dantrevo, 0xFF0000B2) + " " + c.answer, ended}));
    }
    EXPECT_EQ(online->SetOnlineAddress(3, 127), E_INVALIDARG);
}

// Every body that changes the bus parameters, the children's addresses or a slave's address.
void ExpectEveryChangeRefused(IBusParameterAdministration& administration, IOfflineAddressSetting& offline,
                              IOnlineAddressSetting& online)
{
    BSTR refusal = nullptr;
    EXPECT_EQ(administration.SetBusParameterEngineeringValue(2, _bstr_t("9600").GetBSTR(), &refusal), E_ACCESSDENIED);
    EXPECT_EQ(refusal, nullptr);
    EXPECT_EQ(administration.ApplyBusParameters(), E_ACCESSDENIED);
    EXPECT_EQ(administration.RefreshBusParameter(), E_ACCESSDENIED);
    EXPECT_EQ(administration.StartAutoDetectBusParameter(), E_ACCESSDENIED);
    EXPECT_EQ(offline.SetOfflineStationAddress(_bstr_t("child-1").GetBSTR(), 7), E_ACCESSDENIED);
    EXPECT_EQ(offline.ApplyAddressSetting(), E_ACCESSDENIED);
    EXPECT_EQ(online.SetOnlineAddress(3, 4), E_ACCESSDENIED);
}

TEST_F(DeviceInterfacesTest, AnObserverChangesNeitherDataNorTheBus)
{
    Config(Observer);
    Open(Ardelune, VARIANT_FALSE);
    driver.clear();
    ExpectEveryChangeRefused(*administration, *offline, *online);
    EXPECT_TRUE(driver.commands().empty());
    EXPECT_EQ(Description(2).find("value=\"9600\""), std::string::npos);

    // Reading stays open to everyone.
    LONG highest = -1;
    EXPECT_EQ(online->GetHighestStationAddress(&highest), S_OK);
    EXPECT_EQ(highest, 126);
    EXPECT_EQ(administration->GetBusParameterDescription(15, nullptr), E_POINTER);
    BSTR unknown = nullptr;
    EXPECT_EQ(administration->GetBusParameterDescription(15, &unknown), E_FAIL) << "no such parameter";
    EXPECT_EQ(unknown, nullptr);
}

TEST_F(DeviceInterfacesTest, WithoutTheDataSetLockNothingIsChanged)
{
    Config(coretest::PlanningEngineer);
    driver.clear();
    ExpectEveryChangeRefused(*administration, *offline, *online);
    EXPECT_TRUE(driver.commands().empty());
}

} // namespace
