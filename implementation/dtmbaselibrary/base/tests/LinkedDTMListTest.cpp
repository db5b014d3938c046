// The linked-DTM list through ILinkedDTMList, as the DTM's COM class offers it, over the frame
// stand-in's topology: children read from their parameter documents, those that cannot be read left
// out, refusals with their error information, and bus information written into a child.
#include "implementation/dtmbaselibrary/base/tests/BaseTestSupport.h"

#include "implementation/dtmbaselibrary/documents/Profibus/MasterSlaveBusInfo.h"
#include "platform/com/ErrorInfo.h"
#include "platform/fdt/ILinkedDTMList.h"
#include "tools/fdtframe/FakeChildDtm.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

#include <string>

namespace {

using basetest::StubDevice;
using basetest::TestModule;

// Children are registered under this path and Refresh is called with the same text. Children under
// another path, such as Channel2, stay out of the list.
constexpr const char16_t* Channel1 = u"System/Tag/Channel1";
// Written without braces on purpose: the lower-case spelling is accepted as the same category,
// while the braced one is refused as unknown.
constexpr const char16_t* Profibus = u"036D1499-387B-11D4-86E1-00E0987270B9";

// These four lie in FACILITY_ITF (0x8004xxxx), where the interface defines the meaning. The
// literals have the top bit set and are therefore unsigned, so each needs the cast to the signed
// HRESULT.
constexpr HRESULT InvalidIndex = static_cast<HRESULT>(0x80040201);
constexpr HRESULT ClassNotInitialized = static_cast<HRESULT>(0x80040210);
constexpr HRESULT NotAccepted = static_cast<HRESULT>(0x8004021D);
constexpr HRESULT ProtocolNotSupported = static_cast<HRESULT>(0x8004022D);

// A child's parameter document: its tag, its device type's name and its PROFIBUS address.
std::u16string ChildParameters(const std::string& tag, const std::string& name, int address)
{
    // Tag and name go in unescaped, so they must not hold an apostrophe, an ampersand or a
    // less-than sign. The address is not checked here, which lets a test write 300.
    const std::string text =
        "<?xml version='1.0'?><FDT xmlns='x-schema:DTMParameterSchema.xml' "
        "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType><fdt:VersionInformation name='" +
        name + "' vendor='V' version='1' date='2024-01-01'/></fdt:DtmDeviceType><DtmDevice fdt:tag='" + tag +
        "'><BusInformation><MasterSlaveBus busAddress='" + std::to_string(address) +
        "' busMasterConfigurationPart='cfg'/></BusInformation></DtmDevice></FDT>";
    return _bstr_t(text.c_str()).str();
}

// A bus-information text with the address, as a client writes it.
_bstr_t BusInformation(int address)
{
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // is still valid while the _bstr_t is built from it.
    return _bstr_t(("<BusInformation xmlns='x-schema:DTMParameterSchema.xml'><MasterSlaveBus busAddress='" +
                    std::to_string(address) + "' busMasterConfigurationPart='cfg'/></BusInformation>")
                       .c_str());
}

// Parses the text back to a number, so that tests do not depend on how the XML is written out. It
// is used both on a bare BusInformation text and on a child's whole parameter document.
int AddressOf(const std::string& busInformation)
{
    CMasterSlaveBusInfo info;
    info.Parse(_bstr_t(busInformation.c_str()));
    return info.GetBusAddress();
}

// The DTM's COM class as far as ILinkedDTMList goes: every call to the body of the same name.
class LinkedListObject : public ILinkedDTMList {
public:
    using Interfaces = com::InterfaceMap<ILinkedDTMList, com::As<IDispatch, ILinkedDTMList>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO
    explicit LinkedListObject(CDTMBase* dtm) : dtm_(dtm) {}
    HRESULT Refresh(BSTR channelPath, BSTR busCategory) override { return dtm_->_Refresh(channelPath, busCategory); }
    HRESULT Clear() override { return dtm_->_Clear(); }
    HRESULT GetTag(LONG index, BSTR* tag) override { return dtm_->_GetTag(index, tag); }
    HRESULT GetName(LONG index, BSTR* name) override { return dtm_->_GetName(index, name); }
    HRESULT GetBusInformation(LONG index, BSTR* text) override { return dtm_->_GetBusInformation(index, text); }
    HRESULT SetBusInformation(LONG index, BSTR text) override { return dtm_->_SetBusInformation(index, text); }
    HRESULT GetCount(LONG* count) override { return dtm_->_GetCount(count); }

protected:
    // Protected, so the object cannot be a local variable or be deleted directly by a test; the
    // tests hold it through the ComPtr that makeObject returns.
    ~LinkedListObject() = default;

private:
    // Not owned: the DTM must outlive this object. The last test declares its DTM before the list
    // for that reason, as locals are destroyed in reverse order.
    CDTMBase* dtm_;
};

// The description of the calling thread's COM error information.
std::string ErrorDescription()
{
    com::ComPtr<IErrorInfo> info;
    // GetErrorInfo hands over the thread's error object and clears it. Call this straight after
    // the failing call, and only once: a second call in a row gives "(none)". For the same reason
    // a description found on each pass of a loop is a fresh one.
    if (GetErrorInfo(0, info.put()) != S_OK || !info)
        return "(none)";
    _bstr_t description;
    info->GetDescription(description.GetAddress());
    return description.toUtf8();
}

class LinkedDTMListTest : public basetest::InitializedDtmTest {
protected:
    void SetUp() override
    {
        InitializedDtmTest::SetUp();
        // The state is set directly instead of by walking the life-cycle calls, which these tests
        // are not about.
        dtm.SetState(DtmState::Configured, true, _bstr_t());
        frame = MakeFrame(dtm);
        list = com::makeObject<LinkedListObject, ILinkedDTMList>(&dtm);
    }

