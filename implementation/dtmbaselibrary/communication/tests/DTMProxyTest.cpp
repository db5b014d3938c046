// The child-DTM proxy against children of the frame stand-in's topology: the child is obtained once
// and given back once, its parameter document and bus information are read, written and verified,
// and children that refuse, lie or fail to answer are errors.
#include "implementation/dtmbaselibrary/communication/tests/ChannelTestSupport.h"

#include "implementation/dtmbaselibrary/documents/DTMParameterDocumentImpl.h"
#include "implementation/dtmbaselibrary/documents/Profibus/MasterSlaveBusInfo.h"
#include "platform/com/ComError.h"
#include "tools/fdtframe/FakeChildDtm.h"
#include "tools/fdtframe/Frame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace channeltest;

constexpr const char16_t* ChildPath = u"SYS_1/PROFIBUS DPV1";

// A child's parameter document with a PROFIBUS bus address.
std::u16string ChildParameters(int address)
{
    // The tag inside the document is "child" for every child, whatever tag the child has in the
    // topology.
    const std::string text =
        "<?xml version='1.0'?><FDT xmlns='x-schema:DTMParameterSchema.xml' "
        "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType><fdt:VersionInformation name='Child' "
        "vendor='V' version='1' date='2024-01-01'/></fdt:DtmDeviceType><DtmDevice fdt:tag='child'>"
        "<BusInformation><MasterSlaveBus busAddress='" +
        std::to_string(address) + "' busMasterConfigurationPart='cfg'/></BusInformation></DtmDevice></FDT>";
    return _bstr_t(text.c_str()).str();
}

class DTMProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counts attempts, including those for a tag that the frame does not know; such a tag
        // leaves dtm null, which is how the proxy learns that the child is missing.
        base.onGetDtm = [this](const _bstr_t& tag) {
            ++obtained;
            com::ComPtr<IUnknown> dtm;
            frame->GetDtmForSystemTag(tag, dtm.put());
            return dtm;
        };
        // Success needs both a succeeding HRESULT and VARIANT_TRUE as the answer. The counter goes
        // up even if the frame refuses.
        base.onReleaseDtm = [this](const _bstr_t& tag) {
            ++released;
            VARIANT_BOOL answer = VARIANT_FALSE;
            return SUCCEEDED(frame->ReleaseDtmForSystemTag(tag, &answer)) && answer == VARIANT_TRUE;
        };
    }

    fdtframe::FakeChildDtm* AddChild(const char16_t* tag, fdtframe::FakeChildDtm::Options options)
    {
        const auto made = fdtframe::FakeChildDtm::create(std::move(options));
        frame->addChild(ChildPath, tag, made.dtm.get());
        // The pointer carries no reference. The local holder lets go on return, so the pointer
        // relies on the frame to keep the child.
        return made.child;
    }
    fdtframe::FakeChildDtm* AddChild(const char16_t* tag, int address)
    {
        fdtframe::FakeChildDtm::Options options;
        options.parameters = ChildParameters(address);
        return AddChild(tag, std::move(options));
    }

    // Parses the same document a child would hold, so the address a test writes and the one it
    // reads back take the same route.
    static CMasterSlaveBusInfo Address(int address)
    {
        CMasterSlaveBusInfo info;
        info.Parse(_bstr_t(ChildParameters(address).c_str()));
        return info;
    }

    fdtframe::Frame::Made made_frame = fdtframe::Frame::create();
    // Has to stay below made_frame: members are initialized in order of declaration, and this one
    // reads made_frame.
    fdtframe::Frame* frame = made_frame.frame;
    ChannelDtmBase base;
    int obtained = 0;
    int released = 0;
};

TEST_F(DTMProxyTest, TheChildIsObtainedOnceAndGivenBackOnce)
{
    AddChild(u"child", 3);
    {
        CDTMProxy proxy(&base, B("child"));
        CMasterSlaveBusInfo first, second;
        // The first read loads the child and the second uses the one already held, so the hook has
        // run once when obtained is checked.
        proxy.GetBusInformation(first);
        proxy.GetBusInformation(second);
        EXPECT_EQ(second.GetBusAddress(), 3);
        EXPECT_EQ(obtained, 1);
        // The child stays handed out as long as the proxy lives; the proxy's destructor gives it
        // back, which brings the count to 0 after the block.
        EXPECT_EQ(frame->childrenHandedOut(), 1);
    }
    EXPECT_EQ(released, 1);
    EXPECT_EQ(frame->childrenHandedOut(), 0);

    { CDTMProxy untouched(&base, B("child")); }
    EXPECT_EQ(released, 1) << "a proxy that never loaded its child releases nothing";

    CDTMProxy missing(&base, B("nobody"));
    EXPECT_EQ(Raised([&] { missing.LoadDTM(); }).GetErrorId(), FrameworkError::DtmNotInTopology);
    // After a failed load there is nothing to give back, so an explicit release does not reach the
    // frame.
    missing.ReleaseDTM();
    EXPECT_EQ(released, 1);
}

