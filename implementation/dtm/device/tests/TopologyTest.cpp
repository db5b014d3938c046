// The topology of child DTMs, the configuration model's refresh steps and the child validation,
// with a fake container holding stub child DTMs and the bus parameters on a closed pipe.
#include "implementation/dtm/device/ChildValidation.h"
#include "implementation/dtm/device/ConfigurationModel.h"
#include "implementation/dtm/device/MiniModel/Enum32Parameter.h"
#include "implementation/dtm/device/tests/DeviceTestSupport.h"
#include "platform/com/ComError.h"

#include <gtest/gtest.h>

using namespace devicetest;

namespace {

// Stands in for the data-set publisher and counts the lock, publish, unlock sequences, so a test
// can tell one publication for a whole batch from one per entry or none.
class CountingPublisher : public IDataSetPublisher {
public:
    void LockPublishUnlockSequence() override { ++published; }
    int published = 0;
};

// Members are built from top to bottom, so `container` and `closed` exist before `model` takes
// their addresses, and `model`, `frame`, `publisher` and `notifier` exist before `validation` is
// given them. A declaration moved below its user would hand out an object that is not built yet.
class Topology : public testing::Test {
protected:
    Topology()
    {
        language.SetText("VALIDATE_NEW_CHILD_MAX_DEVICES", "No room");
        language.SetText("VALIDATE_NEW_CHILD_VALIDATE_PARAMETER_DOCUMENT", "Bad document");
        language.SetText("ERROR_JOB_SCAN_CHANNEL_ID_SET_CHILD_ADDRESS", "Wrong channel:");
        model.Initialize(true, &notifier);
    }

    // A child in the frame and, unless `inTopology` is false, in the topology.
    void Child(const std::string& systemTag, const std::string& address, bool inTopology = true)
    {
        // Only the document is replaced; an existing entry keeps its `reads` count and
        // `refuseWrite` flag. A test that expects AddChild to fail passes false for `inTopology`
        // and makes that call itself, since this helper does not catch the exception.
        container.children[systemTag].document = ChildDocument("tag " + systemTag, "Device", address);
        if (inTopology) {
            auto proxy = container.CreateProxy(_bstr_t::fromUtf8(systemTag));
            model.GetTopology().AddChild(*proxy);
        }
    }
    // Reads the stub's stored document directly, so it shows what was really written to the child,
    // not what the topology believes. The 12 is the length of `busAddress="`: from
    // `busAddress="10"` it returns 10. A document without the attribute gives an empty text.
    std::string Address(const std::string& systemTag)
    {
        const std::string& document = container.children[systemTag].document;
        const auto at = document.find("busAddress=\"");
        return at == std::string::npos ? "" : document.substr(at + 12, document.find('"', at + 12) - at - 12);
    }
    std::vector<std::uint32_t> Choices(std::uint32_t id)
    {
        // The cast is unchecked, so `id` must name an enumeration parameter; the tests use 1 and
        // 3.
        auto& parameter = static_cast<CEnum32Parameter&>(*model.GetBusParameters().GetMemory().GetParameter(id));
        std::vector<std::uint32_t> values;
        std::uint32_t value = 0;
        // GetPossibleValueAt returns false past the last choice, which ends the loop; the choices
        // are collected in the order the parameter offers them.
        for (std::uint32_t i = 0; parameter.GetPossibleValueAt(i, value); ++i)
            values.push_back(value);
        return values;
    }
    CTopology& topology() { return model.GetTopology(); }

    dtmtest::MemoryLanguageTable language;
    dtmtest::RecordingLogger logger;
    CQVMAdapter closed{nullptr, 300, 300, 300, 300};
    FakeContainer container;
    RecordingNotifier notifier;
    CConfigurationModel model{&container, &closed};
    adaptertest::RecordingNotification frame;
    CountingPublisher publisher;
    CChildValidation validation{model, container, frame, publisher, &notifier};
};

} // namespace