    // Returns a plain pointer for looking into the fake later. It stays usable during the test
    // because the reference stored in children keeps the object alive.
    fdtframe::FakeChildDtm* AddChild(const char16_t* path, const char16_t* systemTag,
                                     fdtframe::FakeChildDtm::Options options)
    {
        auto made = fdtframe::FakeChildDtm::create(std::move(options));
        frame->addChild(path, systemTag, made.dtm.get());
        children.push_back(made.dtm);
        return made.child;
    }
    // Shortcut for a child that differs from the default options only in its parameter document.
    fdtframe::FakeChildDtm* AddChild(const char16_t* path, const char16_t* systemTag, std::u16string parameters)
    {
        fdtframe::FakeChildDtm::Options options;
        options.parameters = std::move(parameters);
        return AddChild(path, systemTag, std::move(options));
    }

    long Count()
    {
        // Starts at -1 so that a call which answers S_OK without writing the count is not mistaken
        // for an empty list.
        LONG count = -1;
        EXPECT_EQ(list->GetCount(&count), S_OK);
        return count;
    }
    // What the reader answers at the index: the text, "" after an error (whose HRESULT lands in hr).
    std::string Read(HRESULT (ILinkedDTMList::*reader)(LONG, BSTR*), LONG index, HRESULT* hr = nullptr)
    {
        BSTR text = nullptr;
        const HRESULT answer = (list.get()->*reader)(index, &text);
        EXPECT_NE(text, nullptr) << "never a null text";
        // A caller that passes hr judges the result itself; without it, anything but S_OK fails
        // the test here.
        if (hr != nullptr)
            *hr = answer;
        else
            EXPECT_EQ(answer, S_OK);
        // The false makes _bstr_t take over the returned BSTR instead of copying it, so it is
        // freed here and must not be freed again.
        return _bstr_t(text, false).toUtf8();
    }