TEST_F(DTMProxyTest, ReadingTheParameterDocument)
{
    fdtframe::FakeChildDtm::Options silent;
    silent.offersParameter = false;
    AddChild(u"silent", silent);
    // A failed GetParameters is an error even though the child hands out a document.
    fdtframe::FakeChildDtm::Options failing;
    failing.parameters = ChildParameters(9);
    // The child still has a readable document with address 9, so a proxy that looked only at the
    // text and not at the HRESULT would be caught.
    failing.getFailure = E_FAIL;
    AddChild(u"failing", failing);
    AddChild(u"good", 12);

    CDTMParameterDocumentImpl document;
    document.Initialize(nullptr, _bstr_t());
    // Kept for comparison: if the failed read below changed the document at all, the two texts
    // would differ.
    const _bstr_t builtIn = document.GetXML();

    CDTMProxy withoutInterface(&base, B("silent"));
    const CBaseException refused = Raised([&] { withoutInterface.GetBusInformation(document); });
    EXPECT_EQ(refused.GetErrorId(), FrameworkError::InterfaceNotSupported);
    EXPECT_EQ(refused.GetMessage().toUtf8(), "IDtmParameter");

    CDTMProxy failingChild(&base, B("failing"));
    // The two overloads report the same failure differently. Reading into a parameter document
    // lets the _com_error through, while reading into bus information turns it into a
    // CBaseException with ComWrapperException.
    EXPECT_THROW(failingChild.GetBusInformation(document), _com_error);
    EXPECT_EQ(document.GetXML(), builtIn) << "the failed answer is not read";
    CMasterSlaveBusInfo info;
    EXPECT_EQ(Raised([&] { failingChild.GetBusInformation(info); }).GetErrorId(), FrameworkError::ComWrapperException);

    CDTMProxy goodChild(&base, B("good"));
    goodChild.GetBusInformation(document);
    // This is the tag from the child's document, not "good", the tag by which the frame knows the
    // child.
    EXPECT_EQ(document.GetTag().toUtf8(), "child");
    goodChild.GetBusInformation(info);
    EXPECT_EQ(info.GetBusAddress(), 12);
}

TEST_F(DTMProxyTest, WritingTheBusInformationIsVerifiedByReadingItBack)
{
    // Each row is a child that starts at address 5 and is asked to take 44. For "lies" the child
    // answers VARIANT_TRUE but stores nothing; the read-back finds 5 instead of 44, so the write
    // is an error in spite of the good answer.
    struct Case {
        const char16_t* tag;
        // VARIANT_TRUE is -1, so a child that answers 1 has not accepted, although 1 would pass a
        // plain test for nonzero.
        VARIANT_BOOL setAnswer;
        bool ignoresSet;
        bool accepted;
        // The address in the child's own document afterwards: 44 only where the write was
        // accepted.
        int storedAddress;
    };
    const Case cases[] = {
        {u"accepts", VARIANT_TRUE, false, true, 44},
        {u"refuses", VARIANT_FALSE, false, false, 5},
        {u"answers 1", 1, false, false, 5},
        {u"lies", VARIANT_TRUE, true, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(_bstr_t(c.tag).toUtf8());
        fdtframe::FakeChildDtm::Options options;
        options.parameters = ChildParameters(5);
        options.setAnswer = c.setAnswer;
        options.ignoresSet = c.ignoresSet;
        fdtframe::FakeChildDtm* child = AddChild(c.tag, options);
        {
            // The inner block ends the proxy before the checks, so that the child is back with the
            // frame when childrenHandedOut is compared with 0.
            CDTMProxy proxy(&base, _bstr_t(c.tag));
            CMasterSlaveBusInfo wanted = Address(44);
            if (c.accepted) {
                proxy.SetBusInformation(wanted);
            } else {
                EXPECT_EQ(Raised([&] { proxy.SetBusInformation(wanted); }).GetErrorId(),
                          FrameworkError::ParameterDocumentNotAccepted);
            }
        }
        const auto sets = child->log().callsOf("IDtmParameter::SetParameters");
        // One call even when the child refuses: the proxy does not try again. The assertion also
        // guards the access to the first entry below.
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0].arguments[0], "FDT");
        CMasterSlaveBusInfo stored;
        stored.Parse(_bstr_t(child->parameters().c_str()));
        EXPECT_EQ(stored.GetBusAddress(), c.storedAddress);
        EXPECT_EQ(frame->childrenHandedOut(), 0);
    }
}

} // namespace
