// The DTM's functions, help and print as a frame sees them, on a DTM created by its ProgID and driven
// by the frame stand-in against the scripted driver on the real pipe: the functions document in
// Configured and Online (ids, labels, enabled and hidden flags, the controls' ProgIDs), running the
// driver-form and help commands, the online help with the topics it refuses, and the print document.
// The desktop's opener is a stand-in "xdg-open" first on PATH that records its arguments.
#include "implementation/dtm/core/tests/CoreTestSupport.h"
#include "implementation/dtm/adapter/UIConstants.h"
#include "implementation/dtm/device/tests/DeviceTestSupport.h"
#include "implementation/ui/Ardelune/ArdeluneTexts.h"
#include "implementation/ui/Bremiton/BremitonTexts.h"
#include "implementation/ui/Corvisel/CorviselTexts.h"
#include "implementation/ui/Dantrevo/DantrevoTexts.h"
#include "platform/com/Persist.h"
#include "platform/fdt/IDtmDocuments.h"
#include "platform/msxml/XmlDocument.h"
#include "tools/fdtframe/FakeCommunication.h"
#include "tools/testsupport/TempDir.h"
#include "tools/testsupport/WaitUntil.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>

namespace {

constexpr const char16_t* Engineering =
    u"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml'><OperationPhase operationPhase='engineering'/></FDT>";
constexpr const char16_t* Observer =
    u"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation userLevel='observer' userName='otto'/></FDT>";

_bstr_t FunctionCall(long functionId)
{
    return _bstr_t::fromUtf8("<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
                             "xmlns:func='x-schema:DTMFunctionsSchema.xml' "
                             "xmlns:ops='x-schema:FDTOperationPhaseSchema.xml'><FDTFunctionCall func:functionId='" +
                             std::to_string(functionId) + "' ops:operationPhase='engineering'/></FDT>");
}

// One function of the functions document as the frame reads it.
struct FunctionEntry {
    std::string label;
    std::string enabled;
    std::string hidden;
    bool operator==(const FunctionEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FunctionEntry& entry)
{
    return out << "{" << entry.label << ", enabled=" << entry.enabled << ", hidden=" << entry.hidden << "}";
}

std::map<long, FunctionEntry> Entries(const std::string& document)
{
    msxml::XmlDocument parsed;
    EXPECT_TRUE(parsed.loadXml(document)) << document;
    std::map<long, FunctionEntry> entries;
    for (const msxml::XmlNode& element : parsed.selectNodes("//*[@functionId]")) {
        const msxml::XmlNode status = element.selectSingleNode("Status");
        entries[std::stol(element.getAttribute("functionId").value_or(""))] = {
            element.getAttribute("label").value_or(""), status.getAttribute("enabled").value_or("?"),
            status.getAttribute("hidden").value_or("")};
    }
    return entries;
}

// "xdg-open" in a folder put first on PATH: each call appends its argument count and arguments as
// one line of the journal.
class RecordingOpener {
public:
    RecordingOpener()
        : path_("PATH", (dir_.path() / "bin").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : ""))
    {
        Write("");
    }
    // From now on the opener records the call and then fails as xdg-open does without a program for
    // the target.
    void FailWithoutAProgram()
    {
        Write("echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    }
    std::vector<std::string> Opened() const
    {
        std::ifstream in(dir_.path() / "opened");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Waits (bounded) until `count` openers have written their line; sorted, since the openers run
    // as processes of their own and may finish in any order.
    std::vector<std::string> WaitForOpened(std::size_t count) const
    {
        testsupport::waitUntil([&] { return Opened().size() >= count; }, std::chrono::seconds(10));
        std::vector<std::string> lines = Opened();
        std::sort(lines.begin(), lines.end());
        return lines;
    }

private:
    void Write(const std::string& ending)
    {
        const auto script = dir_.write("bin/xdg-open", "#!/bin/sh\nprintf '%s %s\\n' \"$#\" \"$*\" >> \"" +
                                                           (dir_.path() / "opened").string() + "\"\n" + ending);
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    testsupport::TempDir dir_;
    testsupport::ScopedEnv path_;
};

class FunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Communication needs the interface board the driver lists.
        driver->SetInterfaces("\"board A\"");
        // A language file with two of the texts.
        std::filesystem::create_directories(installation.folder() / "NLS" / "1033");
        std::ofstream(installation.folder() / "NLS" / "1033" / "libOsmarel_1033.xml")
            << "<nls><languages><language lcid='1033' code='en'/></languages>"
               "<text key='FUNCTION_LIVE_LIST'><locale code='en'>Live list</locale></text>"
               "<text key='PRINT_TITLE'><locale code='en'>PROFIBUS master</locale></text></nls>";
        ASSERT_EQ(installation.Register(), S_OK);
        auto made = coretest::MakeFrame();
        container = made.container;
        frame = made.frame;
    }

    void TearDown() override
    {
        if (dtm)
            coretest::ReleaseDtm(dtm.get(), *frame);
    }

    // A new DTM as a frame starts it, for the user given, with private dialogs as given.
    void Start(const char16_t* user = coretest::PlanningEngineer, bool privateDialogs = true)
    {
        ASSERT_EQ(fdtframe::Frame::createDtm(u"Osmarel.DTMCore.1", dtm.put()), S_OK);
        com::ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(dtm.as(persist), S_OK);
        ASSERT_EQ(persist->InitNew(), S_OK);
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(frame->environment(dtm.get(), u"Osmarel/1", &result), S_OK);
        ASSERT_EQ(result, VARIANT_TRUE);
        ASSERT_EQ(dtm->InitNew(_bstr_t(coretest::SupportedDeviceType).GetBSTR(), &result), S_OK);
        ASSERT_EQ(result, VARIANT_TRUE);
        ASSERT_EQ(dtm->Config(_bstr_t(user).GetBSTR(), &result), S_OK);
        ASSERT_EQ(result, VARIANT_TRUE);
        ASSERT_EQ(dtm->SetLanguage(1033, &result), S_OK);
        ASSERT_EQ(result, VARIANT_TRUE);
        ASSERT_EQ(dtm->PrivateDialogEnabled(privateDialogs ? VARIANT_TRUE : VARIANT_FALSE, &result), S_OK);
        ASSERT_EQ(dtm.as(help), S_OK);
    }

    void GoOnline()
    {
        auto communication = com::makeObject<fdtframe::FakeCommunication>();
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(dtm->SetCommunication(communication.get(), &result), S_OK);
        ASSERT_EQ(result, VARIANT_TRUE);
    }
    void GoOffline()
    {
        const std::size_t before = frame->log().callsOf("IDtmEvents::OnPreparedToReleaseCommunication").size();
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(dtm->PrepareToReleaseCommunication(&result), S_OK);
        ASSERT_TRUE(frame->log().serveUntil("IDtmEvents::OnPreparedToReleaseCommunication", before + 1));
        ASSERT_EQ(dtm->ReleaseCommunication(&result), S_OK);
    }

    std::map<long, FunctionEntry> Functions()
    {
        BSTR text = nullptr;
        EXPECT_EQ(dtm->GetFunctions(_bstr_t(Engineering).GetBSTR(), &text), S_OK);
        return Entries(_bstr_t(text, false).toUtf8());
    }

    std::string ProgId(long functionId)
    {
        com::ComPtr<IDtmActiveXInformation> information;
        EXPECT_EQ(dtm.as(information), S_OK);
        BSTR text = nullptr;
        information->GetActiveXProgId(FunctionCall(functionId).GetBSTR(), &text);
        return _bstr_t(text, false).toUtf8();
    }

    bool Invoke(long functionId, const char* invokeId)
    {
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(dtm->InvokeFunctionRequest(_bstr_t(invokeId).GetBSTR(), FunctionCall(functionId).GetBSTR(), &result),
                  S_OK);
        return result == VARIANT_TRUE;
    }

    HRESULT Help(const std::u16string& topic) { return help->OpenOnlineHelp(_bstr_t(std::u16string_view(topic)).GetBSTR()); }

    std::string HelpFile() const { return (installation.folder() / "Help" / "1033" / "XWK_VozaDUD.chm").string(); }
    // The help installed as one file, which its viewer opens at the start.
    void InstallHelpFile() const
    {
        std::filesystem::create_directories(std::filesystem::path(HelpFile()).parent_path());
        std::ofstream(HelpFile()) << "help";
    }

    com::ApartmentScope apartment{COINIT_APARTMENTTHREADED};
    RecordingOpener opener;
    std::optional<devicetest::ScriptedDriver> driver{std::in_place};
    coretest::Installation installation;
    com::ComPtr<IFdtContainer> container;
    fdtframe::Frame* frame = nullptr;
    com::ComPtr<IDtm> dtm;
    com::ComPtr<IHelpSupport> help;
};

// A function's entry: its label (the language text, or the key for a text the language file lacks)
// and its flags.
FunctionEntry Entry(const char* label, const char* enabled, const char* hidden = "0")
{
    return {label, enabled, hidden};
}

TEST_F(FunctionsTest, TheFunctionsDocumentInConfiguredAndOnline)
{
    ASSERT_TRUE(driver->serving());
    ASSERT_NO_FATAL_FAILURE(Start());
    // The bus-parameter configuration only without communication, live list and online address only
    // with it, the rest always.
    std::map<long, FunctionEntry> configured = {
        {2, Entry("", "1")},
        {3, Entry("FUNCTION_QVM_CONFIGURATION", "1")},
        {4, Entry("FUNCTION_EXTENDED_DIAGNOSTIC", "1")},
        {5, Entry("FUNCTION_EDIT_STATION_ADDRESS", "1")},
        {6, Entry("Live list", "0")},
        {7, Entry("FUNCTION_SET_STATION_ADDRESS", "0")},
        {8, Entry("FUNCTION_ABOUT", "1")},
        {9, Entry("FUNCTION_ONLINEHELP", "1")},
    };
    EXPECT_EQ(Functions(), configured);
    const std::map<long, std::string> progIds = {{2, "OsmarelArdelune.UICtrl"}, {5, "OsmarelBremiton.UICtrl"},
                                                 {6, "OsmarelCorvisel.UICtrl"}, {7, "OsmarelDantrevo.UICtrl"},
                                                 {8, "OsmarelElmquiss.UICtrl"}, {3, ""}, {9, ""}};
    for (const auto& [functionId, progId] : progIds)
        EXPECT_EQ(ProgId(functionId), progId) << functionId;

    ASSERT_NO_FATAL_FAILURE(GoOnline());
    std::map<long, FunctionEntry> online = configured;
    online[2].enabled = "0";
    online[6].enabled = "1";
    online[7].enabled = "1";
    EXPECT_EQ(Functions(), online);
    ASSERT_NO_FATAL_FAILURE(GoOffline());
    EXPECT_EQ(Functions(), configured);
}

TEST_F(FunctionsTest, AnObserverOnlineCannotSetAnAddressButSeesTheLiveList)
{
    ASSERT_NO_FATAL_FAILURE(Start(Observer));
    ASSERT_NO_FATAL_FAILURE(GoOnline());
    const std::map<long, FunctionEntry> functions = Functions();
    EXPECT_EQ(functions.at(6).enabled, "1");
    EXPECT_EQ(functions.at(7).enabled, "0");
    ASSERT_NO_FATAL_FAILURE(GoOffline());
}

TEST_F(FunctionsTest, WithoutPrivateDialogsTheDriverFormsAndTheHelpAreHidden)
{
    ASSERT_NO_FATAL_FAILURE(Start(coretest::PlanningEngineer, false));
    InstallHelpFile();
    const std::map<long, FunctionEntry> functions = Functions();
    for (long functionId : {3L, 4L, 9L})
        EXPECT_EQ(functions.at(functionId).hidden, "1") << functionId;
    for (long functionId : {2L, 5L, 6L, 7L, 8L})
        EXPECT_EQ(functions.at(functionId).hidden, "0") << functionId;

    // Help asked for nonetheless shows nothing; the next help with private dialogs does.
    EXPECT_EQ(Help(u"/DTM_config_busprm.htm"), S_OK);
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(dtm->PrivateDialogEnabled(VARIANT_TRUE, &result), S_OK);
    EXPECT_EQ(Help(u"/DTM_show_livelist.htm"), S_OK);
    EXPECT_EQ(opener.WaitForOpened(1), (std::vector<std::string>{"1 " + HelpFile()}));
    // Granted again, the functions show again; withdrawn, they hide again.
    for (const auto& [granted, hidden] : {std::pair{VARIANT_TRUE, "0"}, {VARIANT_FALSE, "1"}, {VARIANT_TRUE, "0"}}) {
        ASSERT_EQ(dtm->PrivateDialogEnabled(granted, &result), S_OK);
        const std::map<long, FunctionEntry> again = Functions();
        for (long functionId : {3L, 4L, 9L})
            EXPECT_EQ(again.at(functionId).hidden, hidden) << functionId;
    }
}

TEST_F(FunctionsTest, WithoutTheDriverPipeTheDriverFormsAreListedButDisabled)
{
    driver.reset();
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::map<long, FunctionEntry> functions = Functions();
    EXPECT_EQ(functions.at(3), Entry("FUNCTION_QVM_CONFIGURATION", "0"));
    EXPECT_EQ(functions.at(4), Entry("FUNCTION_EXTENDED_DIAGNOSTIC", "0"));
    EXPECT_EQ(functions.at(9), Entry("FUNCTION_ONLINEHELP", "1"));
    EXPECT_EQ(functions.at(5), Entry("FUNCTION_EDIT_STATION_ADDRESS", "1"));
}

TEST_F(FunctionsTest, ACommandRunsAndItsEndReachesTheFrame)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    InstallHelpFile();
    driver->Script("Show \"QVM config\"", {"#Show ok"});
    driver->Script("Show \"Advanced diag\"", {"#Show error"});
    Functions(); // a function runs once the frame has read the menu

    EXPECT_TRUE(Invoke(3, "inv-3"));
    EXPECT_TRUE(Invoke(4, "inv-4"));
    EXPECT_TRUE(Invoke(9, "inv-9"));
    const std::vector<fdtframe::FrameCall> finished = frame->log().callsOf("IDtmEvents::OnInvokedFunctionFinished");
    ASSERT_EQ(finished.size(), 3u);
    EXPECT_EQ(finished[0].arguments, (std::vector<std::string>{"inv-3", "-1"}));
    EXPECT_EQ(finished[1].arguments, (std::vector<std::string>{"inv-4", "0"})) << "the driver refused its form";
    EXPECT_EQ(finished[2].arguments, (std::vector<std::string>{"inv-9", "-1"}));
    const std::vector<std::string> commands = driver->commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "Show \"QVM config\""), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), "Show \"Advanced diag\""), commands.end());
    EXPECT_EQ(opener.WaitForOpened(1), (std::vector<std::string>{"1 " + HelpFile()}));

    // A function with a control is the frame's to open, never run by the DTM.
    EXPECT_FALSE(Invoke(5, "inv-5"));
    EXPECT_EQ(frame->log().callsOf("IDtmEvents::OnInvokedFunctionFinished").size(), 3u);
}