// Ordinal order compares character codes: "A" is a prefix of "AB", and 'B' (0x42) sorts before 'b'
// (0x62), so "AB" precedes "Ab" although "Ab" was added first.
TEST_F(Topology, DocumentInOrdinalOrderWithTheStoredAddress)
{
    EXPECT_EQ(Utf8(topology().WriteToXML()), "<Topology/>\r\n");
    Child("Ab", "4");
    Child("A", "2");
    Child("AB", "3");
    // The 9 stays pending, so attribute f below still holds the stored 3.
    topology().SetChildAddress("AB", 9);
    const std::string expected =
        "<Topology>"
        "<Dev a=\"A\" b=\"tag A\" c=\"Device\" d=\"1.0\" e=\"Vendor\" f=\"2\"/>"
        "<Dev a=\"AB\" b=\"tag AB\" c=\"Device\" d=\"1.0\" e=\"Vendor\" f=\"3\"/>"
        "<Dev a=\"Ab\" b=\"tag Ab\" c=\"Device\" d=\"1.0\" e=\"Vendor\" f=\"4\"/>"
        "</Topology>\r\n";
    EXPECT_EQ(Utf8(topology().WriteToXML()), expected);
    EXPECT_TRUE(topology().IsModified());

    // The written text must load into a second topology and come out identical, and loading alone
    // must not mark the data set as modified.
    CTopology loaded(&container);
    loaded.ReadFromXML(_bstr_t::fromUtf8(expected));
    EXPECT_EQ(Utf8(loaded.WriteToXML()), expected);
    EXPECT_FALSE(loaded.IsModified());
    loaded.ReadFromXML("<Topology/>");
    EXPECT_EQ(loaded.GetChildCount(), 0u) << "a second data set replaces the first one's children";
}

// Loading is all or nothing: whatever fails while reading, the child X from the earlier document
// must still be there.
TEST_F(Topology, ADamagedDocumentLeavesTheChildrenAsTheyWere)
{
    const std::string good = "<Topology><Dev a=\"X\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"7\"/></Topology>\r\n";
    topology().ReadFromXML(_bstr_t::fromUtf8(good));
    // The first document has a valid child before the one with address "x", so a reader that
    // stored children as it went would leave Y behind. The second lacks the address attribute, and
    // the third is cut off inside a tag.
    for (const char* bad : {"<Topology><Dev a=\"Y\" f=\"1\"/><Dev a=\"Z\" f=\"x\"/></Topology>",
                            "<Topology><Dev a=\"Y\"/></Topology>", "<Topology><Dev"}) {
        SCOPED_TRACE(bad);
        EXPECT_ANY_THROW(topology().ReadFromXML(bad));
        EXPECT_EQ(Utf8(topology().WriteToXML()), good);
    }
}

// A child without a tag or without a numeric address is refused and the count stays at 1, while
// adding a known system tag again takes over the child's new data.
TEST_F(Topology, AddingReadsTheChildOrFailsWithoutAChange)
{
    Child("one", "5");
    container.children["bad"].document = "<FDT><DtmDevice/></FDT>";
    auto bad = container.CreateProxy("bad");
    try {
        topology().AddChild(*bad);
        ADD_FAILURE() << "no tag, yet added";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
    }
    Child("noaddress", "-", false);
    auto noAddress = container.CreateProxy("noaddress");
    EXPECT_ANY_THROW(topology().AddChild(*noAddress));
    EXPECT_EQ(topology().GetChildCount(), 1u);

    topology().ResetModified();
    container.children["one"].document = ChildDocument("renamed", "Device", "6");
    // The child is already in the topology, so this checks the update path: the tag becomes
    // "renamed" and the modified flag is set again after the reset above.
    auto again = container.CreateProxy("one");
    topology().AddChild(*again);
    EXPECT_TRUE(topology().IsModified());
    EXPECT_EQ(topology().GetChildren().at("one")->GetTag(), "renamed");
}

// Until a move from 5 to 7 is applied, both addresses are reported, so neither can be given to
// another child. A refused 127 adds nothing, and discarding leaves only 5.
TEST_F(Topology, PendingAddressesCountAsUsedUntilAppliedOrDiscarded)
{
    Child("c", "5");
    topology().SetChildAddress("c", 7);
    EXPECT_EQ(Utf8(topology().GetUsedAddresses()),
              "<Topology><Address value=\"5\"/><Address value=\"7\"/></Topology>\r\n");
    try {
        topology().SetChildAddress("c", 127);
        ADD_FAILURE() << "127 taken";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_INVALIDARG);
    }
    topology().DiscardAddresses();
    EXPECT_EQ(Utf8(topology().GetUsedAddresses()), "<Topology><Address value=\"5\"/></Topology>\r\n");
}

