// What the DTM asks of its frame: data-set locks, child DTMs, the topology below a channel, user
// dialogs and control requests, against the frame stand-in in FDT 1.2 and 1.2.1 mode.
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/MessageDecoupler.h"
#include "implementation/dtmbaselibrary/base/tests/BaseTestSupport.h"
#include "implementation/dtmbaselibrary/tests/RaisedException.h"
#include "tools/fdtframe/FakeChildDtm.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

namespace {

using basetest::BaseTest;
using basetest::Channel;
using basetest::StubDevice;
using basetest::TestModule;
using fdtframe::FdtVersion;
using fdtframe::FrameScript;

// Runs the DTM's calls on its frame and compares the returned value with the call the frame
// recorded and the trace the logger kept. A test hands a FrameScript to Frame, which prepares the
// DTM's version and state before MakeFrame attaches the frame; setScript later changes the answers
// of that same frame. Failures surface in different ways: lock, dialog and control requests return
// false or an empty text, the calls on a channel's children raise a CBaseException, and
// GetLinkedDTMs only traces.
class ContainerServicesTest : public basetest::InitializedDtmTest {
protected:
    void SetUp() override
    {
        InitializedDtmTest::SetUp();
        // The tests below address children through the name Channel1; a name never added, such as
        // Channel9, raises ChannelObjectNotFound.
        dtm.AddChannel(_bstr_t(u"Channel1"), com::makeObject<Channel, IFdtChannel>().get());
    }

