// The channel's sub-topology: children validated by their parameter documents, reached through the
// frame stand-in's topology; additions, removals and children's addresses handed to the device.
#include "implementation/dtmbaselibrary/communication/tests/ChannelTestSupport.h"

#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "tools/fdtframe/FakeChildDtm.h"
#include "tools/fdtframe/Frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace channeltest;

// Keeps the texts of level 1 entries in logging order. Warnings, which are level 2, drop out, so
// an empty result does not mean that nothing was logged.
std::vector<std::string> Errors(const dtmtest::RecordingLogger& logger)
{
    std::vector<std::string> errors;
    for (const auto& entry : logger.entries)
        if (entry.level == 1)
            errors.push_back(_bstr_t(entry.text).toUtf8());
    return errors;
}

// An empty usage leaves out the CommunicationTypeEntry element altogether, giving a category such
// as <fdt:BusCategory busCategory='X'></fdt:BusCategory>. The "no entry" case relies on that.
std::string Category(const std::string& id, const std::string& usage)
{
    const std::string entry =
        usage.empty() ? "" : "<fdt:CommunicationTypeEntry communicationType='" + usage + "'/>";
    return "<fdt:BusCategory busCategory='" + id + "'>" + entry + "</fdt:BusCategory>";
}

// A child's parameter document whose device type lists the given bus categories.
std::u16string ChildParameters(const std::string& categories)
{
    const std::string text =
        "<?xml version='1.0'?><FDT xmlns='x-schema:DTMParameterSchema.xml' "
        "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType><fdt:VersionInformation name='Child' "
        "vendor='V' version='1' date='2024-01-01'/><fdt:BusCategories>" +
        categories + "</fdt:BusCategories></fdt:DtmDeviceType><DtmDevice fdt:tag='child'/></FDT>";
    return _bstr_t(text.c_str()).str();
}

// A bus category that the channel under test does not support.
constexpr const char* Other = "11111111-2222-3333-4444-555555555555";

// Wires the base's lookup and release of DTMs to the frame, so a child registered with AddChild is
// the one the channel gets when it asks its base for that tag. The channel is made in
// communication mode because that mode offers the sub-topology interfaces.
class ChannelSubTopology : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The HRESULT is dropped, so the caller learns the outcome from the pointer alone.
        base.onGetDtm = [this](const _bstr_t& tag) {
            com::ComPtr<IUnknown> dtm;
            frame->GetDtmForSystemTag(tag, dtm.put());
            return dtm;
        };
        base.onReleaseDtm = [this](const _bstr_t& tag) {
            VARIANT_BOOL released = VARIANT_FALSE;
            // Both answers count: a call that succeeds but leaves the flag at VARIANT_FALSE is
            // reported as not released.
            return SUCCEEDED(frame->ReleaseDtmForSystemTag(tag, &released)) && released == VARIANT_TRUE;
        };
        made = MakeChannel(ChannelModeCommunication, &base, &handler, &callback);
        SetUpAsDevice(made);
        topology = made.channel.as<IFdtChannelSubTopology>();
    }

    // With offersParameter false the child is still found in the topology, but its parameter
    // document cannot be read through IDtmParameter.
    void AddChild(const std::string& tag, std::u16string parameters, bool offersParameter = true)
    {
        fdtframe::FakeChildDtm::Options options;
        options.parameters = std::move(parameters);
        options.offersParameter = offersParameter;
        const auto child = fdtframe::FakeChildDtm::create(options);
        // The parent path is the channel's own: the system tag, a slash and the channel id.
        frame->addChild(u"SYS_1/PROFIBUS DPV1", B(tag).str(), child.dtm.get());
    }

    FixtureSchemas schemas;
    fdtframe::Frame::Made made_frame = fdtframe::Frame::create();
    // Initialised from made_frame, so it has to be declared after it.
    fdtframe::Frame* frame = made_frame.frame;
    ChannelDtmBase base;
    RecordingJobHandler handler;
    RecordingCallback callback;
    // Declared after the base, handler and callback whose addresses the channel receives. Members
    // are destroyed in reverse order, so topology and made let go of the channel while those three
    // still exist.
    MadeChannel made;
    com::ComPtr<IFdtChannelSubTopology> topology;
};

