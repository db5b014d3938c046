// The DTM in this process (its COM class over the device core), with its settings installed in a
// folder of the test's own, against the frame stand-in and a scripted driver serving the DTM's pipe
// for real: the data set round trip, the DTM's items, and the communication life cycle with its
// states and its notifications to the controls.
#include "implementation/dtm/adapter/tests/AdapterTestSupport.h"
#include "implementation/dtm/core/DTMCore.h"
#include "implementation/dtm/core/tests/CoreTestSupport.h"
#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/documents/DTMParameterDocumentImpl.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Messages.h"
#include "platform/com/StreamBytes.h"
#include "platform/fdt/FdtIds.h"
#include "tools/fdtframe/FakeCommunication.h"
#include "tools/testsupport/WaitUntil.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using coretest::Journal;
using coretest::Line;

// Each name serves as the ProgID a control registers with and as the start of its journal lines.
constexpr const char* Ardelune = "OsmarelArdelune.UICtrl";
constexpr const char* Bremiton = "OsmarelBremiton.UICtrl";
constexpr const char* Corvisel = "OsmarelCorvisel.UICtrl";
constexpr const char* Dantrevo = "OsmarelDantrevo.UICtrl";
// Unsigned, as Line expects them, so expected lines get the same hex form that the recording
// control writes.
constexpr std::uint32_t Established = static_cast<std::uint32_t>(osmarel::g_notifyCommunicationEstablished);
constexpr std::uint32_t Released = static_cast<std::uint32_t>(osmarel::g_notifyCommunicationReleased);

// The driver's answers to the bus-parameter commands: no bus parameter known, every one set, one
// interface board; nothing for any other command.
std::vector<std::string> BusParameterAnswers(const std::string& command)
{
    // rfind with position 0 tests for a prefix. The prefix is 7 characters long, so "GetPrm 5" is
    // answered with "#GetPrm unknownprm,5".
    if (command.rfind("GetPrm ", 0) == 0)
        return {"#GetPrm unknownprm," + command.substr(7)};
    if (command.rfind("SetPrm ", 0) == 0)
        return {"#SetPrm ok," + command.substr(7)};
    if (command == "GetInterfaceList")
        return {"#GetInterfaceList ok,\"CP 5611\""};
    // The prefix has 13 characters and the quoted name is echoed: SetInterface "CP 5611" is
    // answered with #SetInterface ok,"CP 5611".
    if (command.rfind("SetInterface ", 0) == 0)
        return {"#SetInterface ok," + command.substr(13)};
    // An empty list also tells a caller that the command was not one of these, so
    // CommunicationTest can go on to its own commands.
    return {};
}

// A driver that connects and disconnects at once, with the bus-parameter answers above.
std::vector<std::string> ConnectAndBusParameterAnswers(const std::string& command)
{
    if (command == "Connect" || command == "Disconnect")
        return {"#" + command + " ok"};
    return BusParameterAnswers(command);
}

// The DTM object of this process; the test keeps the object itself for a look at its device core.
struct LocalDtm {
    com::ComPtr<IDtm> dtm;
    // Not counted: it is valid as long as dtm or another reference keeps the object alive.
    CDTMCore* object = nullptr;
};

class DTMCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The framework satellite is the one library registered here. Create builds the DTM object
        // directly in this process, so the DTM's own class needs no registration.
        ASSERT_EQ(com::registerServerLibrary((installation.folder() / fdt::satelliteLibraryName).string()), S_OK);
        auto made = coretest::MakeFrame();
        container = made.container;
        frame = made.frame;
    }

    // Builds the COM object without a class factory. It is given the path of the installed
    // library, although the code that runs is linked into the test, so that the installation's
    // folder serves as the DTM's own.
    LocalDtm Create()
    {
        LocalDtm local;
        auto* object = new com::Object<CDTMCore>(_bstr_t(installation.library().string().c_str()));
        // Held before FinalConstruct, because a reference taken and dropped during construction
        // would otherwise bring the count back to zero and destroy the object.
        object->AddRef();
        EXPECT_EQ(object->FinalConstruct(), S_OK);
        local.object = object;
        // The cast picks one of the object's interface bases to ask; the answer carries its own
        // reference.
        static_cast<IDtm*>(object)->QueryInterface(com::uuidOf<IDtm>(), local.dtm.putVoid());
        // Gives up the reference of construction; from here local.dtm keeps the object alive.
        object->Release();
        return local;
    }

    template <class Interface>
    com::ComPtr<Interface> As(const LocalDtm& local)
    {
        com::ComPtr<Interface> answer;
        EXPECT_EQ(local.dtm.as(answer), S_OK);
        return answer;
    }

    // Answers "<empty>" for a value that is not a string, which keeps an absent item apart from an
    // item with an empty text.
    std::string Item(const LocalDtm& local, const char* key)
    {
        VARIANT value;
        VariantInit(&value);
        EXPECT_EQ(As<IDTMBaseServices>(local)->GetItem(_bstr_t(key), &value), S_OK);
        // Copied out before VariantClear frees the variant's string.
        std::string text = value.vt == VT_BSTR ? _bstr_t(value.bstrVal, true).toUtf8() : std::string("<empty>");
        VariantClear(&value);
        return text;
    }

    // Declared first and therefore destroyed last of these members: the container is released
    // while the apartment still exists.
    com::ApartmentScope apartment;
    coretest::Installation installation;
    com::ComPtr<IFdtContainer> container;
    fdtframe::Frame* frame = nullptr;
};

TEST_F(DTMCoreTest, ANewDtmTakesItsDeviceTypeNameAsTagAndAnswersItsItems)
{
    LocalDtm local = Create();
    coretest::StartNewDtm(local.dtm.get(), *frame, container.get());
    EXPECT_EQ(Item(local, "Tag"), "ZANdrolix PROFIBUS DP/V1 Communication");
    // Keys are case-sensitive: "tag" is not "Tag" and yields no value.
    EXPECT_EQ(Item(local, "tag"), "<empty>");
    EXPECT_EQ(Item(local, "DTMName"), "Osmarel");
    // Compared as text, because the expected value has a backslash after the folder and a forward
    // slash inside the rest; joining paths would not produce it.
    EXPECT_EQ(Item(local, "ABOUT_VIEW_URL"), installation.folder().string() + "\\Help/about.htm");
    EXPECT_EQ(Item(local, "ELMQUISS_COPYRIGHT"), "Copyright \u00a9 2026 VELDQUARN");
    // The Images folder is not copied in this test, so the item is a path that is put together
    // whether or not the file exists.
    EXPECT_EQ(Item(local, "DeviceImagePath"), (installation.folder() / "Images" / "Osmarel.bmp").string());
    coretest::ReleaseDtm(local.dtm.get(), *frame);
}