    // The DTM in the state, speaking the frame's FDT version.
    fdtframe::Frame* Frame(FrameScript script, long state = 5)
    {
        // SetFdtVersion takes 1 for FDT 1.2.1 and 0 for FDT 1.2. The script is read here, before
        // the return statement moves it away.
        dtm.SetFdtVersion(script.version == FdtVersion::Fdt121 ? 1 : 0);
        // Version and state together decide which calls the state machine lets through. In the
        // default state 5 the calls of the tests below reach the frame.
        dtm.SetState(state, true, _bstr_t());
        return MakeFrame(dtm, std::move(script));
    }

};

// One row of the lock test: version, state, answer and failure are the input, the last two fields
// the expectation. frameCalled is kept apart from locked because a false result can come from the
// frame or from the state machine, which refuses before the frame is asked.
struct LockCase {
    const char* name;
    FdtVersion version;
    long state;
    VARIANT_BOOL answer;
    // S_OK means no scripted failure; any other value becomes the HRESULT of the frame's
    // LockDataSet.
    HRESULT failure;
    bool locked;
    bool frameCalled;
};

TEST_F(ContainerServicesTest, ADataSetIsLockedOnlyWhenTheFrameAnswersVariantTrue)
{
    // VARIANT_TRUE is -1, so the answer 1 is nonzero and still no lock. The failed call keeps
    // VARIANT_TRUE as its answer to show that the HRESULT outweighs it. The last two rows differ
    // only in version: state 0 lets the call through in FDT 1.2 and stops it in FDT 1.2.1.
    const LockCase cases[] = {
        {"VARIANT_TRUE", FdtVersion::Fdt121, 4, VARIANT_TRUE, S_OK, true, true},
        {"answered 1", FdtVersion::Fdt121, 4, 1, S_OK, false, true},
        {"refused", FdtVersion::Fdt12, 4, VARIANT_FALSE, S_OK, false, true},
        {"failed call", FdtVersion::Fdt12, 4, VARIANT_TRUE, E_FAIL, false, true},
        {"FDT 1.2 in Up", FdtVersion::Fdt12, 0, VARIANT_TRUE, S_OK, true, true},
        {"FDT 1.2.1 in Up", FdtVersion::Fdt121, 0, VARIANT_TRUE, S_OK, false, false},
    };
    for (const LockCase& row : cases) {
        SCOPED_TRACE(row.name);
        // One DTM and one logger serve all rows; without clearing, the count of exactly one trace
        // below would include those of earlier rows.
        logger_.clear();
        FrameScript script;
        script.version = row.version;
        script.lockAnswer = row.answer;
        if (row.failure != S_OK)
            script.failures["IFdtContainer::LockDataSet"] = row.failure;
        // Each row gets its own frame, so the recorded calls start at none and can be compared
        // with exactly one or zero.
        auto* frame = Frame(script, row.state);
        EXPECT_EQ(dtm.LockDataSet(), row.locked);
        EXPECT_EQ(frame->log().callsOf("IFdtContainer::LockDataSet").size(), row.frameCalled ? 1u : 0u);
        // Either outcome leaves one trace: level 5 for a lock, level 2 for a refusal, whatever the
        // reason of the refusal.
        const auto traces = logger_.withText(row.locked ? "DataSet was successfully locked" : "Cannot lock DTM dataset");
        ASSERT_EQ(traces.size(), 1u);
        EXPECT_EQ(traces[0].level, row.locked ? 5 : 2);
        EXPECT_EQ(traces[0].component, "TAG");
        // A refusal by the state machine is logged as the caught error first.
        EXPECT_EQ(logger_.has("Operation rejected by the state machine"), !row.frameCalled);
    }
}

TEST_F(ContainerServicesTest, UnlockingTracesItsOutcome)
{
    FrameScript script;
    // The call itself succeeds, but 1 is not VARIANT_TRUE (-1), so the unlocking counts as failed.
    script.unlockAnswer = 1;
    auto* frame = Frame(script);
    EXPECT_FALSE(dtm.UnlockDataSet());
    EXPECT_TRUE(logger_.has("UnlockDataSet failed!"));
    // An empty script brings back the default answers, with which the same DTM unlocks on the
    // second attempt.
    frame->setScript({});
    EXPECT_TRUE(dtm.UnlockDataSet());
    EXPECT_TRUE(logger_.has("DataSet was successfully unlocked"));
    // Index 0 is the first, failed attempt: the frame was asked then too, with the DTM's system
    // tag.
    EXPECT_EQ(frame->log().callsOf("IFdtContainer::UnlockDataSet")[0].arguments, std::vector<std::string>{"System/Tag"});
}

TEST_F(ContainerServicesTest, ChildrenAreListedCreatedAndDeletedBelowTheChannelsPath)
{
    FrameScript script;
    // For a lock the answer 1 is a refusal; here it has to count as consent.
    script.deleteChildAnswer = 1;
    auto* frame = Frame(script);
    // The answer holds an element of another name and an escaped ampersand: the reader has to skip
    // the first and unescape the second.
    frame->setChildNodes(u"System/Tag/Channel1",
                         u"<ChildNodes><DtmSystemTag systemTag='child A'/><x/><DtmSystemTag systemTag='child &amp; B'/>"
                         u"</ChildNodes>");
    // The list starts with an entry to show that GetChildren appends: one kept and two read make
    // three.
    std::vector<_bstr_t> children{_bstr_t("kept")};
    dtm.GetChildren(_bstr_t(u"Channel1"), children);
    EXPECT_EQ(children, (std::vector<_bstr_t>{_bstr_t("kept"), _bstr_t("child A"), _bstr_t("child & B")}));
    // The channel's name is turned into its path, so Channel1 reaches the frame as
    // System/Tag/Channel1, after the DTM's own tag.
    EXPECT_EQ(frame->log().callsOf("IFdtTopology::GetChildNodes")[0].arguments,
              (std::vector<std::string>{"System/Tag", "System/Tag/Channel1"}));

    // Any answer but VARIANT_FALSE deletes.
    dtm.DeleteChild(_bstr_t(u"Channel1"), _bstr_t(u"child A"));
    script.deleteChildAnswer = VARIANT_FALSE;
    frame->setScript(script);
    CBaseException refused = Raised([&] { dtm.DeleteChild(_bstr_t(u"Channel1"), _bstr_t(u"child A")); });
    EXPECT_EQ(refused.GetErrorId(), FrameworkError::FrameApplicationCallFailed);
    // The call returned S_OK and only its answer refused, hence hr=0 in the message: a zero there
    // still means a failure.
    EXPECT_EQ(refused.GetMessage(), _bstr_t("IFdtTopology::DeleteChild hr=0"));
    // The location is matched up to the colon, which leaves the line number behind it free to
    // change.
    EXPECT_NE(refused.GetLocation().toUtf8().find("CDTMBaseImpl::DeleteChild (DTMBaseImpl:"), std::string::npos);

    EXPECT_EQ(dtm.CreateChild(_bstr_t(u"Channel1"), _bstr_t(u"<description/>")), _bstr_t("child-created"));
    EXPECT_EQ(frame->log().callsOf("IFdtTopology::CreateChild")[0].arguments,
              (std::vector<std::string>{"<description/>", "System/Tag/Channel1"}));
    // An empty tag from a call that succeeds counts as a failure too, again reported with hr=0.
    script.createdChildTag.clear();
    frame->setScript(script);
    refused = Raised([&] { dtm.CreateChild(_bstr_t(u"Channel1"), _bstr_t(u"<description/>")); });
    EXPECT_EQ(refused.GetMessage(), _bstr_t("IFdtTopology::CreateChild hr=0"));

    script.failures["IFdtTopology::GetChildNodes"] = E_FAIL;
    frame->setScript(script);
    refused = Raised([&] { dtm.GetChildren(_bstr_t(u"Channel1"), children); });
    // The HRESULT is printed as a signed decimal: E_FAIL is 0x80004005, which gives -2147467259.
    EXPECT_EQ(refused.GetMessage(), _bstr_t("IFdtTopology::GetChildren hr=-2147467259"));
    // A failed call neither adds to the caller's list nor empties it.
    EXPECT_EQ(children.size(), 3u);

    // The channel is looked up before the frame is asked: GetChildNodes is still scripted to fail,
    // yet the missing channel is what gets reported.
    refused = Raised([&] { dtm.GetChildren(_bstr_t(u"Channel9"), children); });
    EXPECT_EQ(refused.GetErrorId(), FrameworkError::ChannelObjectNotFound);
}

TEST_F(ContainerServicesTest, WithoutTheTopologyTheTranslatingCallsRaise540AndTheListStays)
{
    FrameScript script;
    // An entry in refused withholds the whole interface, whereas an entry in failures offers it
    // and fails one of its methods.
    script.refused.insert("IFdtTopology");
    Frame(script);
    // These three calls share a loop because they must answer alike: InterfaceNotSupported, with
    // the interface's name as the message.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] {
                 std::vector<_bstr_t> children;
                 dtm.GetChildren(_bstr_t(u"Channel1"), children);
             },
             [&] { dtm.DeleteChild(_bstr_t(u"Channel1"), _bstr_t(u"child")); },
             [&] { dtm.CreateChild(_bstr_t(u"Channel1"), _bstr_t(u"child")); }}) {
        const CBaseException refused = Raised(call);
        EXPECT_EQ(refused.GetErrorId(), FrameworkError::InterfaceNotSupported);
        EXPECT_EQ(refused.GetMessage(), _bstr_t("IFdtTopology"));
    }
    std::vector<_bstr_t> linked{_bstr_t("kept")};
    // The same lack raises nothing here: the call returns, leaves the list as it was and traces
    // instead.
    dtm.GetLinkedDTMs(_bstr_t("a"), _bstr_t("b"), linked);
    EXPECT_EQ(linked.size(), 1u);
    EXPECT_TRUE(logger_.has("Container application does not suppoert IFdtTopology"));
}