TEST_F(ChannelSubTopology, ValidateAddChildWantsACategoryTheChannelSupportsAndTheDeviceAccepts)
{
    struct Case {
        const char* name;
        std::string categories;
        bool offersParameter;
        bool accept;
        VARIANT_BOOL result;
        std::vector<std::string> errors;
    };
    const std::string dpv1 = Dpv1;
    // A child fits when one of its categories is the channel's protocol and its entry is
    // "required" or missing; "supported" alone is refused. A category that does not fit does no
    // harm beside one that does, as "second category" shows, and the Dpv1Lower spelling matches
    // too.
    const std::vector<Case> cases = {
        {"supported only", Category(dpv1, "supported"), true, true, VARIANT_FALSE, {"Protocol is not supported"}},
        {"other protocol", Category(Other, "required"), true, true, VARIANT_FALSE, {"Protocol is not supported"}},
        {"second category", Category(Other, "required") + Category(Dpv1Lower, "required"), true, true, VARIANT_TRUE,
         {}},
        {"no entry", Category(dpv1, ""), true, true, VARIANT_TRUE, {}},
        {"device refuses", Category(dpv1, "required"), true, false, VARIANT_FALSE, {}},
        {"no IDtmParameter", Category(dpv1, "required"), false, true, VARIANT_FALSE,
         {"Requested interface is not supported"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Children of earlier cases stay in the frame, so each case needs its own tag, from
        // child-1 to child-6.
        const std::string tag = "child-" + std::to_string(++index);
        AddChild(tag, ChildParameters(c.categories), c.offersParameter);
        callback.acceptChild = c.accept;
        callback.calls.clear();
        dtmtest::RecordingLogger logger;
        // 1 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a result left unwritten fails
        // in either case.
        VARIANT_BOOL result = 1;
        EXPECT_EQ(topology->ValidateAddChild(B(tag), &result), S_OK);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Errors(logger), c.errors);
        // The device is asked last, after the channel's own checks have passed without an error.
        // Its refusal gives VARIANT_FALSE with no log entry, so "device refuses" still expects one
        // call.
        const bool asked = c.errors.empty();
        EXPECT_EQ(callback.calls.size(), asked ? 1u : 0u);
        if (asked) {
            EXPECT_EQ(callback.calls[0], "Callback_ValidateChild(PROFIBUS DPV1," + tag + ",true)");
        }
        // Checked after refusals as well, so every early exit after the child was fetched has to
        // release it.
        EXPECT_EQ(frame->childrenHandedOut(), 0) << "the child is given back";
    }

    dtmtest::RecordingLogger logger;
    VARIANT_BOOL result = 1;
    // An unknown tag is an ordinary refusal: S_OK, VARIANT_FALSE and a logged error. A null result
    // pointer is the case that fails the call itself.
    EXPECT_EQ(topology->ValidateAddChild(B("nobody"), &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(Errors(logger), std::vector<std::string>{"DTM is not found in the topology"});
    EXPECT_EQ(topology->ValidateAddChild(B("nobody"), nullptr), E_POINTER);
}

TEST_F(ChannelSubTopology, RemovalAdditionAndRemovalReachTheDeviceWithoutLoadingTheChild)
{
    AddChild("child-1", ChildParameters(Category(Dpv1, "required")));
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(topology->ValidateRemoveChild(B("child-1"), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(topology->OnAddChild(B("child-1")), S_OK);
    EXPECT_EQ(topology->OnRemoveChild(B("child-1")), S_OK);
    // The last argument tells the direction: true for adding, false for removing.
    // ValidateRemoveChild uses the same device callback as ValidateAddChild, with false.
    EXPECT_EQ(callback.calls, (std::vector<std::string>{"Callback_ValidateChild(PROFIBUS DPV1,child-1,false)",
                                                         "OnChildAddedOrRemoved(PROFIBUS DPV1,child-1,true)",
                                                         "OnChildAddedOrRemoved(PROFIBUS DPV1,child-1,false)"}));
    // Unlike ValidateAddChild, these three calls need just the tag, so they also work for a child
    // that can no longer be loaded.
    EXPECT_TRUE(frame->log().callsOf("IFdtTopology::GetDtmForSystemTag").empty());

    // Without a device callback: false and no log entry.
    dtmtest::RecordingLogger logger;
    const MadeChannel bare = MakeChannel(ChannelModeCommunication, &base, &handler, nullptr);
    // Set to the opposite of the expected answer, so VARIANT_FALSE must really be written.
    result = VARIANT_TRUE;
    EXPECT_EQ(bare.channel.as<IFdtChannelSubTopology>()->ValidateRemoveChild(B("child-1"), &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(bare.channel.as<IFdtChannelSubTopology>()->OnAddChild(B("child-1")), S_OK);
    EXPECT_TRUE(logger.entries.empty());
}

TEST_F(ChannelSubTopology, SetChildrenAddressesHandsTheListToTheDeviceAndAnswersItValidated)
{
    const auto addresses = made.channel.as<IFdtChannelSubTopology2>();
    const std::string list = "<?xml version='1.0'?><FDT xmlns='x-schema:DTMDeviceListSchema.xml' "
                             "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DeviceList>"
                             "<Device fdt:systemTag='child-1'><BusAddress fdt:busAddress='3'/></Device>"
                             "<Device fdt:systemTag='child-2'><BusAddress fdt:busAddress='4'/></Device>"
                             "</DeviceList></FDT>";
    BSTR result = nullptr;
    EXPECT_EQ(addresses->SetChildrenAddresses(B(list), &result), S_OK);
    // The 2 matches the two Device elements of the list.
    EXPECT_EQ(callback.calls, std::vector<std::string>{"Callback_SetChildrenAddresses(PROFIBUS DPV1,2)"});
    EXPECT_TRUE(doctest::Validates(_bstr_t(result)));
    EXPECT_NE(Text(result).find("child-2"), std::string::npos);
    SysFreeString(result);

    // One text is well-formed but breaks the schema, the other does not parse. Both give S_OK with
    // an empty string and a single error entry, so a caller has to look at the text and not at the
    // HRESULT.
    for (const std::string& broken :
         {std::string("<FDT xmlns='x-schema:DTMDeviceListSchema.xml'><Bogus/></FDT>"), std::string("not XML")}) {
        dtmtest::RecordingLogger logger;
        EXPECT_EQ(addresses->SetChildrenAddresses(B(broken), &result), S_OK);
        // A null BSTR commonly counts as an empty string, so being non-null is asserted
        // separately.
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Text(result), "");
        SysFreeString(result);
        EXPECT_EQ(Errors(logger).size(), 1u);
    }

    // A missing device callback is logged as an error here, whereas ValidateRemoveChild and
    // OnAddChild pass over it silently.
    const MadeChannel bare = MakeChannel(ChannelModeCommunication, &base, &handler, nullptr);
    dtmtest::RecordingLogger logger;
    EXPECT_EQ(bare.channel.as<IFdtChannelSubTopology2>()->SetChildrenAddresses(B(list), &result), S_OK);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Text(result), "");
    SysFreeString(result);
    EXPECT_EQ(Errors(logger), std::vector<std::string>{"Class is not initialized"});
    // rfind with position 0 can match at the start alone, which makes this a prefix test; whatever
    // follows "(Channel:" is left open. The method name must match the logged spelling letter for
    // letter.
    EXPECT_EQ(_bstr_t(logger.entries[0].location).toUtf8().rfind("CChannel::SetChildrenAdresses (Channel:", 0), 0u);
}

} // namespace
