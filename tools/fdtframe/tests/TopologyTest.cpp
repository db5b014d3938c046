#include "platform/com/Apartment.h"
#include "platform/com/BstrT.h"
#include "tools/fdtframe/FakeChildDtm.h"
#include "tools/fdtframe/Frame.h"

#include <gtest/gtest.h>

namespace {

using fdtframe::FakeChildDtm;
using fdtframe::Frame;

const std::u16string channel = u"dtm-1/Channel1";

FakeChildDtm::Made child(const std::u16string& parameters, bool offersParameter = true)
{
    FakeChildDtm::Options options;
    options.parameters = parameters;
    options.offersParameter = offersParameter;
    return FakeChildDtm::create(options);
}

class FdtFrameTopology : public ::testing::Test {
protected:
    // The apartment comes first because members are built in order and destroyed in reverse: it is
    // there before the COM objects below and outlasts them.
    com::ApartmentScope apartment_;
    Frame::Made made_ = Frame::create();
    Frame* frame_ = made_.frame;
    com::ComPtr<IFdtTopology> topology_ = made_.container.as<IFdtTopology>();
    FakeChildDtm::Made first_ = child(u"<first/>"), second_ = child(u"", false), third_ = child(u"<third/>");

    void SetUp() override
    {
        frame_->addChild(channel, u"c1", first_.dtm.get());
        frame_->addChild(channel, u"c2", second_.dtm.get());
        // The apostrophes and the ampersand give the child list something to escape.
        frame_->addChild(channel, u"c3 'A&B'", third_.dtm.get());
        // A child on another channel, which must not turn up in the list for Channel1.
        frame_->addChild(u"dtm-1/Channel2", u"other", first_.dtm.get());
    }
};

TEST_F(FdtFrameTopology, ListsTheChildrenOfAChannelInOrderWithTheirTagsEscaped)
{
    BSTR nodes = nullptr;
    ASSERT_EQ(topology_->GetChildNodes(_bstr_t(u"dtm-1"), _bstr_t(channel.c_str()), &nodes), S_OK);
    // The false argument hands the BSTR over without a copy and the temporary frees it, so nodes
    // has to be filled again before its next use.
    EXPECT_EQ(_bstr_t(nodes, false),
              _bstr_t(u"<?xml version='1.0'?><ChildNodes><DtmSystemTag systemTag='c1'/>"
                      u"<DtmSystemTag systemTag='c2'/><DtmSystemTag systemTag='c3 &apos;A&amp;B&apos;'/></ChildNodes>"));
    // A text of the test's own replaces the generated one.
    frame_->setChildNodes(channel, u"<not xml");
    ASSERT_EQ(topology_->GetChildNodes(_bstr_t(u"dtm-1"), _bstr_t(channel.c_str()), &nodes), S_OK);
    EXPECT_EQ(_bstr_t(nodes, false), _bstr_t(u"<not xml"));
}

TEST_F(FdtFrameTopology, HandsOutChildrenAndCountsThemUntilGivenBack)
{
    auto& topology = topology_;
    com::ComPtr<IUnknown> dtm;
    ASSERT_EQ(topology->GetDtmForSystemTag(_bstr_t(u"c2"), dtm.put()), S_OK);
    EXPECT_TRUE(com::isSameObject(dtm.get(), second_.dtm.get()));
    EXPECT_FALSE(dtm.as<IDtmParameter>()); // the second child has no parameters
    EXPECT_EQ(frame_->childrenHandedOut(), 1);

    com::ComPtr<IUnknown> unknown;
    EXPECT_TRUE(FAILED(topology->GetDtmForSystemTag(_bstr_t(u"nobody"), unknown.put())));
    EXPECT_FALSE(unknown);

    auto script = frame_->script();
    script.releaseDtmAnswer = VARIANT_FALSE;
    // script is a copy, so a changed answer only counts once it is set back.
    frame_->setScript(script);
    // Starts as the opposite of the expected answer, so the check proves that the call wrote it.
    VARIANT_BOOL released = VARIANT_TRUE;
    ASSERT_EQ(topology->ReleaseDtmForSystemTag(_bstr_t(u"c2"), &released), S_OK);
    EXPECT_EQ(released, VARIANT_FALSE);
    EXPECT_EQ(frame_->childrenHandedOut(), 1);
    script.releaseDtmAnswer = VARIANT_TRUE;
    frame_->setScript(script);
    ASSERT_EQ(topology->ReleaseDtmForSystemTag(_bstr_t(u"c2"), &released), S_OK);
    EXPECT_EQ(frame_->childrenHandedOut(), 0);
}

TEST_F(FdtFrameTopology, DeleteAndCreateChangeTheTopologyAsAnswered)
{
    auto& topology = topology_;
    auto script = frame_->script();
    script.deleteChildAnswer = 1; // neither VARIANT_TRUE nor VARIANT_FALSE: the frame did delete
    script.createdChildTag = u"c4";
    frame_->setScript(script);
    VARIANT_BOOL deleted = VARIANT_FALSE;
    ASSERT_EQ(topology->DeleteChild(_bstr_t(u"c1"), _bstr_t(channel.c_str()), &deleted), S_OK);
    // The raw 1 comes through as scripted and is not turned into VARIANT_TRUE, which is -1.
    EXPECT_EQ(deleted, 1);
    BSTR created = nullptr;
    ASSERT_EQ(topology->CreateChild(_bstr_t(u"<DtmDeviceType/>"), _bstr_t(channel.c_str()), &created), S_OK);
    EXPECT_EQ(_bstr_t(created, false), _bstr_t(u"c4"));
    // c1 is gone and c4 stands at the end. The tags read plain here, without the escaping of
    // GetChildNodes.
    EXPECT_EQ(frame_->children(channel), (std::vector<std::u16string>{u"c2", u"c3 'A&B'", u"c4"}));
}

TEST_F(FdtFrameTopology, ChildrenTakeParametersAsScripted)
{
    auto parameter = first_.dtm.as<IDtmParameter>();
    ASSERT_TRUE(parameter);
    VARIANT_BOOL accepted = VARIANT_FALSE;
    ASSERT_EQ(parameter->SetParameters(_bstr_t(u"FDT"), _bstr_t(u"<changed/>"), &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    BSTR document = nullptr;
    ASSERT_EQ(parameter->GetParameters(_bstr_t(u"FDT"), &document), S_OK);
    EXPECT_EQ(_bstr_t(document, false), _bstr_t(u"<changed/>"));

    // A child that lies: it answers yes and keeps its document.
    FakeChildDtm::Options options;
    options.parameters = u"<kept/>";
    options.ignoresSet = true;
    auto [liarRef, liar] = FakeChildDtm::create(options);
    ASSERT_EQ(liar->SetParameters(_bstr_t(u"FDT"), _bstr_t(u"<changed/>"), &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    // S_OK and a yes do not prove a change; only reading the document back shows that it was kept.
    EXPECT_EQ(liar->parameters(), u"<kept/>");
    EXPECT_EQ(liar->log().callsOf("IDtmParameter::SetParameters").at(0).arguments,
              (std::vector<std::string>{"FDT", "<changed/>"}));
}

} // namespace