TEST_F(ContainerServicesTest, LinkedDtmsAreTheSystemTagsOfTheFramesAnswer)
{
    auto* frame = Frame({});
    // The nodes are filed under the second text, since GetLinkedDTMs passes both texts on
    // unchanged and builds no channel path from them.
    frame->setChildNodes(u"second", u"<ChildNodes><DtmSystemTag systemTag='one'/><DtmSystemTag systemTag='two'/>"
                                    u"</ChildNodes>");
    std::vector<_bstr_t> linked{_bstr_t("kept")};
    dtm.GetLinkedDTMs(_bstr_t(u"first"), _bstr_t(u"second"), linked);
    EXPECT_EQ(linked, (std::vector<_bstr_t>{_bstr_t("kept"), _bstr_t("one"), _bstr_t("two")}));
    EXPECT_EQ(frame->log().callsOf("IFdtTopology::GetChildNodes")[0].arguments,
              (std::vector<std::string>{"first", "second"}));

    FrameScript script;
    script.failures["IFdtTopology::GetChildNodes"] = E_FAIL;
    frame->setScript(script);
    // This failure does not reach the caller as an exception: the three entries stay, and the
    // HRESULT goes into the details of the trace.
    dtm.GetLinkedDTMs(_bstr_t(u"first"), _bstr_t(u"second"), linked);
    EXPECT_EQ(linked.size(), 3u);
    const auto failed = logger_.withText("IFdtContainer::GetChildNodes failed!");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].details, "-2147467259");
}

TEST_F(ContainerServicesTest, AnInterfaceTheFrameDoesNotOfferIsAnEmptyReference)
{
    FrameScript script;
    // In FDT 1.2 mode the frame offers the first events interface, but neither the second one nor
    // the frame interface.
    script.version = FdtVersion::Fdt12;
    Frame(script);
    EXPECT_TRUE(dtm.GetDtmEvents());
    EXPECT_FALSE(dtm.GetDtmEvents2());
    EXPECT_FALSE(dtm.GetFrameInterface());
    // Taking the container away also empties what is obtained through it: GetDtmEvents gave a
    // reference above and gives none now.
    dtm.GetImplementation()->SetFdtContainer(nullptr);
    EXPECT_FALSE(dtm.GetFdtContainer());
    EXPECT_FALSE(dtm.GetDtmEvents());
}

