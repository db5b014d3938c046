// The DTM's functions as a frame reads and runs them: a device that registers its functions as the
// Osmarel device does, the functions document in Configured and Online, the controls of the
// user-interface functions, running a command, and the documentation the device prints.
#include "implementation/dtmbaselibrary/base/tests/BaseTestSupport.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/base/Documentation.h"
#include "implementation/dtmbaselibrary/base/FunctionManagerImpl.h"
#include "implementation/dtmbaselibrary/base/UIManager.h"
#include "platform/com/Registrar.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

#include <map>
#include <stdexcept>

namespace {

using basetest::TestModule;

using basetest::kDeviceType;
constexpr const char* kPlanningEngineer = "planningEngineer";
constexpr const char16_t* kEngineering =
    u"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml'><OperationPhase operationPhase='engineering'/></FDT>";
// Written with braces, while the DTM's answer comes without them; the test adds them before
// comparing.
constexpr const char* kEditAddressClass = "{5B0C2E41-7A3D-4C6F-9E21-0D8B4F6A1C37}";

_bstr_t UserInformation(const char* level)
{
    return _bstr_t::fromUtf8(std::string("<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation "
                                         "userLevel='") +
                             level + "' userName='anna'/></FDT>");
}

// An FDTFunctionCall document for the function id as given (a text, so that it can be malformed).
_bstr_t FunctionCall(const std::string& functionId, const std::string& phase = "engineering")
{
    // The id is pasted in as it is, without escaping or a number check.
    return _bstr_t::fromUtf8("<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml' "
                             "xmlns:ops='x-schema:FDTOperationPhaseSchema.xml'><FDTFunctionCall func:functionId='" +
                             functionId + "' ops:operationPhase='" + phase + "'/></FDT>");
}

// Numbers come here and get the phase "engineering"; a test that wants another phase passes the id
// as a text.
_bstr_t FunctionCall(long functionId)
{
    return FunctionCall(std::to_string(functionId));
}

// Registers its functions as the Osmarel device does, carries out the commands 3 and 9 and prints
// a small document with a nested list.
class FunctionDevice : public basetest::StubDevice {
public:
    bool AcceptDeviceType(CDeviceType&) override { return true; }
    // The number near the end is the availability mode and the last flag says whether the function
    // can be printed. So 6 and 7 (mode 0) need communication, 2 (mode 1) needs its absence, the
    // others (mode 2) are enabled either way, and only 2 is printable.
    void OnInitialize(CDeviceType&) override
    {
        CFunctionManager& functions = GetFunctionManager();
        functions.AddStandardFunction(2, 4, _bstr_t(u"OsmarelArdelune.UICtrl"), 1, true);
        functions.AddFunction(3, _bstr_t(u"FUNCTION_QVM_CONFIGURATION"), 2, false);
        functions.AddFunction(4, _bstr_t(u"FUNCTION_EXTENDED_DIAGNOSTIC"), 2, false);
        functions.AddActiveXFunction(5, _bstr_t(u"FUNCTION_EDIT_STATION_ADDRESS"), _bstr_t(u"OsmarelBremiton.UICtrl"), 2,
                                     false);
        functions.AddActiveXFunction(6, _bstr_t(u"FUNCTION_LIVE_LIST"), _bstr_t(u"OsmarelCorvisel.UICtrl"), 0, false);
        functions.AddActiveXFunction(7, _bstr_t(u"FUNCTION_SET_STATION_ADDRESS"), _bstr_t(u"OsmarelDantrevo.UICtrl"), 0,
                                     false);
        functions.AddActiveXFunction(8, _bstr_t(u"FUNCTION_ABOUT"), _bstr_t(u"OsmarelElmquiss.UICtrl"), 2, false);
        functions.AddFunction(9, _bstr_t(u"FUNCTION_ONLINEHELP"), 2, false);
    }
    bool ExecuteFunction(long functionId, const _bstr_t&, _bstr_t&, bool& handled) override
    {
        // Recorded before a possible throw, so the list shows each function the device was asked
        // to run, whether or not it succeeded.
        executed.push_back(functionId);
        handled = false;
        if (executeThrows)
            throw std::runtime_error("driver gone");
        return functionId == 3 || functionId == 9;
    }
    void Print(long functionId, long operationPhase, CDocumentation& documentation) override
    {
        // Recorded before the early return, so a test can tell a device that was asked and wrote
        // nothing from one that was not asked.
        printed = {functionId, operationPhase};
        if (!printsDocument)
            return;
        documentation.CreateDocument(_bstr_t(u"Bus parameters"), _bstr_t(u"Variables"));
        documentation.AddDocumentVariable(_bstr_t(u"A"), _bstr_t(u"1"), 1);
        // Variables added from here on go into the nested list until the matching pop; without the
        // pop, C would land in L beside B instead of at the top level.
        documentation.PushVariableList(_bstr_t(u"L"));
        documentation.AddDocumentVariable(_bstr_t(u"B"), _bstr_t(u"2"), 0);
        documentation.AddRange(_bstr_t(u"0"), _bstr_t(u"126"));
        documentation.PopVariableList();
        documentation.AddDocumentVariable(_bstr_t(u"C"), _bstr_t(u"3"), 2);
    }