TEST_F(FunctionsTest, HelpTopicsThatLeaveTheHelpAreRefusedAndAGoodOneOpensItsPage)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // The help installed as the folder of its pages.
    for (const char* page : {"DTM_set_station_address.htm", "general_features.htm", "pages/with space.htm"}) {
        std::filesystem::create_directories((std::filesystem::path(HelpFile()) / page).parent_path());
        std::ofstream(std::filesystem::path(HelpFile()) / page) << "page";
    }
    const std::u16string refused[] = {
        u"/../../../etc/passwd", u"/sub/../../x.htm", u"..\\x.htm",   u"//server/share/x.htm",
        u"\\\\server\\x.htm",    u"http://example.org/x", u"file:///etc/passwd", u"C:\\help\\x.htm",
        u"/x.chm::/y.htm",       u"/x\n.htm",             u"~/x.htm",
    };
    for (const std::u16string& topic : refused)
        EXPECT_EQ(Help(topic), E_INVALIDARG) << _bstr_t(std::u16string_view(topic)).toUtf8();

    EXPECT_EQ(Help(u"/DTM_set_station_address.htm"), S_OK);
    EXPECT_EQ(Help(u""), S_OK);
    EXPECT_EQ(Help(u"/pages/with space.htm"), S_OK);
    // Only the good topics reached the opener, each as one argument.
    EXPECT_EQ(opener.WaitForOpened(3),
              (std::vector<std::string>{"1 " + HelpFile() + "/DTM_set_station_address.htm",
                                        "1 " + HelpFile() + "/general_features.htm",
                                        "1 " + HelpFile() + "/pages/with space.htm"}));
}