TEST_F(ContainerServicesTest, ChildDtmsAreCountedWhileHandedOut)
{
    auto* frame = Frame({});
    auto child = fdtframe::FakeChildDtm::create({});
    frame->addChild(u"System/Tag/Channel1", u"child A", child.dtm.get());
    // The count belongs to the class and not to one DTM, so the test compares with the value found
    // here rather than with zero.
    const int before = CDTMBaseImpl::GetFrameReferenceCount();

    // Nothing is handed out for an unknown tag, so the count must not move; there would be no
    // release to bring it back.
    EXPECT_FALSE(dtm.GetDTMForSystemTag(_bstr_t(u"unknown")));
    EXPECT_TRUE(logger_.has("SystemTag not found!"));
    EXPECT_EQ(CDTMBaseImpl::GetFrameReferenceCount(), before);

    EXPECT_TRUE(dtm.GetDTMForSystemTag(_bstr_t(u"child A")));
    EXPECT_EQ(CDTMBaseImpl::GetFrameReferenceCount(), before + 1);
    FrameScript script;
    // The answer 1 makes the frame refuse the release, as only VARIANT_TRUE confirms it.
    script.releaseDtmAnswer = 1;
    frame->setScript(script);
    EXPECT_FALSE(dtm.ReleaseDTMForSystemTag(_bstr_t(u"child A")));
    const auto failed = logger_.withText("ReleaseDTMForSystemTag failed!");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].location.find("CDTMBaseImpl::ReleaseDTMForSystemTag (DTMBaseImpl:"), std::string::npos);
    // The child still counts as handed out after a refused release, so the next, successful one
    // brings the count from before + 1 to before.
    EXPECT_EQ(CDTMBaseImpl::GetFrameReferenceCount(), before + 1);
    frame->setScript({});
    EXPECT_TRUE(dtm.ReleaseDTMForSystemTag(_bstr_t(u"child A")));
    EXPECT_EQ(CDTMBaseImpl::GetFrameReferenceCount(), before);
    EXPECT_EQ(frame->childrenHandedOut(), 0);
}

TEST_F(ContainerServicesTest, AChildRequiresTheProtocolsOfItsDeviceTypeInAnyLetterCase)
{
    auto* frame = Frame({});
    fdtframe::FakeChildDtm::Options options;
    // The category stands here in capitals while the first question below uses small letters, so a
    // match shows that letter case is ignored. The second question differs in one digit, 1498 for
    // 1499, and is denied.
    options.parameters = u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType><fdt:BusCategories>"
                         u"<fdt:BusCategory busCategory='036D1499-387B-11D4-86E1-00E0987270B9'/>"
                         u"</fdt:BusCategories></fdt:DtmDeviceType></FDT>";
    auto child = fdtframe::FakeChildDtm::create(options);
    frame->addChild(u"System/Tag/Channel1", u"child A", child.dtm.get());
    EXPECT_TRUE(dtm.IsProtocolRequired(_bstr_t(u"child A"), _bstr_t(u"036d1499-387b-11d4-86e1-00e0987270b9")));
    EXPECT_FALSE(dtm.IsProtocolRequired(_bstr_t(u"child A"), _bstr_t(u"036D1498-387B-11D4-86E1-00E0987270B9")));
    EXPECT_EQ(child.child->log().callsOf("IDtmParameter::GetParameters")[0].arguments, std::vector<std::string>{"FDT"});
    // Both questions leave this trace, the denied one too, and both give the child back, as the
    // frame's tally of zero shows.
    EXPECT_EQ(logger_.withText("Required protocols of the child DTM").size(), 2u);
    EXPECT_EQ(frame->childrenHandedOut(), 0);
}

TEST_F(ContainerServicesTest, AChildWithoutParametersRequiresNoProtocolAndIsGivenBack)
{
    auto* frame = Frame({});
    fdtframe::FakeChildDtm::Options options;
    options.offersParameter = false;
    auto child = fdtframe::FakeChildDtm::create(options);
    frame->addChild(u"System/Tag/Channel1", u"child A", child.dtm.get());
    EXPECT_FALSE(dtm.IsProtocolRequired(_bstr_t(u"child A"), _bstr_t(u"036d1499-387b-11d4-86e1-00e0987270b9")));
    // The early way out, with no parameters to read, has to release the child as well; otherwise
    // the tally below would stay at one.
    EXPECT_EQ(frame->log().callsOf("IFdtTopology::ReleaseDtmForSystemTag").size(), 1u);
    EXPECT_EQ(frame->childrenHandedOut(), 0);
}