TEST_F(DTMCoreTest, AnUnsupportedDeviceTypeIsRefused)
{
    LocalDtm local = Create();
    com::ComPtr<IPersistStreamInit> persist = As<IPersistStreamInit>(local);
    ASSERT_EQ(persist->InitNew(), S_OK);
    // Starts as true so that the expected false can come from the refusing call alone.
    VARIANT_BOOL result = VARIANT_TRUE;
    ASSERT_EQ(frame->environment(local.dtm.get(), u"Osmarel/1", &result), S_OK);
    // A refusal is not a COM error: the call answers S_OK and says no through result.
    ASSERT_EQ(local.dtm->InitNew(_bstr_t(coretest::UnknownDeviceType), &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    // The same object accepts a supported type after the refusal, so a refused InitNew does not
    // use it up.
    ASSERT_EQ(local.dtm->InitNew(_bstr_t(coretest::SupportedDeviceType), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    ASSERT_EQ(local.dtm->Config(_bstr_t(coretest::PlanningEngineer), &result), S_OK);
    coretest::ReleaseDtm(local.dtm.get(), *frame);
}

TEST_F(DTMCoreTest, ASavedDataSetLoadsIntoAFreshDtmWithTagBusParametersTopologyAndBoardName)
{
    LocalDtm first = Create();
    coretest::StartNewDtm(first.dtm.get(), *frame, container.get());
    CDTMCoreImpl& core = first.object->GetCore();
    CBusParameters& busParameters = core.GetConfigurationModel().GetBusParameters();
    // An empty text is the answer for an accepted value; parameter 2 is the baud rate checked in
    // the saved text below.
    ASSERT_EQ(core.GetConfigurationModel().SetBusParameterEngineeringValue(2, _bstr_t("9600")), _bstr_t());
    busParameters.GetBoardNameObject().SetValue(_bstr_t("CP 5611"));
    core.LockPublishUnlockSequence();

    com::ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
    ASSERT_EQ(As<IPersistStreamInit>(first)->Save(stream.get(), TRUE), S_OK);
    // The text has two hex digits a byte, so byte 8 begins at character 16. 9600 is 0x2580, which
    // gives 80 25 00 00. The text is kept here because busParameters refers into the first DTM and
    // must not be used once that is gone.
    const _bstr_t savedBus = busParameters.WriteToXML();
    // The baud rate (parameter 2, bytes 8 to 11) is 9600, least significant byte first.
    EXPECT_EQ(savedBus.str().substr(16, 8), u"80250000");
    const _bstr_t savedTopology = core.GetConfigurationModel().GetTopology().WriteToXML();
    coretest::ReleaseDtm(first.dtm.get(), *frame);
    first.dtm = nullptr;

    LocalDtm second = Create();
    LARGE_INTEGER start{};
    // Save left the position behind the written data; without going back, Load would find nothing
    // to read.
    ASSERT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(As<IPersistStreamInit>(second)->Load(stream.get()), S_OK);
    CDTMCoreImpl& loaded = second.object->GetCore();
    // Checked before the environment and the user are set, so what is compared has come from the
    // stream.
    EXPECT_EQ(loaded.GetTag(), _bstr_t("ZANdrolix PROFIBUS DP/V1 Communication"));
    EXPECT_EQ(loaded.GetConfigurationModel().GetBusParameters().WriteToXML(), savedBus);
    EXPECT_EQ(loaded.GetConfigurationModel().GetTopology().WriteToXML(), savedTopology);
    EXPECT_EQ(loaded.GetConfigurationModel().GetBusParameters().GetBoardNameObject().GetValue(), _bstr_t("CP 5611"));

    // The texts stand in the data set in the order tag, bus parameters, topology, board name.
    const std::vector<std::uint8_t> content = com::bytesOf(stream.get());
    std::u16string bytes;
    // Joins two bytes into one UTF-16 unit, low byte first, and leaves out an odd last byte. A
    // text is found this way only if it starts at an even offset, so everything stored before it
    // must have an even length.
    for (std::size_t i = 0; i + 1 < content.size(); i += 2)
        bytes.push_back(static_cast<char16_t>(content[i] | (content[i + 1] << 8)));
    const auto tagAt = bytes.find(u"ZANdrolix PROFIBUS DP/V1 Communication");
    const auto busAt = bytes.find(savedBus.str());
    const auto topologyAt = bytes.find(u"<Topology");
    const auto boardAt = bytes.find(u"CP 5611");
    // Presence is checked before order because npos is the largest value: a missing board name
    // would otherwise pass as standing after the topology.
    ASSERT_NE(tagAt, std::u16string::npos);
    ASSERT_NE(busAt, std::u16string::npos);
    ASSERT_NE(topologyAt, std::u16string::npos);
    ASSERT_NE(boardAt, std::u16string::npos);
    EXPECT_LT(tagAt, busAt);
    EXPECT_LT(busAt, topologyAt);
    EXPECT_LT(topologyAt, boardAt);

    VARIANT_BOOL result = VARIANT_FALSE;
    // No InitNew with a device type follows, since the loaded data set takes the place of a new
    // one; the environment and the user are still needed before the orderly release.
    ASSERT_EQ(frame->environment(second.dtm.get(), u"Osmarel/2", &result), S_OK);
    ASSERT_EQ(second.dtm->Config(_bstr_t(coretest::PlanningEngineer), &result), S_OK);
    coretest::ReleaseDtm(second.dtm.get(), *frame);
}

TEST_F(DTMCoreTest, AParameterDocumentWithExportedVariablesIsRefusedWithTheTextAsDescription)
{
    LocalDtm local = Create();
    coretest::StartNewDtm(local.dtm.get(), *frame, container.get());
    CDTMParameterDocumentImpl document;
    document.Initialize(nullptr, _bstr_t("<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                                         "<DtmDevice fdt:tag='T1'><ExportedVariables/></DtmDevice></FDT>"));
    try {
        // Called on the core itself, so the exception reaches the test and its id and description
        // can be compared.
        local.object->GetCore().Callback_SetParameterDocument(document);
        // Reached only when nothing was thrown. Both ways lead on to the release below, so the DTM
        // is ended properly even when the check fails.
        ADD_FAILURE() << "exported variables were accepted";
    } catch (const CBaseException& error) {
        // The description is what the frame is shown.
        EXPECT_EQ(error.GetErrorId(), 512);
        EXPECT_EQ(error.GetDescription(), _bstr_t("This DTM does not export any variables. Therefore we do not "
                                                  "accept any in IdtmParameter::SetParameters"));
    }
    coretest::ReleaseDtm(local.dtm.get(), *frame);
}

// A DTM whose driver was not there when it started (no driver host installed yet) opens the pipe when
// the frame hands it its communication, takes the driver's interface and goes online.
TEST_F(DTMCoreTest, ADtmStartedWithoutItsDriverOpensThePipeWhenItGoesOnline)
{
    LocalDtm local = Create();
    coretest::StartNewDtm(local.dtm.get(), *frame, container.get());
    CDTMCoreImpl& core = local.object->GetCore();
    // Confirms the starting point: with a driver already serving, the test would prove nothing
    // about opening the pipe late.
    ASSERT_FALSE(core.GetAdapter().IsPipeOpen());

    adaptertest::FakeDriverPeer driver;
    ASSERT_TRUE(driver.serving());
    // The answers must be in place before SetCommunication, which sends its commands to the driver
    // and waits for what they bring.
    driver.setFallback(ConnectAndBusParameterAnswers);
    auto communication = com::makeObject<fdtframe::FakeCommunication>();
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(local.dtm->SetCommunication(communication.get(), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // Checked without serving messages in between: the pipe, the interface and the connection are
    // all settled by the time SetCommunication returns.
    EXPECT_TRUE(core.GetAdapter().IsPipeOpen());
    EXPECT_EQ(core.GetState(), DtmState::Online);
    const std::vector<std::string> commands = driver.commands();
    // Answers the position of the command's first occurrence, or the number of commands when it
    // was never sent.
    const auto at = [&](const std::string& command) {
        return std::find(commands.begin(), commands.end(), command) - commands.begin();
    };
    EXPECT_LT(at("SetInterface \"CP 5611\""), at("Connect")) << ::testing::PrintToString(commands);
    // Needed beside the comparison above: had Connect never been sent, its position would be the
    // list's size and any SetInterface would still count as earlier.
    EXPECT_LT(at("Connect"), static_cast<std::ptrdiff_t>(commands.size()));

    ASSERT_EQ(local.dtm->PrepareToReleaseCommunication(&result), S_OK);
    // PrepareToReleaseCommunication merely starts the shutdown. ReleaseCommunication may follow
    // once the frame has been told that it is finished.
    ASSERT_TRUE(frame->log().serveUntil("IDtmEvents::OnPreparedToReleaseCommunication"));
    ASSERT_EQ(local.dtm->ReleaseCommunication(&result), S_OK);
    coretest::ReleaseDtm(local.dtm.get(), *frame);
}

// A project planned while the DTM spoke German and opened while it speaks English: its interface was
// never chosen, and the data set holds the German text for that. No interface is missing, so the DTM
// takes the driver's first interface and goes online without a warning.
TEST_F(DTMCoreTest, AnInterfaceNeverChosenInAnotherLanguageGoesOnlineWithTheDriversFirstInterface)
{
    // The default installation leaves the language files out, and the German text of an unchosen
    // interface has to come from them.
    installation.InstallShippedFiles();
    com::ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
    {
        // The steps of StartNewDtm are written out because SetLanguage has to come before InitNew,
        // which fills the new data set with texts of the current language. The inner scope drops
        // this DTM before the English one is created.
        LocalDtm german = Create();
        ASSERT_EQ(As<IPersistStreamInit>(german)->InitNew(), S_OK);
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(frame->environment(german.dtm.get(), u"Osmarel/1", &result), S_OK);
        // 1031 is the Windows language identifier for German (Germany); 1033 further down is
        // English (United States).
        ASSERT_EQ(german.dtm->SetLanguage(1031, &result), S_OK);
        ASSERT_EQ(result, VARIANT_TRUE);
        ASSERT_EQ(german.dtm->InitNew(_bstr_t(coretest::SupportedDeviceType), &result), S_OK);
        ASSERT_EQ(result, VARIANT_TRUE);
        ASSERT_EQ(german.dtm->Config(_bstr_t(coretest::PlanningEngineer), &result), S_OK);
        CBusParameters& bus = german.object->GetCore().GetConfigurationModel().GetBusParameters();
        // Makes sure the stored name really is the German placeholder; with any other text the
        // second half would test a different case.
        ASSERT_EQ(bus.GetBoardNameObject().GetValue(),
                  _bstr_t::fromUtf8("(keine Schnittstelle gew\u00e4hlt)"));
        ASSERT_EQ(As<IPersistStreamInit>(german)->Save(stream.get(), TRUE), S_OK);
        coretest::ReleaseDtm(german.dtm.get(), *frame);
    }

    LocalDtm english = Create();
    LARGE_INTEGER start{};
    ASSERT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(As<IPersistStreamInit>(english)->Load(stream.get()), S_OK);
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(frame->environment(english.dtm.get(), u"Osmarel/2", &result), S_OK);
    ASSERT_EQ(english.dtm->SetLanguage(1033, &result), S_OK);
    ASSERT_EQ(english.dtm->Config(_bstr_t(coretest::PlanningEngineer), &result), S_OK);
    ASSERT_EQ(result, VARIANT_TRUE);

    // Started after the English DTM has been configured, so the driver's interface list becomes
    // available only on the way online.
    adaptertest::FakeDriverPeer driver;
    ASSERT_TRUE(driver.serving());
    driver.setFallback(ConnectAndBusParameterAnswers);
    auto communication = com::makeObject<fdtframe::FakeCommunication>();
    ASSERT_EQ(english.dtm->SetCommunication(communication.get(), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    const std::vector<std::string> commands = driver.commands();
    const auto at = [&](const std::string& command) {
        return std::find(commands.begin(), commands.end(), command) - commands.begin();
    };
    EXPECT_LT(at("SetInterface \"CP 5611\""), at("Connect")) << ::testing::PrintToString(commands);
    EXPECT_LT(at("Connect"), static_cast<std::ptrdiff_t>(commands.size()));
    // A stored name that was taken for a real but absent interface would show up here as a dialog.
    EXPECT_TRUE(frame->log().callsOf("IFdtDialog::UserDialog").empty()) << "no warning of a missing interface";

    // A refused communication leaves nothing to shut down, and waiting for the announcement would
    // just add a second failure.
    if (result == VARIANT_TRUE) {
        ASSERT_EQ(english.dtm->PrepareToReleaseCommunication(&result), S_OK);
        ASSERT_TRUE(frame->log().serveUntil("IDtmEvents::OnPreparedToReleaseCommunication"));
        ASSERT_EQ(english.dtm->ReleaseCommunication(&result), S_OK);
    }
    coretest::ReleaseDtm(english.dtm.get(), *frame);
}

// A driver for the communication: the bus parameters it does not know, one interface board, and
// Connect and Disconnect answered (Disconnect only once the test lets it).
class CommunicationTest : public DTMCoreTest {
protected:
    void SetUp() override
    {
        DTMCoreTest::SetUp();
        // The driver serves before any DTM of the test exists, so the pipe is already open once a
        // DTM has been started.
        ASSERT_TRUE(driver.serving());
        // The handler runs beside the test's own thread: it can sit in the wait for Disconnect
        // while the test goes on checking. That is why the two flags it shares with the test are
        // atomic.
        driver.setFallback([this](const std::string& command) -> std::vector<std::string> {
            if (const std::vector<std::string> answers = BusParameterAnswers(command); !answers.empty())
                return answers;
            // Read when the command arrives, so a test chooses the answer by setting the member
            // before it sets the communication.
            if (command == "Connect")
                return {connectAnswer};
            if (command == "Disconnect") {
                // Held until the test has seen the release return.
                disconnectAsked = true;
                // Limited to five seconds, after which the answer goes out anyway, so a test that
                // stops early does not hold the driver for ever.
                testsupport::waitUntil([this] { return disconnectMayAnswer.load(); }, std::chrono::seconds(5));
                return {"#Disconnect ok"};
            }
            return {};
        });
    }

    // Up to Configured, with the four controls registered.
    LocalDtm Configured()
    {
        LocalDtm local = Create();
        coretest::StartNewDtm(local.dtm.get(), *frame, container.get());
        com::ComPtr<IDTMBaseServices> services = As<IDTMBaseServices>(local);
        for (const char* progId : {Ardelune, Bremiton, Corvisel, Dantrevo}) {
            // This pointer ends with each pass of the loop; afterwards the control lives by the
            // reference the DTM took at registration.
            auto control = com::makeObject<coretest::RecordingControl>(std::string(progId), journal);
            VARIANT_BOOL result = VARIANT_FALSE;
            EXPECT_EQ(services->RegisterActiveXControl(_bstr_t(progId), _bstr_t(progId), control.get(), VARIANT_FALSE,
                                                       &result),
                      S_OK);
            EXPECT_EQ(result, VARIANT_TRUE) << progId;
        }
        return local;
    }

    // A false answer means that the DTM refused the communication. A failed call is reported
    // separately, so a test that expects a refusal still notices an HRESULT error.
    bool SetCommunication(const LocalDtm& local)
    {
        auto communication = com::makeObject<fdtframe::FakeCommunication>();
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(local.dtm->SetCommunication(communication.get(), &result), S_OK);
        return result == VARIANT_TRUE;
    }

    // The journal's numbered notifications (the status fragments left out).
    std::vector<std::string> Numbered()
    {
        std::vector<std::string> found;
        for (const std::string& line : journal.lines())
            if (line.find(" FF0000") != std::string::npos)
                found.push_back(line);
        return found;
    }

    // Compares whole commands, so a command with arguments must be given with them.
    bool Sent(const std::string& command)
    {
        const std::vector<std::string> commands = driver.commands();
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }

    adaptertest::FakeDriverPeer driver;
    std::string connectAnswer = "#Connect ok";
    std::atomic<bool> disconnectAsked{false};
    std::atomic<bool> disconnectMayAnswer{false};
    Journal journal;
};

TEST_F(CommunicationTest, SetCommunicationConnectsAndGoesOnlineBetweenTheNotifications)
{
    LocalDtm local = Configured();
    CDTMCoreImpl& core = local.object->GetCore();
    ASSERT_TRUE(core.GetAdapter().IsPipeOpen());
    // Starting the DTM may have reported changes already, so the test counts from here and expects
    // exactly one more.
    const std::size_t functionChanges = frame->log().callsOf("IDtmEvents::OnFunctionChanged").size();
    ASSERT_TRUE(SetCommunication(local));
    // The functions' availability depends on the communication: Configured -> CommunicationSet says so.
    EXPECT_EQ(frame->log().callsOf("IDtmEvents::OnFunctionChanged").size(), functionChanges + 1);
    EXPECT_TRUE(Sent("Connect"));
    EXPECT_EQ(core.GetState(), DtmState::Online);

    // Bremiton and Ardelune hear of the communication before the states 8 and 7, Corvisel and
    // Dantrevo after them.
    ASSERT_TRUE(coretest::ServeUntil([&] { return Numbered().size() == 4; }));
    // One snapshot for all comparisons below, so the positions refer to the same list.
    const std::vector<std::string> lines = journal.lines();
    const auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    // Finds the first notification 1 of a control whose text mentions the state. If there is none
    // it answers the number of lines, a position behind every real one.
    const auto stateLine = [&](const char* progId, const char* state) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(Line(progId, 1), 0) == 0 && lines[i].find(state) != std::string::npos)
                return static_cast<std::ptrdiff_t>(i);
        return static_cast<std::ptrdiff_t>(lines.size());
    };
    EXPECT_EQ(Numbered(), (std::vector<std::string>{Line(Bremiton, Established), Line(Ardelune, Established),
                                                    Line(Corvisel, Established), Line(Dantrevo, Established)}));
    const auto goingOnline = stateLine(Corvisel, "GoingOnline");
    // The quotes matter: without them the search would already stop at 'GoingOnline', which also
    // ends in Online.
    const auto online = stateLine(Corvisel, "'Online'");
    // Rules out the answer for a missing line. Once this position is real, the comparison with
    // goingOnline shows that line to exist as well.
    ASSERT_LT(online, static_cast<std::ptrdiff_t>(lines.size())) << ::testing::PrintToString(lines);
    EXPECT_LT(at(Line(Ardelune, Established)), goingOnline);
    EXPECT_LT(goingOnline, online);
    EXPECT_LT(online, at(Line(Corvisel, Established)));

    // Allowed in advance, because this test is not about the shutdown and the driver should answer
    // Disconnect at once.
    disconnectMayAnswer = true;
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(local.dtm->PrepareToReleaseCommunication(&result), S_OK);
    ASSERT_TRUE(frame->log().serveUntil("IDtmEvents::OnPreparedToReleaseCommunication"));
    ASSERT_EQ(local.dtm->ReleaseCommunication(&result), S_OK);
    coretest::ReleaseDtm(local.dtm.get(), *frame);
}

TEST_F(CommunicationTest, PrepareToReleaseCommunicationReturnsAtOnceAndTheShutdownDisconnects)
{
    LocalDtm local = Configured();
    ASSERT_TRUE(SetCommunication(local));
    ASSERT_TRUE(coretest::ServeUntil([&] { return Numbered().size() == 4; }));
    // Drops the four notifications of the connection, so the count of four further down is reached
    // by those of the release alone.
    journal.clear();

    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(local.dtm->PrepareToReleaseCommunication(&result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // The call came back while the driver still holds its answer to Disconnect.
    EXPECT_TRUE(testsupport::waitUntil([&] { return disconnectAsked.load(); }));
    // The wait above serves no messages, and Disconnect was still sent, so the shutdown does not
    // need the frame's thread to get that far. With the answer held back, no announcement may have
    // been made.
    EXPECT_TRUE(frame->log().callsOf("IDtmEvents::OnPreparedToReleaseCommunication").empty());
    disconnectMayAnswer = true;

    ASSERT_TRUE(frame->log().serveUntil("IDtmEvents::OnPreparedToReleaseCommunication"));
    EXPECT_TRUE(Sent("Disconnect"));
    EXPECT_EQ(frame->log().callsOf("IDtmEvents::OnPreparedToReleaseCommunication")[0].arguments,
              std::vector<std::string>{"Osmarel/1"});
    CDTMCoreImpl& core = local.object->GetCore();
    // The shutdown goes back one step: the DTM is offline but still has its communication.
    // ReleaseCommunication takes it from there to Configured.
    EXPECT_EQ(core.GetState(), DtmState::CommunicationSet);
    // The announcement to the frame and the notifications to the controls are separate messages,
    // so one having arrived does not mean that the others have.
    ASSERT_TRUE(coretest::ServeUntil([&] { return Numbered().size() == 4; }));
    // The pairs have changed places compared with connecting: Corvisel and Dantrevo now hear
    // first, Bremiton and Ardelune last.
    EXPECT_EQ(Numbered(), (std::vector<std::string>{Line(Corvisel, Released), Line(Dantrevo, Released),
                                                    Line(Bremiton, Released), Line(Ardelune, Released)}));

    ASSERT_EQ(local.dtm->ReleaseCommunication(&result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(core.GetState(), DtmState::Configured);
    coretest::ReleaseDtm(local.dtm.get(), *frame);
}

TEST_F(CommunicationTest, AFailedConnectRefusesTheCommunicationWithoutStateChangeOrNotification)
{
    // Set before the DTM exists, and so well before the driver is asked to connect.
    connectAnswer = "#Connect failed";
    LocalDtm local = Configured();
    EXPECT_FALSE(SetCommunication(local));
    EXPECT_TRUE(Sent("Connect"));
    EXPECT_EQ(local.object->GetCore().GetState(), DtmState::Configured);
    // The condition never holds, so messages are served for the full 100 milliseconds. A
    // notification sent by mistake is thereby delivered before the journal is checked.
    coretest::ServeUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(Numbered().empty());
    // No communication was taken, so the release goes without the two calls that give one back.
    coretest::ReleaseDtm(local.dtm.get(), *frame);
}

TEST_F(CommunicationTest, TerminateWaitsForTheShutdownThreadToEnd)
{
    LocalDtm local = Configured();
    ASSERT_TRUE(SetCommunication(local));
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(local.dtm->PrepareToReleaseCommunication(&result), S_OK);
    // Makes sure the shutdown thread is really waiting for the driver; otherwise Terminate might
    // find nothing to wait for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return disconnectAsked.load(); }));
    EXPECT_TRUE(frame->log().callsOf("IDtmEvents::OnPreparedToReleaseCommunication").empty());
    // Must come before Terminate, which waits on this very thread for the shutdown and so could
    // not be followed by the permission.
    disconnectMayAnswer = true;

    // The thread has signalled the frame (served by the join) and ended when Terminate returns.
    EXPECT_TRUE(local.object->GetCore().Terminate());
    // Read without serving any messages here: an announcement still queued would be missing from
    // the count.
    EXPECT_EQ(frame->log().callsOf("IDtmEvents::OnPreparedToReleaseCommunication").size(), 1u);
    EXPECT_FALSE(local.object->GetCore().GetAdapter().IsPipeOpen());

    // The frame's remaining calls still succeed after Terminate, so the usual end of the
    // communication and of the DTM can follow.
    ASSERT_EQ(local.dtm->ReleaseCommunication(&result), S_OK);
    coretest::ReleaseDtm(local.dtm.get(), *frame);
}

// A release that does not return ends the test program with a message instead of holding it until
// the test runner's time-out.
class ReleaseWatchdog {
public:
    // Watches from a second thread, because a blocked release never comes back to a time limit
    // checked by the calling thread.
    explicit ReleaseWatchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock guard(lock_);
              // The predicate covers an early wake-up and also a release that was finished before
              // this thread began to wait.
              if (!returned_.wait_for(guard, limit, [this] { return done_; })) {
                  std::fputs("The DTM's release did not return.\n", stderr);
                  // Ends the process without running destructors or exit handlers, which could
                  // block on the same release that is already stuck.
                  std::_Exit(EXIT_FAILURE);
              }
          })
    {
    }
    ~ReleaseWatchdog()
    {
        {
            std::lock_guard guard(lock_);
            // Set under the lock, so it cannot fall between the waiting thread's check and its
            // going to sleep, where the wake-up would be lost.
            done_ = true;
        }
        returned_.notify_all();
        // The thread uses the members of this object, so it must have ended before they are
        // destroyed.
        thread_.join();
    }

private:
    std::mutex lock_;
    std::condition_variable returned_;
    bool done_ = false;
    // Declared last: members are initialised in this order, and the thread uses the lock, the
    // condition and the flag as soon as it starts.
    std::thread thread_;
};

// The pipe breaks while the frame's thread serves nothing, and the frame's next act is to release the
// DTM: the reader's report of the break waits for the frame's thread, which waits for the reader's
// end. The release serves the report and returns, and the frame has the message.
TEST_F(CommunicationTest, AReleaseRightAfterThePipeBrokeWhileTheFrameWasBusyReturnsAndTheFrameHasTheMessage)
{
    LocalDtm local = Configured();
    ASSERT_TRUE(local.object->GetCore().GetAdapter().IsPipeOpen());
    // Empties the queue first, so messages left from the start are not mixed up with the report of
    // the break.
    ASSERT_TRUE(coretest::ServeUntil([] { return !com::hasPendingInput(); }));
    const std::size_t errors = frame->log().callsOf("IDtmEvents::OnErrorMessage").size();

    // From here until the release this thread serves nothing, which keeps the reader's report
    // undelivered.
    driver.closeClient();
    // Busy: the reader meets the break meanwhile and sends its report to this thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        // The inner scope ends the watch as soon as the release has returned; the checks below are
        // not under its limit.
        ReleaseWatchdog watchdog(std::chrono::seconds(30));
        coretest::ReleaseDtm(local.dtm.get(), *frame);
    }
    const std::vector<fdtframe::FrameCall> told = frame->log().callsOf("IDtmEvents::OnErrorMessage");
    // Exactly one new message: none would mean that the report was lost in the release, two that
    // the break was reported twice. The check also guards the access to the last entry below.
    ASSERT_EQ(told.size(), errors + 1);
    // The first argument is the system tag the DTM was given with its environment, the second the
    // message text, of which just the presence is required.
    EXPECT_EQ(told.back().arguments.at(0), "Osmarel/1");
    EXPECT_FALSE(told.back().arguments.at(1).empty());
}

} // namespace
