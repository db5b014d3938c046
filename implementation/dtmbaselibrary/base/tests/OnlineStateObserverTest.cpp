// The online-state observer: a state walk through the five observed states reaches the frame as
// FDT 1.2 online events or FDT 1.2.1 transition documents, and every open control as fragments.
#include "implementation/dtmbaselibrary/base/tests/BaseTestSupport.h"

#include "implementation/dtmbaselibrary/base/OnlineStateObserver.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

namespace basetest {
namespace {

// Passed with the last step of the walk. It is what turns a plain return to state 10 into an abort
// for the controls and adds the error element to the transition document.
constexpr const char* kCommunicationError =
    "<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:CommunicationError communicationError='abort' "
    "tag='TAG'/></FDT>";

// Both frame versions are driven through the same walk, so the tests differ only in what the frame
// hears, while the controls must receive identical fragments in each case.
class OnlineStateObserverTest : public InitializedDtmTest {
protected:
    // Configured, then 10 -> 8 -> 7 -> 6 -> 10 (the last with an error), forced past the table.
    void Walk()
    {
        dtm.SetState(DtmState::Configured, true, _bstr_t());
        // The second argument forces each step. In the fragments below 10 is CommunicationSet, 8
        // GoingOnline, 7 Online and 6 GoingOffline.
        for (long state : {10L, 8L, 7L, 6L})
            dtm.SetState(state, true, _bstr_t());
        dtm.SetState(DtmState::CommunicationSet, true, _bstr_t(kCommunicationError));
    }
    // One fragment for each of the six SetState calls in Walk(), in order. State 10 occurs twice:
    // without an error it reads CommunicationSet, with one it reads Aborted.
    const std::vector<std::string> fragments = {
        "<DTMInfo state='Configured' />", "<DTMInfo state='CommunicationSet' />", "<DTMInfo state='GoingOnline' />",
        "<DTMInfo state='Online' />",     "<DTMInfo state='GoingOffline' />",     "<DTMInfo state='Aborted' />"};
};

// Six state changes shrink to two events for an old frame, first -1 for online and then 0 for
// offline. The steps between them and the abort text do not reach it, whereas both controls get
// every fragment.
TEST_F(OnlineStateObserverTest, AnFdt12FrameHearsOnlyOfGoingOnlineAndOffline)
{
    fdtframe::FrameScript script;
    script.version = fdtframe::FdtVersion::Fdt12;
    fdtframe::Frame* frame = MakeFrame(dtm, script);
    FakeControl* first = AddControl(dtm, u"A.UICtrl", u"1");
    FakeControl* second = AddControl(dtm, u"B.UICtrl", u"2");
    Walk();

    const auto events = frame->log().callsOf("IDtmEvents::OnOnlineStateChanged");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].arguments, (std::vector<std::string>{"System/Tag", "-1"}));
    EXPECT_EQ(events[1].arguments, (std::vector<std::string>{"System/Tag", "0"}));
    EXPECT_TRUE(frame->log().callsOf("IDtmEvents2::OnStateChanged").empty());
    EXPECT_EQ(TextsOf(first, fragments.size()), fragments);
    EXPECT_EQ(TextsOf(second, fragments.size()), fragments);
}

TEST_F(OnlineStateObserverTest, AnFdt121FrameGetsTransitionDocuments)
{
    fdtframe::Frame* frame = MakeFrame(dtm);
    // Must be set before Walk(), since the version decides whether the observer sends online
    // events or transition documents.
    dtm.SetFdtVersion(1);
    FakeControl* control = AddControl(dtm, u"A.UICtrl", u"1");
    Walk();

    EXPECT_TRUE(frame->log().callsOf("IDtmEvents::OnOnlineStateChanged").empty());
    const auto documents = frame->log().callsOf("IDtmEvents2::OnStateChanged");
    // Walk() sets six states. Entering Configured and going from there to 10 send no document,
    // which leaves 10 to 8, 8 to 7, 7 to 6 and 6 to 10.
    ASSERT_EQ(documents.size(), 4u); // none for 5 -> 10
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"communicationSet", "goingOnline"}, {"goingOnline", "online"},
        {"online", "goingOffline"},          {"goingOffline", "communicationSet"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The second argument of OnStateChanged is the document; at() throws instead of reading
        // past the end if it is absent.
        const std::string& document = documents[i].arguments.at(1);
        EXPECT_NE(document.find("<PreviousState fdt:dtmStateMachine=\"" + expected[i].first + "\""), std::string::npos)
            << document;
        EXPECT_NE(document.find("<CurrentState fdt:dtmStateMachine=\"" + expected[i].second + "\""), std::string::npos)
            << document;
    }
    // The error belongs to the step it was passed with: document 2 (7 to 6) has none and document
    // 3 (6 to 10) carries it. It went in with single quotes and is expected with double ones, so
    // the text is not copied through as it stands.
    EXPECT_EQ(documents[2].arguments.at(1).find("CommunicationError"), std::string::npos);
    EXPECT_NE(documents[3].arguments.at(1).find("<fdt:CommunicationError communicationError=\"abort\""),
              std::string::npos)
        << documents[3].arguments.at(1);
    EXPECT_EQ(TextsOf(control, fragments.size()), fragments);
}

TEST_F(OnlineStateObserverTest, AFrameWithoutTheEventsInterfaceIsLoggedAndTheControlsStillHear)
{
    fdtframe::FrameScript script;
    // Assigning replaces the default set instead of adding to it, so IFdtFrameExtension has to be
    // named again to stay refused.
    script.refused = {"IDtmEvents2", "IFdtFrameExtension"};
    MakeFrame(dtm, script);
    dtm.SetFdtVersion(1);
    FakeControl* control = AddControl(dtm, u"A.UICtrl", u"1");
    dtm.SetState(DtmState::Configured, true, _bstr_t());
    dtm.SetState(DtmState::CommunicationSet, true, _bstr_t());
    dtm.SetState(DtmState::GoingOnline, true, _bstr_t());
    const auto failures = logger_.withText("Failed!");
    // One entry only: of the three steps, 10 to 8 is the only one that sends a document and so the
    // only one that needs the refused interface.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].details, "-2147467259");
    EXPECT_EQ(TextsOf(control, 3).back(), "<DTMInfo state='GoingOnline' />");
}

// Builds the document from a bare observer, with no DTM or frame. State 3 has no name among the
// online states, so its attribute is written empty instead of being left out; 7 gives online.
TEST(OnlineStateTransitionDocument, AnOldStateOutsideTheOnlineStatesIsEmpty)
{
    COnlineStateObserver observer;
    const std::string document = observer.MakeTransitionDocument(3, 7, _bstr_t()).toUtf8();
    EXPECT_NE(document.find("<PreviousState fdt:dtmStateMachine=\"\""), std::string::npos) << document;
    EXPECT_NE(document.find("<CurrentState fdt:dtmStateMachine=\"online\""), std::string::npos) << document;
}

} // namespace
} // namespace basetest