TEST_F(ContainerServicesTest, DialogsAndControlRequestsGoToTheFrame)
{
    FrameScript script;
    script.dialogAnswer = u"Yes";
    // The answer 1 counts as a refusal to open, while the close request below succeeds with its
    // default answer.
    script.openControlAnswer = 1;
    auto* frame = Frame(script);
    EXPECT_EQ(dtm.UserDialog(_bstr_t(u"<FDTUserMessage/>")), _bstr_t("Yes"));
    EXPECT_EQ(frame->log().callsOf("IFdtDialog::UserDialog")[0].arguments,
              (std::vector<std::string>{"System/Tag", "<FDTUserMessage/>"}));
    EXPECT_FALSE(dtm.OpenActiveXRequest(_bstr_t(u"<FDTFunctionCall/>")));
    EXPECT_TRUE(dtm.CloseActiveXRequest(_bstr_t(u"inv1"), false));

    script.refused.insert("IFdtDialog");
    script.closeControlAnswer = VARIANT_FALSE;
    frame->setScript(script);
    // Without the dialog interface the caller gets an empty text and the log a trace; no exception
    // is raised.
    EXPECT_EQ(dtm.UserDialog(_bstr_t(u"<FDTUserMessage/>")), _bstr_t());
    EXPECT_TRUE(logger_.has("UserDialog failed!"));
    EXPECT_FALSE(dtm.CloseActiveXRequest(_bstr_t(u"inv1"), false));
    const auto failed = logger_.withText("IFdtActiveX::CloseActiveXControlRequest failed!");
    ASSERT_EQ(failed.size(), 1u);
    // The details hold the HRESULT: 0 means that the call went through and the answer
    // VARIANT_FALSE refused.
    EXPECT_EQ(failed[0].details, "0");
}

TEST_F(ContainerServicesTest, AnAsynchronousCloseRequestReachesTheFrameThroughTheHiddenWindow)
{
    StubDevice windowed;
    auto self = com::makeObject<basetest::SelfDtm, IDtm>();
    // The self reference selects the form of Initialize that makes the hidden window, which the
    // posting below depends on. Release mode 1 goes with a given reference; DTMBaseTest gets 0 for
    // a null one and 2 without the argument.
    ASSERT_TRUE(windowed.Initialize(TestModule(), self.get()));
    EXPECT_EQ(windowed.GetReleaseMode(), 1);
    // The helper Frame serves the fixture's own DTM only, so this one is brought into its state by
    // hand.
    windowed.SetState(DtmState::Configured, true, _bstr_t());
    auto* frame = MakeFrame(windowed);

    // The request comes from a thread in another apartment. Its result true means that the request
    // was posted, not that the frame has agreed.
    std::thread worker([&] {
        com::ApartmentScope apartment(COINIT_MULTITHREADED);
        EXPECT_TRUE(windowed.CloseActiveXRequest(_bstr_t(u"inv7"), true));
    });
    // Joining serves no messages, so afterwards the request is certainly posted and certainly not
    // yet delivered.
    worker.join();
    // Posted: the frame hears of it only when the apartment thread serves its window.
    EXPECT_TRUE(frame->log().callsOf("IFdtActiveX::CloseActiveXControlRequest").empty());
    ASSERT_TRUE(frame->log().serveUntil("IFdtActiveX::CloseActiveXControlRequest"));
    EXPECT_EQ(frame->log().callsOf("IFdtActiveX::CloseActiveXControlRequest")[0].thread, std::this_thread::get_id());
    EXPECT_EQ(frame->log().callsOf("IFdtActiveX::CloseActiveXControlRequest")[0].arguments,
              std::vector<std::string>{"inv7"});
    // The text inv7 travels with the posted message as a payload; one that was not taken up on
    // delivery would still be counted here.
    EXPECT_EQ(CMessageDecoupler::PendingTextPayloads(), 0);

    // Once the window is gone the request is made directly.
    windowed.CloseMessageDecoupler();
    // The window may go away only while messages are served, so the test serves them until it has
    // gone.
    ASSERT_TRUE(basetest::ServeUntil([&] { return !windowed.HasMessageWindow(); }));
    EXPECT_TRUE(windowed.CloseActiveXRequest(_bstr_t(u"inv8"), true));
    // Nothing was served since the second request, so its arrival shows the direct call, although
    // the asynchronous way was asked for.
    EXPECT_EQ(frame->log().callsOf("IFdtActiveX::CloseActiveXControlRequest").size(), 2u);
    windowed.TerminateBase();
}

} // namespace
