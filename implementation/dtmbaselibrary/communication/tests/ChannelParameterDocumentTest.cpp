// The DTM parameter document of a DTM base with one real channel, as the device sets it up.
#include "implementation/dtmbaselibrary/communication/tests/ChannelTestSupport.h"

#include "implementation/dtmbaselibrary/documents/DTMParameterDocumentImpl.h"
#include "platform/msxml/XmlNodeList.h"

#include <gtest/gtest.h>

namespace {

using namespace channeltest;

// GetParameters runs twice on one document and the second text is the one checked. If the second
// call added to the first result instead of rebuilding it, the counts below would be 2 instead of
// 1.
TEST(ChannelParameterDocument, OneRealChannelGivesOneDeviceTypeAndOneChannelReferenceAfterTwoCalls)
{
    FixtureSchemas schemas;
    ChannelDtmBase base;
    RecordingCallback callback;
    const MadeChannel made = MakeChannel(ChannelModeCommunication, &base, nullptr, &callback);
    SetUpAsDevice(made);
    // The document is initialised with the base alone, so the channel has to be in this list
    // before GetParameters is called.
    base.channels.push_back(made.channel);

    CDTMParameterDocumentImpl document;
    document.Initialize(&base, _bstr_t());
    document.GetParameters();
    const _bstr_t text = document.GetParameters();

    EXPECT_TRUE(doctest::Validates(text)) << text.toUtf8();
    msxml::XmlDocument parsed;
    // A fatal assertion, because the selections below mean nothing on a document that failed to
    // load.
    ASSERT_TRUE(parsed.loadXml16(text.view()));
    EXPECT_EQ(parsed.selectNodes("//fdt:DtmDeviceType").length(), 1u);
    EXPECT_EQ(parsed.selectNodes("//fdt:ChannelReferences").length(), 1u);
    EXPECT_EQ(parsed.selectSingleNode("//fdt:ChannelReference/@idref").nodeValue().value_or(""), "PROFIBUS DPV1");
    EXPECT_EQ(parsed.selectSingleNode("//fdt:ChannelInformation/fdt:BusCategories/fdt:BusCategory/@busCategory")
                  .nodeValue()
                  .value_or(""),
              Dpv1);
    EXPECT_EQ(parsed.selectSingleNode("//fdt:ChannelMode/@channelMode").nodeValue().value_or(""), "communication");
}

} // namespace