    fdtframe::Frame* frame = nullptr;
    com::ComPtr<ILinkedDTMList> list;
    std::vector<com::ComPtr<IFdtEvents>> children;
};

TEST_F(LinkedDTMListTest, RefreshListsTheChildrenWithTheirTagsNamesAndBusInformation)
{
    AddChild(Channel1, u"sys-a", ChildParameters("Alpha", "Device A", 3));
    fdtframe::FakeChildDtm::Options silent;
    silent.offersParameter = false;
    AddChild(Channel1, u"sys-b", silent);
    AddChild(Channel1, u"sys-c", ChildParameters("Gamma", "Device C", 17));
    // A station address no bus has: left out like a child that cannot be read.
    AddChild(Channel1, u"sys-e", ChildParameters("Epsilon", "Device E", 300));
    AddChild(u"System/Tag/Channel2", u"sys-d", ChildParameters("Delta", "Device D", 20));

    EXPECT_EQ(Count(), 0) << "never refreshed";
    // The category id is compared ignoring case.
    ASSERT_EQ(list->Refresh(_bstr_t(Channel1), _bstr_t(u"036d1499-387b-11d4-86e1-00e0987270b9")), S_OK);
    // Channel1 has four children, of which sys-b and sys-e (address 300) drop out. The remaining
    // entries close up, so Gamma is at index 1 although its child was added third.
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(Read(&ILinkedDTMList::GetTag, 0), "Alpha");
    EXPECT_EQ(Read(&ILinkedDTMList::GetName, 0), "Device A");
    EXPECT_EQ(AddressOf(Read(&ILinkedDTMList::GetBusInformation, 0)), 3);
    EXPECT_EQ(Read(&ILinkedDTMList::GetTag, 1), "Gamma");
    EXPECT_EQ(Read(&ILinkedDTMList::GetName, 1), "Device C");
    EXPECT_EQ(AddressOf(Read(&ILinkedDTMList::GetBusInformation, 1)), 17);

    const auto asked = frame->log().callsOf("IFdtTopology::GetChildNodes");
    ASSERT_EQ(asked.size(), 1u);
    // The frame is asked with the DTM's own system tag and the channel path only. The category is
    // not passed on; it matters on the DTM's side, when the children are read.
    EXPECT_EQ(asked[0].arguments, (std::vector<std::string>{"System/Tag", "System/Tag/Channel1"}));
    EXPECT_EQ(frame->childrenHandedOut(), 0) << "no child is held between calls";
    // The child without IDtmParameter is logged without a logger name and left out.
    const auto left = logger_.withText("Requested interface is not supported");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].level, 1);
    EXPECT_EQ(left[0].component, "");

    // A second refresh replaces the first; a clear empties the list.
    ASSERT_EQ(list->Refresh(_bstr_t(u"System/Tag/Channel2"), _bstr_t(Profibus)), S_OK);
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(Read(&ILinkedDTMList::GetTag, 0), "Delta");
    EXPECT_EQ(list->Clear(), S_OK);
    EXPECT_EQ(Count(), 0);
}

TEST_F(LinkedDTMListTest, IndexesOutsideTheListAnswerErrorInformationAndAnEmptyText)
{
    AddChild(Channel1, u"sys-a", ChildParameters("Alpha", "Device A", 3));
    ASSERT_EQ(list->Refresh(_bstr_t(Channel1), _bstr_t(Profibus)), S_OK);
    ASSERT_EQ(Count(), 1);
    using Reader = HRESULT (ILinkedDTMList::*)(LONG, BSTR*);
    for (Reader reader : {&ILinkedDTMList::GetTag, &ILinkedDTMList::GetName, &ILinkedDTMList::GetBusInformation}) {
        // With one entry only index 0 is valid: 1 is the first past the end, and -1 checks that
        // the signed index is also tested from below.
        for (LONG index : {1, -1}) {
            HRESULT hr = S_OK;
            EXPECT_EQ(Read(reader, index, &hr), "");
            EXPECT_EQ(hr, InvalidIndex);
            EXPECT_EQ(ErrorDescription(), "Invalid index");
        }
    }
    EXPECT_EQ(list->SetBusInformation(1, BusInformation(4)), InvalidIndex);
    BSTR* none = nullptr;
    // Index 0 exists, so E_POINTER can only come from the null out-parameter.
    EXPECT_EQ(list->GetTag(0, none), E_POINTER);
    EXPECT_EQ(list->GetCount(nullptr), E_POINTER);
}