    // Hides the online help, as the device does without private dialogs.
    void UpdateFunctionStates(const msxml::XmlDocument& functions, long operationPhase) override
    {
        updatedPhase = operationPhase;
        // The document is const, but its nodes refer to the same tree, so the attribute set here
        // is in the text the frame receives. The query relies on function 9 having been
        // registered.
        functions.selectSingleNode("//Function[@functionId='9']/Status").setAttribute("hidden", "1");
    }

    std::vector<long> executed;
    // -1 means not called yet; 0 could not serve, as it is a phase number of its own.
    long updatedPhase = -1;
    bool executeThrows = false;
    bool printsDocument = true;
    std::pair<long, long> printed{-1, -1};
};

class FunctionsTest : public basetest::BaseTest {
protected:
    // Goes through the frame's order of calls: a new data set, the environment with the frame, the
    // device type, then the user. The last line makes sure that this led to Configured, which the
    // tests start from.
    void SetUp() override
    {
        BaseTest::SetUp();
        dtm.tag = "TAG";
        ASSERT_TRUE(dtm.Initialize(TestModule()));
        ASSERT_EQ(dtm._InitNew(), S_OK);
        StartFrame(fdtframe::FdtVersion::Fdt121);
        ASSERT_TRUE(Flag([&](VARIANT_BOOL* r) { return dtm._InitNew(_bstr_t(kDeviceType), r); }));
        ASSERT_TRUE(Flag([&](VARIANT_BOOL* r) { return dtm._Config(UserInformation(kPlanningEngineer), r); }));
        ASSERT_EQ(dtm.GetState(), DtmState::Configured);
    }
    void TearDown() override { dtm.TerminateBase(); }

    // A failed assertion in here only leaves this helper; the caller carries on with its next
    // line.
    void StartFrame(fdtframe::FdtVersion version)
    {
        fdtframe::FrameScript script;
        script.version = version;
        script.schemaPath = std::filesystem::path(ZX_DOCUMENT_SCHEMAS).u16string();
        auto made = fdtframe::Frame::create(std::move(script));
        container = made.container;
        frame = made.frame;
        ASSERT_TRUE(Flag([&](VARIANT_BOOL* r) { return dtm._Environment(_bstr_t(u"System/Tag"), container.get(), r); }));
        // The script's path covers the schemas the frame knows; the base library's own schemas are
        // added to the loader directly.
        GetXMLLoader().AddSchemaDirectory(_bstr_t(ZX_BASE_SCHEMAS), false);
    }

    template <class Call>
    static bool Flag(Call&& call)
    {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), and anything but -1 is returned as
        // false.
        VARIANT_BOOL result = 7;
        EXPECT_EQ(call(&result), S_OK);
        return result == VARIANT_TRUE;
    }
    // A text body's answer: S_OK and the text.
    template <class Call>
    static std::string Text(Call&& call)
    {
        BSTR text = nullptr;
        EXPECT_EQ(call(&text), S_OK);
        // The false makes the wrapper take over the string without copying it, so it is freed
        // here. A null string gives "", which is how a refused call shows up in the tests.
        return _bstr_t(text, false).toUtf8();
    }