// The modified flag follows stored addresses only. It is reset between applying and committing, so
// each path has to set it by itself.
TEST_F(Topology, AStoredAddressChangedIsAChangeOfTheDataSet)
{
    Child("a", "2");
    topology().ResetModified();
    topology().SetChildAddress("a", 7);
    topology().DiscardAddresses();
    // No child has this tag; the commit must pass without an exception and without marking a
    // change.
    topology().CommitChildAddress("nobody", 9);
    EXPECT_FALSE(topology().IsModified()) << "pending and discarded addresses are no change";
    topology().SetChildAddress("a", 7);
    topology().ApplyAddresses();
    EXPECT_TRUE(topology().IsModified()) << "applied";
    topology().ResetModified();
    topology().CommitChildAddress("a", 9);
    EXPECT_TRUE(topology().IsModified()) << "committed";
    EXPECT_NE(Utf8(topology().WriteToXML()).find("f=\"9\""), std::string::npos);
}

TEST_F(Topology, LowestFreeAndHighestUsedAddresses)
{
    Child("a", "2");
    Child("b", "3");
    // Addresses 0 and 1 are passed in as taken and the children hold 2 and 3, so 4 is the first
    // one free. With the limit at 3 nothing is left, and 255 is the answer for that.
    EXPECT_EQ(topology().GetLowestFreeAddress(0, 1, 126), 4u);
    EXPECT_EQ(topology().GetLowestFreeAddress(0, 1, 3), 255u);
    EXPECT_EQ(topology().GetHighestUsedAddress(2, 126), 3u);

    CTopology other(&container);
    // Address 130 loads without an error but lies above the limit of 126, so the highest used
    // address is 5.
    other.ReadFromXML("<Topology><Dev a=\"x\" f=\"5\"/><Dev a=\"y\" f=\"130\"/></Topology>");
    EXPECT_EQ(other.GetHighestUsedAddress(2, 126), 5u);
    CTopology empty(&container);
    // With no children the first argument itself is the result, unless it exceeds the limit: 2
    // against a limit of 0 gives 0.
    EXPECT_EQ(empty.GetHighestUsedAddress(2, 126), 2u);
    EXPECT_EQ(empty.GetHighestUsedAddress(0, 126), 0u);
    EXPECT_EQ(empty.GetHighestUsedAddress(2, 0), 0u);
}

// The child's document is written first and the topology's address follows only on success, so the
// two cannot disagree after a refusal. Here "a" keeps its new 10 although "b" fails after it, and
// "b" stays at 3 with its edit still pending.
TEST_F(Topology, ApplyWritesTheChildBeforeItStoresTheAddress)
{
    Child("a", "2");
    Child("b", "3");
    Child("c", "4");
    topology().SetChildAddress("a", 10);
    topology().SetChildAddress("b", 11);
    topology().SetChildAddress("c", 4);
    container.children["b"].refuseWrite = true;
    // Adding the child has already read it, so the count is taken here and compared later instead
    // of being expected to be zero.
    const int readsOfC = container.children["c"].reads;

    EXPECT_ANY_THROW(model.ApplyAddressSetting());
    EXPECT_EQ(Address("a"), "10");
    EXPECT_EQ(topology().GetChildren().at("a")->GetBusAddress(), 10u);
    EXPECT_EQ(Address("b"), "3");
    EXPECT_EQ(topology().GetChildren().at("b")->GetBusAddress(), 3u) << "the child refused: still the old address";
    EXPECT_TRUE(topology().GetChildren().at("b")->IsChanged());
    EXPECT_EQ(container.children["c"].reads, readsOfC) << "an unchanged address is not applied";
}

// Refresh compares the topology with the children the frame reports. An empty topology is left
// alone, an equal list changes nothing, and a differing list brings in the missing child with the
// address from its own document.
TEST_F(Topology, RefreshRebuildsWhenTheFramesChildrenDiffer)
{
    container.frameChildren = {"a"};
    topology().Refresh();
    EXPECT_EQ(topology().GetChildCount(), 0u) << "an empty topology stays empty";

    Child("a", "2");
    // The stub exists in the container but not in the topology, so Refresh has to find it once the
    // frame lists it.
    Child("b", "3", false);
    container.frameChildren = {"a"};
    topology().Refresh();
    EXPECT_EQ(topology().GetChildCount(), 1u);
    EXPECT_EQ(container.channelsAsked.back(), "PROFIBUS DPV1");

    container.frameChildren = {"a", "b"};
    topology().Refresh();
    // Must be an ASSERT: without "b" the next line's at() would throw.
    ASSERT_EQ(topology().GetChildCount(), 2u) << "a child added after the first one is found";
    EXPECT_EQ(topology().GetChildren().at("b")->GetBusAddress(), 3u);
}