TEST_F(FunctionsTest, EveryHelpTopicOfTheDtmAndItsControlsOpensAShippedPage)
{
    installation.InstallShippedFiles();
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::u16string_view topics[] = {
        ui_constants::HelpTopicGeneralFeatures, ui_constants::HelpTopicConfigBusPrm,
        ui_constants::HelpTopicEditStationAddress, ui_constants::HelpTopicShowLiveList,
        ui_constants::HelpTopicSetStationAddress, ardelune::g_helpTopic, bremiton::g_helpTopic, corvisel::g_helpTopic,
        dantrevo::g_helpTopic};
    for (std::u16string_view topic : topics)
        EXPECT_EQ(Help(std::u16string(topic)), S_OK);
    // The online-help function opens the start page.
    Functions();
    EXPECT_TRUE(Invoke(9, "inv-9"));
    const std::vector<std::string> opened = opener.WaitForOpened(std::size(topics) + 1);
    ASSERT_EQ(opened.size(), std::size(topics) + 1);
    for (const std::string& line : opened) {
        ASSERT_EQ(line.rfind("1 ", 0), 0u) << line;
        EXPECT_TRUE(std::filesystem::is_regular_file(line.substr(2))) << line;
    }
}

// Only the English help pages ship: a DTM speaking another language shows the English page, and a
// page no language's help holds is a failure the user is told of, never a success.
TEST_F(FunctionsTest, HelpInALanguageWithoutPagesOpensTheEnglishPageAndAMissingPageFails)
{
    installation.InstallShippedFiles();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_FALSE(std::filesystem::exists(installation.folder() / "Help" / "1031"));
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(dtm->SetLanguage(1031, &result), S_OK);
    ASSERT_EQ(result, VARIANT_TRUE);

    EXPECT_EQ(Help(u"/DTM_show_livelist.htm"), S_OK);
    EXPECT_EQ(opener.WaitForOpened(1), (std::vector<std::string>{"1 " + HelpFile() + "/DTM_show_livelist.htm"}));

    EXPECT_EQ(Help(u"/no_such_page.htm"), E_FAIL);
    const std::vector<fdtframe::FrameCall> dialogs = frame->log().callsOf("IFdtDialog::UserDialog");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].arguments[1].find("Die Hilfe hat keine Seite /no_such_page.htm."), std::string::npos)
        << dialogs[0].arguments[1];
    EXPECT_EQ(opener.Opened().size(), 1u) << "nothing more was opened";
}