    std::string Functions(const char16_t* phase = kEngineering)
    {
        return Text([&](BSTR* out) { return dtm._GetFunctions(_bstr_t(phase), out); });
    }
    // Each function id of the document with its Status/@enabled.
    static std::map<long, std::string> Enabled(const std::string& document)
    {
        msxml::XmlDocument parsed;
        EXPECT_TRUE(parsed.loadXml(document)) << document;
        std::map<long, std::string> flags;
        // Keyed by id, so the order of the document is lost, and of two elements with one id the
        // later wins. A test that cares about order has to walk the document itself.
        for (const msxml::XmlNode& element : parsed.selectNodes("//*[@functionId]"))
            flags[std::stol(element.getAttribute("functionId").value_or(""))] =
                element.selectSingleNode("Status/@enabled").nodeValue().value_or("?");
        return flags;
    }
    bool Invoke(const _bstr_t& call, const char16_t* invokeId = u"inv-1")
    {
        return Flag([&](VARIANT_BOOL* r) { return dtm._InvokeFunctionRequest(_bstr_t(invokeId), call, r); });
    }
    std::string ProgId(long functionId)
    {
        return Text([&](BSTR* out) { return dtm._GetActiveXProgId(FunctionCall(functionId), out); });
    }
    std::string Guid(long functionId)
    {
        return Text([&](BSTR* out) { return dtm._GetActiveXGuid(FunctionCall(functionId), out); });
    }
    std::string Documentation(const _bstr_t& call)
    {
        return Text([&](BSTR* out) { return dtm._GetDocumentation(call, out); });
    }
    // Whether an error entry carries the description and the message.
    bool LoggedError(const std::string& description, const std::string& message)
    {
        // Both texts must match exactly and in the same entry, so two unrelated errors cannot add
        // up to a hit.
        for (const basetest::Entry& entry : logger.entries())
            if (entry.level == LOG_LEVEL_ERROR && entry.text == description && entry.details == message)
                return true;
        return false;
    }

    basetest::CapturingLogger logger;
    FunctionDevice dtm;
    com::ComPtr<IFdtContainer> container;
    fdtframe::Frame* frame = nullptr;
};

TEST_F(FunctionsTest, TheFunctionsDocumentFollowsTheCommunicationState)
{
    // Without communication 6 and 7 are off, as their mode 0 demands, and 2 is on through mode 1.
    // Online turns these three round and leaves the rest as they are.
    const std::map<long, std::string> configured = {{2, "1"}, {3, "1"}, {4, "1"}, {5, "1"},
                                                     {6, "0"}, {7, "0"}, {8, "1"}, {9, "1"}};
    EXPECT_EQ(Enabled(Functions()), configured);

    dtm.SetState(DtmState::Online, true, _bstr_t());
    const std::map<long, std::string> online = {{2, "0"}, {3, "1"}, {4, "1"}, {5, "1"},
                                                 {6, "1"}, {7, "1"}, {8, "1"}, {9, "1"}};
    EXPECT_EQ(Enabled(Functions()), online);

    // The live list is disabled while its control is open, and enabled once it has left.
    AddControl(dtm, u"OsmarelCorvisel.UICtrl", u"inv-ll");
    // Still Online, so it is the open control that turns 6 off. The flags are worked out for each
    // request, which is why unregistering the control is enough to bring the function back.
    EXPECT_EQ(Enabled(Functions())[6], "0");
    dtm.GetUIManager().UnregisterUserControl(_bstr_t(u"inv-ll"));
    EXPECT_EQ(Enabled(Functions())[6], "1");
}