TEST_F(LinkedDTMListTest, AnUnknownCategoryIsRefusedOnlyWhenThereIsAChild)
{
    AddChild(Channel1, u"sys-a", ChildParameters("Alpha", "Device A", 3));
    ASSERT_EQ(list->Refresh(_bstr_t(Channel1), _bstr_t(Profibus)), S_OK);
    ASSERT_EQ(Count(), 1);

    // Braces make it another id.
    EXPECT_EQ(list->Refresh(_bstr_t(Channel1), _bstr_t(u"{036D1499-387B-11D4-86E1-00E0987270B9}")),
              ProtocolNotSupported);
    EXPECT_EQ(ErrorDescription(), "Protocol is not supported");
    EXPECT_EQ(Count(), 0) << "the list was cleared before the refusal";

    // This path has no children, so the category is never needed to read one, and even "unknown"
    // gives S_OK with an empty list.
    EXPECT_EQ(list->Refresh(_bstr_t(u"System/Tag/Empty"), _bstr_t(u"unknown")), S_OK);
    EXPECT_EQ(Count(), 0);
    // HART children are read with the HART reader.
    EXPECT_EQ(list->Refresh(_bstr_t(Channel1), _bstr_t(u"036D1498-387B-11D4-86E1-00E0987270B9")), S_OK);
    EXPECT_EQ(Count(), 1);
}

TEST_F(LinkedDTMListTest, ChildrenThatCannotBeReadAreLeftOut)
{
    fdtframe::FakeChildDtm::Options failing;
    failing.parameters = ChildParameters("Failing", "Device F", 8);
    // The document itself is well formed; the failing read alone must be enough to leave this
    // child out.
    failing.getFailure = E_FAIL;
    AddChild(Channel1, u"sys-failing", failing);
    AddChild(Channel1, u"sys-garbled", u"<FDT><DtmDevice");
    std::u16string badAddress = ChildParameters("Bad", "Device B", 1);
    // The 14 is the length of busAddress='1', so exactly that attribute is swapped and the XML
    // stays well formed with a non-numeric address. The text must match what ChildParameters
    // writes: if find missed, replace would throw std::out_of_range.
    badAddress.replace(badAddress.find(u"busAddress='1'"), 14, u"busAddress='x'");
    AddChild(Channel1, u"sys-bad-address", badAddress);
    AddChild(Channel1, u"sys-good", ChildParameters("Good", "Device G", 9));
    AddChild(Channel1, u"sys-no-tag",
             u"<FDT xmlns='x-schema:DTMParameterSchema.xml'><DtmDevice><BusInformation>"
             u"<MasterSlaveBus busAddress='10' busMasterConfigurationPart=''/></BusInformation></DtmDevice></FDT>");

    ASSERT_EQ(list->Refresh(_bstr_t(Channel1), _bstr_t(Profibus)), S_OK);
    // Three of the five children drop out, one each for a failed read, broken XML and an
    // unreadable address. None of them makes Refresh fail or stops the children after it from
    // being read.
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(Read(&ILinkedDTMList::GetTag, 0), "Good");
    // Without tag and name nodes the child stays, with empty texts.
    EXPECT_EQ(Read(&ILinkedDTMList::GetTag, 1), "");
    EXPECT_EQ(Read(&ILinkedDTMList::GetName, 1), "");
    EXPECT_EQ(AddressOf(Read(&ILinkedDTMList::GetBusInformation, 1)), 10);
    EXPECT_EQ(frame->childrenHandedOut(), 0);

    // A frame naming a child it does not hand out.
    frame->setChildNodes(Channel1, u"<ChildNodes><DtmSystemTag systemTag='ghost'/></ChildNodes>");
    // A child that cannot be found is treated like one that cannot be read: Refresh still answers
    // S_OK, and the miss shows only in the log.
    ASSERT_EQ(list->Refresh(_bstr_t(Channel1), _bstr_t(Profibus)), S_OK);
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(logger_.has("DTM is not found in the topology"));
}

