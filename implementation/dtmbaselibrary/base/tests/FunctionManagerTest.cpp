// The function entries and the function manager on their own: availability by mode and state, menu
// texts in the current language, refused ids, the FDTFunctionCall documents, operation phases and
// a loaded template.
#include "implementation/dtmbaselibrary/base/tests/BaseTestSupport.h"
#include "implementation/dtmbaselibrary/LanguageSupportImpl.h"
#include "implementation/dtmbaselibrary/base/FunctionActiveX.h"
#include "implementation/dtmbaselibrary/base/FunctionManagerImpl.h"
#include "implementation/dtmbaselibrary/tests/RaisedException.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

namespace {

using basetest::InitializedDtmTest;

// A language table of the test's own, in place while it lives.
class Language {
public:
    // The table is installed by address and the one it replaces is remembered, so objects of this
    // class must end in reverse order of their making for the right table to come back.
    Language() { previous_ = ReplaceLanguageSupport(&texts); }
    ~Language() { ReplaceLanguageSupport(previous_); }
    // A copy would put the previous table back a second time, and on its own end while the first
    // object still counts on its table.
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    // Can be changed while installed; the tests do so to see which texts are looked up again.
    CLanguageSupportImpl texts;

private:
    CLanguageSupport* previous_ = nullptr;
};

// A parse failure is recorded but does not stop the test, which goes on with the document as it
// is.
msxml::XmlDocument Parsed(const _bstr_t& text)
{
    msxml::XmlDocument document;
    EXPECT_TRUE(document.loadXml16(text.view())) << text.toUtf8();
    return document;
}

std::string Value(const msxml::XmlDocument& document, const char* query)
{
    const msxml::XmlNode node = document.selectSingleNode(query);
    return node ? node.nodeValue().value_or("<element>") : "<none>";
}

class FunctionManagerTest : public InitializedDtmTest {
protected:
    CFunctionManagerImpl& Manager() { return dtm.GetFunctionManager(); }
    _bstr_t Phase(const char* text)
    {
        return _bstr_t::fromUtf8(std::string("<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml'><OperationPhase "
                                             "operationPhase='") +
                                 text + "'/></FDT>");
    }
};

TEST_F(FunctionManagerTest, AvailabilityFollowsTheModeAndTheCommunicationState)
{
    // Mode 0 needs communication, mode 1 needs its absence, and modes 2 and 9 do not depend on it.
    // For example, state 5 enables mode 1 and not mode 0, while state 7 does the reverse.
    struct Row {
        long mode;
        long state;
        bool enabled;
    };
    // Communication is set in GoingOffline (6), Online (7), GoingOnline (8) and CommunicationSet (10).
    const Row rows[] = {
        {0, 1, false}, {0, 4, false}, {0, 5, false}, {0, 6, true},  {0, 7, true},  {0, 8, true},  {0, 10, true},
        {1, 1, true},  {1, 4, true},  {1, 5, true},  {1, 6, false}, {1, 7, false}, {1, 8, false}, {1, 10, false},
        {2, 5, true},  {2, 7, true},  {9, 5, true},  {9, 7, true},
    };
    for (const Row& row : rows) {
        CFunctionBase function(1);
        // Ties the entry to the DTM whose state it follows. The state is set only afterwards, so
        // the entry has to read it when asked and not when tied.
        function.SetStatus(&dtm);
        function.SetAvailabilityMode(row.mode);
        dtm.SetState(row.state, true, _bstr_t());
        // Asked for phase 0 and phase 3: the phase makes no difference to these modes.
        EXPECT_EQ(function.IsEnabled(0), row.enabled) << "mode " << row.mode << ", state " << row.state;
        EXPECT_EQ(function.IsEnabled(3), row.enabled) << "mode " << row.mode << ", state " << row.state;
    }
}

TEST_F(FunctionManagerTest, AFreshEntryAndItsMenuTextsInTheCurrentLanguage)
{
    // No SetStatus here: an entry without a DTM to follow is enabled in all five phases.
    CFunctionBase fresh(8);
    for (long phase = 0; phase <= 4; ++phase)
        EXPECT_TRUE(fresh.IsEnabled(phase));
    EXPECT_TRUE(fresh.IsVisible(0));
    EXPECT_FALSE(fresh.IsChecked(0));
    EXPECT_FALSE(fresh.HasLabel());
    EXPECT_FALSE(fresh.HasName());

    Language language;
    CFunctionBase about(8);
    about.SetLabel(_bstr_t(u"FUNCTION_ABOUT"));
    EXPECT_TRUE(about.HasLabel());
    // A key without a text stands for itself. Once the text is set, the same entry returns it, so
    // the lookup happens on each call.
    EXPECT_EQ(about.GetLabel(), _bstr_t(u"FUNCTION_ABOUT"));
    language.texts.SetText(_bstr_t(u"FUNCTION_ABOUT"), _bstr_t(u"About"));
    EXPECT_EQ(about.GetLabel(), _bstr_t(u"About"));
}

TEST_F(FunctionManagerTest, LabelsFollowTheLanguageButAStandardFunctionKeepsItsName)
{
    Language language;
    // The texts must be in place before the functions are added: the name of the standard function
    // does not follow later changes.
    language.texts.SetText(_bstr_t(u"FUNCTION_ABOUT"), _bstr_t(u"About"));
    language.texts.SetText(_bstr_t(u"fdtConfiguration"), _bstr_t(u"Configuration"));
    Manager().AddActiveXFunction(8, _bstr_t(u"FUNCTION_ABOUT"), _bstr_t(u"OsmarelElmquiss.UICtrl"), 2, false);
    // The second argument is the application id; 4 is the one whose key is "fdtConfiguration",
    // which the table turns into "Configuration".
    Manager().AddStandardFunction(2, 4, _bstr_t(u"OsmarelArdelune.UICtrl"), 1, true);
    Manager().AddStandardFunction(11, 42, _bstr_t(u"Other.UICtrl"), 2, false);
    dtm.SetState(DtmState::Configured, true, _bstr_t());

    msxml::XmlDocument document = Parsed(Manager().GetXML(Phase("engineering")));
    EXPECT_EQ(Value(document, "//*[@functionId='8']/@label"), "About");
    EXPECT_EQ(Value(document, "//*[@functionId='2']/@fdt:name"), "Configuration");
    // An application id without a name: its number, and an empty application id.
    EXPECT_EQ(Value(document, "//*[@functionId='11']/@fdt:name"), "42");
    EXPECT_EQ(Value(document, "//*[@functionId='11']/appId:ApplicationId/@applicationId"), "");

    // The same keys get new texts and nothing is registered again, so the second document shows
    // what is looked up afresh: the label becomes "Info", the standard function's name stays
    // "Configuration".
    language.texts.SetText(_bstr_t(u"FUNCTION_ABOUT"), _bstr_t(u"Info"));
    language.texts.SetText(_bstr_t(u"fdtConfiguration"), _bstr_t(u"Konfiguration"));
    document = Parsed(Manager().GetXML(Phase("engineering")));
    EXPECT_EQ(Value(document, "//*[@functionId='8']/@label"), "Info");
    EXPECT_EQ(Value(document, "//*[@functionId='2']/@fdt:name"), "Configuration");
}

TEST_F(FunctionManagerTest, AnIdIsTakenOnce)
{
    IFunction* first = Manager().AddFunction(3, _bstr_t(u"FUNCTION_QVM_CONFIGURATION"), 2, false);
    // A second entry under a used id raises an exception, whatever kind of function it is, and the
    // first entry stays in place as the same object.
    EXPECT_EQ(Raised([&] { Manager().AddActiveXFunction(3, _bstr_t(u"X"), _bstr_t(u"X.UICtrl"), 2, false); })
                  .GetErrorId(),
              523);
    EXPECT_EQ(Manager().FindFunction(3), first);
    EXPECT_EQ(Manager().FindFunction(4), nullptr);
}

TEST_F(FunctionManagerTest, TheFunctionCallDocuments)
{
    // Phase 0 is written as "notSupported" and application id 0 leaves out the ApplicationId
    // element. Below, phase 3 becomes "runtime" and application id 4 becomes "fdtConfiguration".
    msxml::XmlDocument plain = Parsed(Manager().BuildFunctionCall(5, 0, 0));
    EXPECT_EQ(plain.selectNodes("//FDTFunctionCall").length(), 1u);
    EXPECT_EQ(Value(plain, "//FDTFunctionCall/@func:functionId"), "5");
    EXPECT_EQ(Value(plain, "//FDTFunctionCall/@ops:operationPhase"), "notSupported");
    EXPECT_FALSE(plain.selectSingleNode("//FDTFunctionCall").hasChildNodes());

    msxml::XmlDocument standard = Parsed(Manager().BuildFunctionCall(5, 3, 4));
    EXPECT_EQ(Value(standard, "//FDTFunctionCall/@ops:operationPhase"), "runtime");
    EXPECT_EQ(standard.selectNodes("//FDTFunctionCall/*").length(), 1u);
    EXPECT_EQ(Value(standard, "//FDTFunctionCall/appId:ApplicationId/@applicationId"), "fdtConfiguration");
    // Through the check: an unknown function is refused.
    EXPECT_EQ(Raised([&] { Manager().CreateFunctionCall(5, true, 0, 0); }).GetErrorId(), 530);
}

TEST_F(FunctionManagerTest, OperationPhasesAreReadExactly)
{
    EXPECT_EQ(Manager().GetOperationPhase(Phase("service")), 4);
    EXPECT_EQ(Manager().GetOperationPhase(Phase("engineering")), 1);
    // The comparison is case-sensitive, and an unknown phase gives 0 without an error, as does a
    // document of the right namespace with no phase element.
    EXPECT_EQ(Manager().GetOperationPhase(Phase("Service")), 0);
    EXPECT_EQ(Manager().GetOperationPhase(_bstr_t(u"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml'/>")), 0);
    // Without the namespace it is not an operation-phase document at all, and that raises an
    // exception instead of giving 0.
    const CBaseException other = Raised([&] { Manager().GetOperationPhase(_bstr_t(u"<FDT/>")); });
    EXPECT_EQ(other.GetErrorId(), 526);
    EXPECT_NE(other.GetLocation().toUtf8().find("CFunctionManagerImpl::GetOperationPhase"), std::string::npos);
}

TEST_F(FunctionManagerTest, ALoadedTemplateIsTranslatedAndEveryElementOfAnIdRefreshed)
{
    Language language;
    language.texts.SetText(_bstr_t(u"dtmFunctions"), _bstr_t(u"Device functions"));
    // The braces mark a key that is replaced by its text. Id 3 stands on two elements, and id 4
    // gets no entry below, so the test can compare refreshed elements with one left alone.
    Manager().LoadTemplate(_bstr_t(
        u"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        u"<Functions label='{dtmFunctions}'>"
        u"<Function fdt:name='a' printable='1' label='' functionId='3'><Status enabled='0' checked='1'/></Function>"
        u"<Function fdt:name='b' printable='0' label='' functionId='3'><Status enabled='0'/></Function>"
        u"<StandardFunction fdt:name='c' printableStandardFunction='1' functionId='4'><Status enabled='0'/>"
        u"</StandardFunction></Functions></FDT>"));
    // The manager takes over the entry. It comes after the template and is matched to the elements
    // by id.
    Manager().RegisterFunction(std::make_unique<CFunctionBase>(3));
    dtm.SetState(DtmState::Configured, true, _bstr_t());

    const msxml::XmlDocument document = Parsed(Manager().GetXML(Phase("runtime")));
    EXPECT_EQ(Value(document, "//Functions/@label"), "Device functions");
    const msxml::XmlNodeList threes = document.selectNodes("//*[@functionId='3']");
    ASSERT_EQ(threes.length(), 2u);
    for (const msxml::XmlNode& element : threes) {
        // The template says "0" on both elements; the fresh entry is enabled, so both become "1".
        EXPECT_EQ(element.selectSingleNode("Status/@enabled").nodeValue(), "1");
        // An attribute the element has is refreshed; one it lacks is not made.
        EXPECT_FALSE(element.selectSingleNode("Status/@visible"));
    }
    // The index counts from zero. The first element had checked='1' in the template and gets "0"
    // from the entry.
    EXPECT_EQ(Value(document, "//*[@functionId='3'][0]/Status/@checked"), "0");
    // Printable by either attribute; a function without an entry stays as the template says.
    Manager().CheckFunctionAvailable(3, true);
    // The print check lets 4 pass although its Status says enabled='0'. With false, that same flag
    // makes the next call fail, and the exception's message is the function id.
    Manager().CheckFunctionAvailable(4, true);
    EXPECT_EQ(Raised([&] { Manager().CheckFunctionAvailable(4, false); }).GetMessage(), _bstr_t(u"4"));
}

TEST(FunctionManagerWithoutDocument, GetXMLIsRefused)
{
    CFunctionManagerImpl manager;
    // An empty manager refuses to build a document, and the availability check answers with the
    // same error id as for an unknown function.
    EXPECT_EQ(Raised([&] { manager.GetXML(_bstr_t(u"<FDT/>")); }).GetErrorId(), 528);
    EXPECT_EQ(Raised([&] { manager.CheckFunctionAvailable(1, true); }).GetErrorId(), 530);
}

} // namespace