TEST_F(FunctionsTest, TheFunctionsDocumentNamesTheFunctionsButNoProgId)
{
    const std::string document = Functions();
    msxml::XmlDocument parsed;
    ASSERT_TRUE(parsed.loadXml(document));
    EXPECT_EQ(parsed.documentElement().namespaceURI(), "x-schema:DTMFunctionsSchema.xml");
    // A language without texts: the labels are the keys.
    EXPECT_EQ(parsed.selectSingleNode("//Function[@functionId='5']/@label").nodeValue(), "FUNCTION_EDIT_STATION_ADDRESS");
    // Function 5 was added with a control and function 3 without one, and that decides hasGUI.
    EXPECT_EQ(parsed.selectSingleNode("//Function[@functionId='5']/@hasGUI").nodeValue(), "1");
    EXPECT_EQ(parsed.selectSingleNode("//Function[@functionId='3']/@hasGUI").nodeValue(), "0");
    EXPECT_EQ(parsed.selectSingleNode("//StandardFunction[@functionId='2']/@printableStandardFunction").nodeValue(), "1");
    EXPECT_EQ(parsed.selectSingleNode("//StandardFunction/appId:ApplicationId/@applicationId").nodeValue(),
              "fdtConfiguration");
    // Searches the whole text, so no control's ProgId may appear anywhere in it; the frame has to
    // ask for it by function.
    EXPECT_EQ(document.find("UICtrl"), std::string::npos);
    // In the order the device added them.
    std::vector<std::string> order;
    for (const msxml::XmlNode& element : parsed.selectNodes("//*[@functionId]"))
        order.push_back(*element.getAttribute("functionId"));
    EXPECT_EQ(order, (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8", "9"}));
}

TEST_F(FunctionsTest, TheDeviceAdjustsTheDocumentForThePhaseBeforeTheFrameGetsIt)
{
    const std::string document =
        Functions(u"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml'><OperationPhase operationPhase='service'/></FDT>");
    // "service" is phase 4, and the hook gets it as that number.
    EXPECT_EQ(dtm.updatedPhase, 4);
    msxml::XmlDocument parsed;
    ASSERT_TRUE(parsed.loadXml(document));
    EXPECT_EQ(parsed.selectSingleNode("//Function[@functionId='9']/Status/@hidden").nodeValue(), "1");
    // Function 3 has the attribute too and keeps "0", so the hook's change touched only the
    // element it picked.
    EXPECT_EQ(parsed.selectSingleNode("//Function[@functionId='3']/Status/@hidden").nodeValue(), "0");
}

TEST_F(FunctionsTest, AnFdt12FrameGetsTheDocumentRewrittenOnlyWhenItDoesNotValidate)
{
    // Valid as it is: unchanged for either frame.
    const std::string valid = Functions();
    // 0 stands for an FDT 1.2 frame and 1 for FDT 1.2.1.
    dtm.SetFdtVersion(0);
    EXPECT_EQ(Functions(), valid);

    // A default function is FDT 1.2.1's: an FDT 1.2 frame gets it removed, an FDT 1.2.1 frame gets
    // the invalid document and the failure is logged.
    dtm.GetFunctionManager().SetDefaultFunctionId(2);
    // For the older frame the failed validation is the sign to rewrite, so the attribute goes and
    // no error is logged.
    EXPECT_EQ(Functions().find("defaultFunctionId"), std::string::npos);
    EXPECT_TRUE(logger.withText("Invalid XML format").empty());
    dtm.SetFdtVersion(1);
    // Emptied so that the entry looked for below can only come from the next request.
    logger.clear();
    EXPECT_NE(Functions().find("defaultFunctionId=\"2\""), std::string::npos);
    EXPECT_FALSE(logger.withText("Invalid XML format").empty());
}

TEST_F(FunctionsTest, RefusedAndFailedCallsAnswerAnEmptyText)
{
    BSTR* none = nullptr;
    // Only a missing out pointer shows in the HRESULT. The refusals below return S_OK with an
    // empty text, and their cause is found in the log.
    EXPECT_EQ(dtm._GetFunctions(_bstr_t(kEngineering), none), E_POINTER);
    // An operation-phase document of another kind.
    EXPECT_EQ(Functions(u"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'/>"), "");
    // The details name the schema that was expected, not the one the document had.
    EXPECT_TRUE(LoggedError("Invalid XML format", "x-schema:FDTOperationPhaseSchema.xml"));
    // NewCreated refuses GetFunctions.
    dtm.SetState(DtmState::NewCreated, true, _bstr_t());
    EXPECT_EQ(Functions(), "");
    EXPECT_FALSE(logger.withText("Operation rejected by the state machine").empty());
}

TEST_F(FunctionsTest, TheControlOfAFunctionByProgIdAndClassId)
{
    // Answered before this test registers a class, so the ProgId comes from the function's entry
    // and does not need a registered control.
    EXPECT_EQ(ProgId(5), "OsmarelBremiton.UICtrl");
    EXPECT_EQ(ProgId(2), "OsmarelArdelune.UICtrl");
    // A command has no control.
    EXPECT_EQ(ProgId(3), "");
    // For a call that names a function without a control, the log carries the whole call document
    // and not just the id.
    EXPECT_TRUE(LoggedError("Function not found", FunctionCall(3).toUtf8()));

    com::ClassRegistration control;
    control.clsid = com::guid(kEditAddressClass);
    control.description = "Bremiton UICtrl Class";
    control.progId = "OsmarelBremiton.UICtrl";
    control.versionIndependentProgId = "OsmarelBremiton.UICtrl";
    // The module path is made up. The class id can still be found, because the lookup needs the
    // registered entries and not the control itself.
    ASSERT_EQ(com::registerEntries(com::classEntries(control), {{"%MODULE%", "/nonexistent/Bremiton.so"}}), S_OK);
    const std::string classId = Guid(5);
    // 32 hexadecimal digits and 4 hyphens, without braces.
    EXPECT_EQ(classId.size(), 36u);
    EXPECT_EQ("{" + classId + "}", kEditAddressClass);
    // The live list's control is not registered here.
    EXPECT_EQ(Guid(6), "");
    EXPECT_TRUE(LoggedError("The ActiveX ProgId is not valid", "OsmarelCorvisel.UICtrl"));
}

TEST_F(FunctionsTest, ACommandRunsOnTheDeviceAndItsEndReachesTheFrame)
{
    // Nothing is enabled before the frame has read the functions document.
    EXPECT_FALSE(Invoke(FunctionCall(3)));
    EXPECT_TRUE(LoggedError("Function not found", "3"));
    Functions();

    EXPECT_TRUE(Invoke(FunctionCall(3), u"inv-3"));
    EXPECT_EQ(dtm.executed, std::vector<long>{3});
    const auto finished = frame->log().callsOf("IDtmEvents::OnInvokedFunctionFinished");
    ASSERT_EQ(finished.size(), 1u);
    // The second argument is the success flag as a number: -1 is VARIANT_TRUE, and 0 in the failed
    // case below is VARIANT_FALSE.
    EXPECT_EQ(finished[0].arguments, (std::vector<std::string>{"inv-3", "-1"}));

    // The device's failure: the frame still learns the end (as failed); the request fails.
    dtm.executeThrows = true;
    EXPECT_FALSE(Invoke(FunctionCall(4), u"inv-4"));
    const auto failed = frame->log().callsOf("IDtmEvents::OnInvokedFunctionFinished");
    // The log still holds the end of the first command, so the failed one is the second entry.
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[1].arguments, (std::vector<std::string>{"inv-4", "0"}));
    EXPECT_TRUE(LoggedError("Caught standard C++ exception", "driver gone"));
}

TEST_F(FunctionsTest, AUserInterfaceFunctionIsNotInvoked)
{
    // Function 6 is enabled only with communication. Without this step the call would be refused
    // for being disabled, and the user-interface check would not be reached.
    dtm.SetState(DtmState::Online, true, _bstr_t());
    Functions();
    EXPECT_FALSE(Invoke(FunctionCall(6)));
    EXPECT_TRUE(LoggedError("Function not found", "6 (is user interface!)"));
    // Not enabled (Configured): refused for that.
    dtm.SetState(DtmState::Configured, true, _bstr_t());
    // The document is requested again because a change of state alone does not refresh the flags
    // that the invocation looks at.
    Functions();
    logger.clear();
    EXPECT_FALSE(Invoke(FunctionCall(6)));
    // Just the id this time: the enabled check comes before the user-interface check, so the
    // refusal does not mention the latter.
    EXPECT_TRUE(LoggedError("Function not found", "6"));
    EXPECT_TRUE(dtm.executed.empty());
    EXPECT_TRUE(frame->log().callsOf("IDtmEvents::OnInvokedFunctionFinished").empty());
}

TEST_F(FunctionsTest, AnObserverMayReadTheFunctionsButNotRunThem)
{
    // The frame's user changed to an observer.
    dtm.GetImplementation()->SetUserInfo(UserInformation("observer"));
    ASSERT_EQ(dtm.GetUserInfo().GetUserLevel(), 0);
    // The user level does not change the enabled flags. The request also refreshes them, so the
    // refused call below fails for the user level alone, as the log confirms.
    EXPECT_EQ(Enabled(Functions())[3], "1");
    EXPECT_EQ(ProgId(5), "OsmarelBremiton.UICtrl");
    EXPECT_FALSE(Invoke(FunctionCall(3)));
    EXPECT_TRUE(LoggedError("Permission not granted due to user level", ""));
    EXPECT_TRUE(dtm.executed.empty());
    EXPECT_TRUE(frame->log().callsOf("IDtmEvents::OnInvokedFunctionFinished").empty());
}

TEST_F(FunctionsTest, TheDocumentationIsWhatTheDevicePrinted)
{
    // The id is given as a text to reach the overload with a phase; "service" arrives at the
    // device as 4. Unlike running a command, printing works here without a functions document
    // having been requested first.
    const std::string document = Documentation(FunctionCall("2", "service"));
    EXPECT_EQ(dtm.printed, (std::pair<long, long>{2, 4}));
    msxml::XmlDocument parsed;
    ASSERT_TRUE(parsed.loadXml(document)) << document;
    EXPECT_EQ(parsed.documentElement().getAttribute("title"), "Bus parameters");
    // The nested list stands before the variables that were already there.
    std::vector<std::string> top;
    for (const msxml::XmlNode& child : parsed.selectSingleNode("/FDT/DocumentVariables").childNodes())
        top.push_back(child.nodeName() + ":" + child.getAttribute("fdt:name").value_or(""));
    // L was pushed after A was written and still comes first, so a nested list goes in front of
    // its siblings, while plain variables are appended.
    EXPECT_EQ(top, (std::vector<std::string>{"DocumentVariables:L", "DocumentVariable:A", "DocumentVariable:C"}));
    EXPECT_EQ(parsed.selectSingleNode("//DocumentVariables[@fdt:name='L']/DocumentVariable/@fdt:name").nodeValue(), "B");
    // The device passed 2 as the third argument for C, and that is written as "warning".
    EXPECT_EQ(parsed.selectSingleNode("//DocumentVariable[@fdt:name='C']/@fdt:statusFlag").nodeValue(), "warning");
    EXPECT_EQ(parsed.selectSingleNode("//fdt:UpperRange/fdt:NumberData/@number").nodeValue(), "126");
}

TEST_F(FunctionsTest, DocumentationOnlyForAPrintableFunctionOfAValidCall)
{
    struct Case {
        const char* what;
        _bstr_t call;
    };
    // The first two calls are well formed but name a function that cannot be printed or does not
    // exist; the other two are no usable function calls at all.
    const Case cases[] = {
        {"not printable", FunctionCall(3)},
        {"unknown function", FunctionCall(42)},
        {"no function id",
         _bstr_t(u"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'><FDTFunctionCall/></FDT>")},
        {"another kind of document", UserInformation(kPlanningEngineer)},
    };
    for (const Case& row : cases) {
        // Reset for each row, so that the -1 checked below proves the device was not asked in this
        // very case.
        dtm.printed = {-1, -1};
        EXPECT_EQ(Documentation(row.call), "") << row.what;
        EXPECT_EQ(dtm.printed.first, -1) << row.what;
    }
    // A device that writes no document: an empty text.
    dtm.printsDocument = false;
    EXPECT_EQ(Documentation(FunctionCall(2)), "");
    // The device was asked this time, so the empty text comes from its writing nothing and not
    // from a refusal.
    EXPECT_EQ(dtm.printed.first, 2);
}

TEST_F(FunctionsTest, PrivateDialogsOnlyForVariantTrue)
{
    // VARIANT_TRUE is -1, so the 1 in the second step is not it and switches the dialogs off,
    // although the call itself still answers true.
    struct Step {
        VARIANT_BOOL argument;
        bool enabled;
    };
    for (const Step& step : {Step{VARIANT_TRUE, true}, Step{1, false}, Step{VARIANT_TRUE, true}, Step{VARIANT_TRUE, true}}) {
        EXPECT_TRUE(Flag([&](VARIANT_BOOL* r) { return dtm._PrivateDialogEnabled(step.argument, r); }));
        EXPECT_EQ(dtm.IsPrivateDialogEnabled(), step.enabled);
    }
    // Each change, and only a change, tells the frame that the functions changed.
    EXPECT_EQ(frame->log().callsOf("IDtmEvents::OnFunctionChanged").size(), 3u);
}

TEST_F(FunctionsTest, APrintRequestNamesAPrintableFunction)
{
    // Function 3 was added as not printable, so the request ends in the log and the frame hears
    // nothing.
    dtm.SignalPrint(3, true);
    EXPECT_TRUE(frame->log().callsOf("IDtmEvents::OnPrint").empty());
    EXPECT_TRUE(LoggedError("Function not found", "3"));
    dtm.SignalPrint(2, true);
    const auto printed = frame->log().callsOf("IDtmEvents::OnPrint");
    ASSERT_EQ(printed.size(), 1u);
    // The second argument is the function call document. A print request has no phase of its own,
    // so the document says "notSupported".
    EXPECT_NE(printed[0].arguments.at(1).find("func:functionId=\"2\""), std::string::npos) << printed[0].arguments.at(1);
    EXPECT_NE(printed[0].arguments.at(1).find("ops:operationPhase=\"notSupported\""), std::string::npos);
}

} // namespace