TEST_F(LinkedDTMListTest, SetBusInformationWritesTheChildAndReadsTheEntryAgain)
{
    fdtframe::FakeChildDtm* accepting = AddChild(Channel1, u"sys-a", ChildParameters("Alpha", "Device A", 3));
    fdtframe::FakeChildDtm::Options lying;
    lying.parameters = ChildParameters("Liar", "Device L", 5);
    // This child reports success when parameters are set but keeps the old ones, so only reading
    // them back can reveal it.
    lying.ignoresSet = true;
    fdtframe::FakeChildDtm* liar = AddChild(Channel1, u"sys-l", lying);
    ASSERT_EQ(list->Refresh(_bstr_t(Channel1), _bstr_t(Profibus)), S_OK);
    ASSERT_EQ(Count(), 2);

    EXPECT_EQ(list->SetBusInformation(0, BusInformation(44)), S_OK);
    EXPECT_EQ(AddressOf(Read(&ILinkedDTMList::GetBusInformation, 0)), 44);
    // Checks the child's own document as well as the list entry: the address went from 3 to 44 in
    // both, and the tag survived the write.
    EXPECT_EQ(AddressOf(_bstr_t(accepting->parameters().c_str()).toUtf8()), 44);
    EXPECT_EQ(Read(&ILinkedDTMList::GetTag, 0), "Alpha");

    // The liar answers yes and keeps its address: the read-back shows it.
    EXPECT_EQ(list->SetBusInformation(1, BusInformation(45)), NotAccepted);
    EXPECT_EQ(ErrorDescription(), "The parameter document was not accepted");
    EXPECT_EQ(liar->log().callsOf("IDtmParameter::SetParameters").size(), 1u);
    // The entry holds what the child really has, 5, and not the 45 that was asked for.
    EXPECT_EQ(AddressOf(Read(&ILinkedDTMList::GetBusInformation, 1)), 5);
    EXPECT_EQ(frame->childrenHandedOut(), 0);

    // A text the bus information cannot read changes nothing and asks no child.
    const auto before = accepting->log().callsOf("IDtmParameter::SetParameters").size();
    // Only failure is required, not a particular code. The unchanged call count shows that the
    // text is parsed before anything is sent to the child.
    EXPECT_NE(list->SetBusInformation(0, _bstr_t(u"<BusInformation><MasterSlaveBus busAddress='x'/></BusInformation>")),
              S_OK);
    EXPECT_EQ(accepting->log().callsOf("IDtmParameter::SetParameters").size(), before);
    EXPECT_EQ(AddressOf(Read(&ILinkedDTMList::GetBusInformation, 0)), 44);
}

// Uses no fixture, because the fixture would initialize the DTM. The apartment is therefore opened
// here, and declared first so that it closes after the COM objects are gone.
TEST(LinkedDTMListWithoutDtm, EveryOperationOfAnUninitialisedDtmIsRefused)
{
    com::ApartmentScope apartment;
    StubDevice dtm;
    const auto list = com::makeObject<LinkedListObject, ILinkedDTMList>(&dtm);
    EXPECT_EQ(list->Refresh(_bstr_t(Channel1), _bstr_t(Profibus)), ClassNotInitialized);
    EXPECT_EQ(list->Clear(), ClassNotInitialized);
    LONG count = -1;
    // The count is the exception to the refusals: it answers S_OK and writes 0 over the -1.
    EXPECT_EQ(list->GetCount(&count), S_OK);
    EXPECT_EQ(count, 0);
}

} // namespace