// An opener that ends with an error ("no method available") is a failure, shown with its message.
TEST_F(FunctionsTest, HelpWhoseOpenerFailsIsAFailureShownWithTheOpenersMessage)
{
    installation.InstallShippedFiles();
    ASSERT_NO_FATAL_FAILURE(Start());
    opener.FailWithoutAProgram();
    EXPECT_EQ(Help(u"/general_features.htm"), E_FAIL);
    const std::vector<fdtframe::FrameCall> dialogs = frame->log().callsOf("IFdtDialog::UserDialog");
    ASSERT_EQ(dialogs.size(), 1u);
    const std::string page = HelpFile() + "/general_features.htm";
    EXPECT_NE(dialogs[0].arguments[1].find("The help page " + page + " could not be opened: xdg-open: no method "
                                           "available for opening '" + page + "'"),
              std::string::npos)
        << dialogs[0].arguments[1];

    // The online-help function reports the failure to the frame as well.
    Functions();
    EXPECT_TRUE(Invoke(9, "inv-9"));
    const std::vector<fdtframe::FrameCall> finished = frame->log().callsOf("IDtmEvents::OnInvokedFunctionFinished");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].arguments, (std::vector<std::string>{"inv-9", "0"}));
}

TEST_F(FunctionsTest, HelpWithoutAnOpenerFails)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    testsupport::ScopedEnv noPath("PATH", "/nonexistent");
    EXPECT_EQ(Help(u"/general_features.htm"), E_FAIL);
}