TEST_F(Topology, RefreshStepsAndTheirNotifications)
{
    notifier.notifications.clear();
    Child("five", "5", false);
    auto proxy = container.CreateProxy("five");
    // Added through the model, not the topology, because the model's call also renews the
    // parameter choices and sends the notifications checked below.
    model.AddChild(*proxy);
    EXPECT_EQ(Choices(3).front(), 5u) << "R1: the highest address starts at the highest used one";
    const std::vector<std::uint32_t> station = Choices(1);
    EXPECT_EQ(std::count(station.begin(), station.end(), 5u), 0) << "R2: the child's address is not offered";
    EXPECT_EQ(notifier.notifications, (std::vector<std::string>{"OsmarelArdelune.UICtrl FF0000D2",
                                                                "OsmarelArdelune.UICtrl FF0000D3"}));

    struct Case {
        std::uint32_t id;
        const char* value;
        std::vector<std::string> notifications;
    };
    // The cases run in order on one model, and the two checks after the loop rely on the 7 and 100
    // they set. Each case expects its exact list in order; parameter 13 must notify nobody.
    for (const Case& c : std::vector<Case>{
             {1, "7", {"OsmarelArdelune.UICtrl FF0000D2", "OsmarelBremiton.UICtrl FF0000C3"}},
             {3, "100", {"OsmarelArdelune.UICtrl FF0000D3", "OsmarelBremiton.UICtrl FF0000C2"}},
             {13, "3", {}}}) {
        SCOPED_TRACE(c.id);
        notifier.notifications.clear();
        EXPECT_EQ(model.SetBusParameterEngineeringValue(c.id, _bstr_t::fromUtf8(c.value)), "");
        EXPECT_EQ(notifier.notifications, c.notifications);
    }
    EXPECT_EQ(Choices(3).front(), 7u) << "the master's working address is used";
    EXPECT_EQ(Choices(1).back(), 100u) << "the master's choices end at the smaller highest address";
}

// Validation picks the address and writes it into the child's document, while the topology and the
// data set change only in OnChildAddedOrRemoved. The master holds 0 and the children 1 and 3, so
// the gap at 2 is chosen over the child's own 126.
TEST_F(Topology, ANewChildGetsTheLowestFreeAddressWrittenIntoItsDocument)
{
    model.SetBusParameterEngineeringValue(1, "0");
    model.GetBusParameters().ReadFromXML(model.GetBusParameters().WriteToXML()); // master 0 committed too
    Child("one", "1");
    Child("three", "3");
    Child("new", "126", false);
    auto proxy = container.CreateProxy("new");
    EXPECT_TRUE(validation.Callback_ValidateChild("PROFIBUS DPV1", *proxy, true));
    EXPECT_EQ(Address("new"), "2");
    EXPECT_EQ(topology().GetChildCount(), 2u) << "added only when the frame says so";

    notifier.notifications.clear();
    validation.OnChildAddedOrRemoved("PROFIBUS DPV1", *proxy, true);
    EXPECT_EQ(topology().GetChildren().at("new")->GetBusAddress(), 2u);
    EXPECT_EQ(publisher.published, 1);
    EXPECT_EQ(notifier.notifications.back(), "OsmarelBremiton.UICtrl FF0000C1");

    // A removal publishes as well, which makes the second publication.
    validation.OnChildAddedOrRemoved("PROFIBUS DPV1", *proxy, false);
    EXPECT_EQ(topology().GetChildCount(), 2u);
    EXPECT_EQ(publisher.published, 2);
    EXPECT_TRUE(frame.errors().empty());
}

TEST_F(Topology, ValidationRefusals)
{
    Child("new", "126", false);
    auto proxy = container.CreateProxy("new");
    const int reads = container.children["new"].reads;
    EXPECT_TRUE(validation.Callback_ValidateChild("PROFIBUS DPV1", *proxy, false));
    EXPECT_EQ(container.children["new"].reads, reads) << "a removal does not read the child";

    // No free address: highest 3, master 1 committed and 2 working, a child at 0 moving to 3.
    model.SetBusParameterEngineeringValue(3, "3");
    // With the highest address at 3, all of 0 to 3 are now taken: 0 stored and 3 pending for
    // "zero", 1 and 2 by the master.
    model.SetBusParameterEngineeringValue(1, "2");
    topology().ReadFromXML("<Topology><Dev a=\"zero\" f=\"0\"/></Topology>");
    topology().SetChildAddress("zero", 3);
    EXPECT_FALSE(validation.Callback_ValidateChild("PROFIBUS DPV1", *proxy, true));

    // A child that refuses its new document.
    topology().DiscardAddresses();
    // Discarding the pending 3 makes that address free, so validation gets past the address search
    // and reaches the write that is refused.
    container.children["new"].refuseWrite = true;
    EXPECT_FALSE(validation.Callback_ValidateChild("PROFIBUS DPV1", *proxy, true));
    EXPECT_EQ(frame.errors(), (std::vector<std::string>{"No room", "Bad document"}));
}

// With 126 children the limit is checked before the child is touched: "No room" is reported and
// the new child's read count stays 0.
TEST_F(Topology, AFullBusRefusesANewChild)
{
    std::string document = "<Topology>";
    // Starting the tags at 1000 gives them equal length, c1000 to c1125, and the addresses run
    // from 0 to 125.
    for (int i = 0; i < 126; ++i)
        document += "<Dev a=\"c" + std::to_string(1000 + i) + "\" f=\"" + std::to_string(i) + "\"/>";
    topology().ReadFromXML(_bstr_t::fromUtf8(document + "</Topology>"));
    Child("new", "126", false);
    auto proxy = container.CreateProxy("new");
    EXPECT_FALSE(validation.Callback_ValidateChild("PROFIBUS DPV1", *proxy, true));
    EXPECT_EQ(frame.errors(), (std::vector<std::string>{"No room"}));
    EXPECT_EQ(container.children["new"].reads, 0);
}

// A refused entry is reported and skipped without stopping those after it, and publishing happens
// once for the whole call, only if something was committed.
TEST_F(Topology, SetChildrenAddressesTakesEachEntryOnItsOwn)
{
    Child("a", "2");
    Child("b", "3");
    Child("c", "4");
    topology().SetChildAddress("c", 20); // an offline edit not applied yet

    validation.Callback_SetChildrenAddresses("Other channel", {{"a", {"9"}}, {"b", {"10"}}});
    // A wrong channel refuses both entries, with one report for each.
    EXPECT_EQ(frame.errors(), (std::vector<std::string>{"Wrong channel: Other channel", "Wrong channel: Other channel"}));
    EXPECT_EQ(Address("a"), "2");
    validation.Callback_SetChildrenAddresses("PROFIBUS DPV1", {{"a", {"300"}}});
    EXPECT_EQ(publisher.published, 0) << "nothing committed, nothing published";

    struct Case {
        const char* tag;
        std::vector<_bstr_t> addresses;
        const char* written;
    };
    // The valid entry comes last, so it is reached only if the three refusals before it (no
    // address, 300, 127) do not end the loop. Of the two addresses for "b" the first, 11, is
    // taken.
    const std::vector<Case> cases{{"a", {}, "2"}, {"a", {"300"}, "2"}, {"a", {"127"}, "2"}, {"b", {"11", "12"}, "11"}};
    std::vector<ChildAddressEntry> entries;
    for (const Case& c : cases)
        entries.push_back({_bstr_t::fromUtf8(c.tag), c.addresses});
    validation.Callback_SetChildrenAddresses("PROFIBUS DPV1", entries);
    // Two wrong-channel reports, one for the single 300, and three from this batch.
    EXPECT_EQ(frame.errors().size(), 6u) << "one report per refused entry";
    EXPECT_EQ(frame.errors().back(), "Bad document");
    EXPECT_EQ(Address("a"), "2");
    EXPECT_EQ(Address("b"), "11");
    EXPECT_EQ(publisher.published, 1) << "the committed address goes into the data set";
    EXPECT_EQ(topology().GetChildren().at("b")->GetBusAddress(), 11u);
    EXPECT_FALSE(topology().GetChildren().at("b")->IsChanged());
    EXPECT_EQ(Address("c"), "4") << "another child's pending edit is not applied";
    EXPECT_EQ(topology().GetChildren().at("c")->GetPendingBusAddress(), 20u);
}