TEST_F(FunctionsTest, ThePrintDocumentHoldsTheBusParameters)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Functions();
    com::ComPtr<IDtmDocumentation> documentation;
    ASSERT_EQ(dtm.as(documentation), S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(documentation->GetDocumentation(FunctionCall(2).GetBSTR(), &text), S_OK);
    const std::string document = _bstr_t(text, false).toUtf8();
    msxml::XmlDocument parsed;
    ASSERT_TRUE(parsed.loadXml(document)) << document;
    EXPECT_NE(document.find("##PRINT_CAPTION_OF_VARIABLES"), std::string::npos) << document;
    EXPECT_NE(document.find("##PRINT_BUS_PARAMETER_LABEL"), std::string::npos) << document;
    // The bus parameters' list inside the variables section, their committed values as shown.
    std::vector<std::string> variables;
    for (const msxml::XmlNode& variable : parsed.selectNodes("//*[local-name()='DocumentVariable']"))
        variables.push_back(variable.getAttribute("fdt:name").value_or("") + "=" +
                            variable.getAttribute("fdt:display").value_or(""));
    ASSERT_EQ(variables.size(), 12u) << document;
    EXPECT_EQ(variables[0], "##PRINT_PARAMETER_BOARD_NAME_LABEL=board A");
    EXPECT_EQ(variables[1], "##PRINT_PARAMETER_BAUDRATE_LABEL=1.5 Mbps");
    EXPECT_EQ(variables[11], "##PRINT_PARAMETER_GAP_UPDATE_FACTOR_LABEL=10");
    EXPECT_EQ(parsed.documentElement().getAttribute("title").value_or(""), "PROFIBUS master");

    // A function that is not printable has no documentation.
    text = nullptr;
    documentation->GetDocumentation(FunctionCall(3).GetBSTR(), &text);
    EXPECT_EQ(_bstr_t(text, false).toUtf8(), "");
}

} // namespace
