/*
 * Checks how a parameter document is put together from a loaded text and from the state of the DTM
 * that owns it. The tests hand the fixture's document a text through Initialize or LoadTemplate,
 * let a fake owner supply channels, flags and bus information, and then inspect the answer.
 * GetParameters pulls the owner's state in, so an owner is changed before that call, and a second
 * call must refresh the content instead of adding to it. The inspection helpers parse the returned
 * text anew, so they judge the serialized result and not the live document. Later tests cover the
 * single value accessors, failed loads and the translation of template keys.
 */
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/documents/DTMParameterDocumentImpl.h"
#include "implementation/dtmbaselibrary/documents/Profibus/MasterSlaveBusInfo.h"
#include "implementation/dtmbaselibrary/documents/tests/DocumentTestSupport.h"
#include "implementation/dtmbaselibrary/documents/tests/FakeDtmBase.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "platform/msxml/XmlNodeList.h"
#include "platform/msxml/XmlNodeType.h"
#include "tools/testsupport/TempDir.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using doctest::FakeDtmBase;
using doctest::Raised;
using doctest::Utf8;
using doctest::Validates;

// Device type text handed to the fake owner. Its fdt:DtmDeviceType element is expected exactly
// once in the answer, as the first child of FDT.
constexpr const char* kDeviceType =
    "<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    "<fdt:DtmDeviceType manufacturerId='42' deviceTypeId='1234' dtmDevTypeID='Osmarel'>"
    "<fdt:VersionInformation name='Osmarel' vendor='VELDQUARN' version='1.2' date='2024-03-15'/>"
    "</fdt:DtmDeviceType></FDT>";
// Used both to build kProtocols and as the expected busCategory, so input and expectation cannot
// drift apart.
constexpr const char* kDpv1 = "036D1499-387B-11D4-86E1-00E0987270B9";
// Protocols text a channel reports. Its BusCategories element is expected again below
// fdt:ChannelInformation, so the fdt prefix must be bound to the same namespace here as in the
// parameter document.
const std::string kProtocols = std::string("<FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
                                           "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories>"
                                           "<fdt:BusCategory busCategory='") +
                               kDpv1 + "'/></fdt:BusCategories></FDT>";

// The document of a text, for selections.
msxml::XmlDocument parsed(const _bstr_t& text)
{
    // EXPECT and not ASSERT, because the ASSERT macros of gtest return without a value and cannot
    // stand in a function that returns one. After a failed parse the test is marked as failed and
    // the selections still run on whatever was loaded.
    msxml::XmlDocument document;
    EXPECT_TRUE(document.loadXml16(text.view())) << Utf8(text);
    return document;
}

// Number of nodes a selection finds in the text. Zero proves that something was left out, and one
// proves that a repeated call did not duplicate it.
std::size_t count(const _bstr_t& text, const char* selection)
{
    return parsed(text).selectNodes(selection).length();
}

// The name of the element child at `index` (from 0) of the element `selection` selects.
std::string childName(const _bstr_t& text, const char* selection, std::size_t index)
{
    // The parsed document is a temporary that ends with this statement, so the walk below counts
    // on a node staying usable without it.
    const msxml::XmlNode parent = parsed(text).selectSingleNode(selection);
    if (!parent)
        return "(none)";
    // Counts elements alone, so text or comment nodes between them do not shift the index. For
    // index 1 the first element compares 0 with 1 and moves the position on, and the second
    // compares 1 with 1 and is returned.
    std::size_t position = 0;
    for (msxml::XmlNode child = parent.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != msxml::XmlNodeType::Element)
            continue;
        if (position++ == index)
            return child.nodeName();
    }
    // An index behind the last element answers the same as a missing parent, so a failed
    // comparison with "(none)" can mean either.
    return "(none)";
}

// Value of the selected attribute. A missing node answers "(none)" and a node without a value
// answers an empty string, so a test can tell an absent attribute from an empty one.
std::string valueAt(const _bstr_t& text, const char* selection)
{
    const msxml::XmlNode node = parsed(text).selectSingleNode(selection);
    return node ? node.nodeValue().value_or("") : "(none)";
}

// gtest builds a new fixture for each test, so neither owner changes nor loaded texts carry over
// from one test to the next.
class ParameterDocument : public ::testing::Test {
protected:
    void SetUp() override { doctest::UseFixtureSchemas(); }

    FakeDtmBase owner{kDeviceType};
    // Declared behind owner and therefore destroyed before it. Tests pass &owner to Initialize and
    // the document reads the owner again in later calls, so the owner has to live longer.
    CDTMParameterDocumentImpl document;
};

TEST_F(ParameterDocument, FillsOwnersStateOnceAndValidatesAfterTwoCalls)
{
    // The channel name is a path and the idref keeps just the part behind the last slash, here
    // "PROFIBUS DPV1". The property value 1 yields the single mode "communication".
    owner.AddChannel("Osmarel/PROFIBUS DPV1", 1, kProtocols);
    document.Initialize(&owner, _bstr_t());
    // The first answer is dropped on purpose. The counts of one below hold only if the second call
    // replaces what the first one inserted.
    document.GetParameters();
    const _bstr_t text = document.GetParameters();

    EXPECT_TRUE(Validates(text)) << Utf8(text);
    EXPECT_EQ(count(text, "//fdt:DtmDeviceType"), 1u);
    EXPECT_EQ(count(text, "//fdt:ChannelReferences"), 1u);
    // The order of the children matters as well as their presence, because the text is also
    // validated against the schema. BusCategories likewise has to precede ChannelModes.
    EXPECT_EQ(childName(text, "/FDT", 0), "fdt:DtmDeviceType");
    EXPECT_EQ(childName(text, "/FDT/DtmDevice", 0), "fdt:ChannelReferences");
    EXPECT_EQ(valueAt(text, "//fdt:ChannelReference/@idref"), "PROFIBUS DPV1");
    EXPECT_EQ(childName(text, "//fdt:ChannelInformation", 0), "fdt:BusCategories");
    EXPECT_EQ(childName(text, "//fdt:ChannelInformation", 1), "fdt:ChannelModes");
    EXPECT_EQ(valueAt(text, "//fdt:ChannelInformation/fdt:BusCategories/fdt:BusCategory/@busCategory"), kDpv1);
    EXPECT_EQ(count(text, "//fdt:ChannelInformation/fdt:ChannelModes/fdt:ChannelMode"), 1u);
    EXPECT_EQ(valueAt(text, "//fdt:ChannelMode/@channelMode"), "communication");
    EXPECT_EQ(valueAt(text, "//DtmDevice/@fdt:tag"), "DTM_TAG");
    EXPECT_EQ(valueAt(text, "/FDT/@fdt:storageState"), "persistent");
    EXPECT_EQ(valueAt(text, "/FDT/@fdt:dataSetState"), "validModified");
    EXPECT_EQ(valueAt(text, "/FDT/@fdt:modifiedInDevice"), "(none)") << "FDT 1.2 has no such flag";
    // The owner is asked for bus information once per GetParameters call, so two calls make two.
    EXPECT_EQ(owner.busInformationCalls, 2);
}

TEST_F(ParameterDocument, ChannelModesFollowThePropertyBits)
{
    // 7 is 1 + 2 + 4, so three bits are set and three modes appear, with "communication" first. A
    // name without a slash is used whole as the idref.
    owner.AddChannel("PB", 7, kProtocols);
    owner.AddChannel("a/b/NoProtocols", 1, "");
    document.Initialize(&owner, _bstr_t());
    const _bstr_t text = document.GetParameters();
    const msxml::XmlNodeList modes = parsed(text).selectNodes("//fdt:ChannelReference[@idref='PB']//fdt:ChannelMode");
    // ASSERT stops the test here, since item(0) to item(2) below need three entries.
    ASSERT_EQ(modes.length(), 3u);
    EXPECT_EQ(modes.item(0).getAttribute("channelMode").value_or(""), "communication");
    EXPECT_EQ(modes.item(1).getAttribute("channelMode").value_or(""), "moduleSlot");
    EXPECT_EQ(modes.item(2).getAttribute("channelMode").value_or(""), "processValue");
    EXPECT_EQ(count(text, "//fdt:ChannelReference[@idref='NoProtocols']/*"), 0u) << "an empty protocols text stops";
}

// A dirty persistence turns the storage state from "persistent" into "transient", and the
// modifiedInDevice attribute appears once the owner reports FDT 1.2.1.
TEST_F(ParameterDocument, StorageStateAndModifiedInDeviceFollowTheOwner)
{
    owner.persistence.dirty = true;
    owner.fdt121 = true;
    document.Initialize(&owner, _bstr_t());
    _bstr_t text = document.GetParameters();
    EXPECT_EQ(valueAt(text, "/FDT/@fdt:storageState"), "transient");
    EXPECT_EQ(valueAt(text, "/FDT/@fdt:modifiedInDevice"), "1");
    EXPECT_TRUE(Validates(text));
    // Changed after Initialize, so the "0" below shows that GetParameters reads the flag from the
    // owner at each call and does not keep the first value.
    owner.modifiedInDevice = false;
    text = document.GetParameters();
    EXPECT_EQ(valueAt(text, "/FDT/@fdt:modifiedInDevice"), "0");
    EXPECT_FALSE(document.GetModifiedInDevice());
}

TEST_F(ParameterDocument, OwnerWithoutChannelsDropsLoadedReferences)
{
    // The loaded reference "old" belongs to no channel of this owner, which has none. The whole
    // ChannelReferences element has to go and not just its entry, as the count of zero shows.
    document.Initialize(&owner,
                        _bstr_t("<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
                                "fdt:storageState='persistent' fdt:dataSetState='default'><fdt:DtmDeviceType/>"
                                "<DtmDevice fdt:tag=''><fdt:ChannelReferences><fdt:ChannelReference idref='old'/>"
                                "</fdt:ChannelReferences></DtmDevice></FDT>"));
    const _bstr_t text = document.GetParameters();
    EXPECT_EQ(count(text, "//fdt:ChannelReferences"), 0u);
    EXPECT_TRUE(Validates(text));
}

// Channels are compared by the shortened name: "x/Known" becomes "Known", which the loaded
// InternalTopology already refers to, so just "New" is added below DtmDevice.
TEST_F(ParameterDocument, InternalTopologySkipsChannelsAlreadyReferenced)
{
    owner.AddChannel("x/Known", 1, kProtocols);
    owner.AddChannel("x/New", 1, kProtocols);
    document.Initialize(&owner, _bstr_t("<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDevice fdt:tag=''/>"
                                        "<InternalTopology><fdt:ChannelReference idref='Known'/></InternalTopology>"
                                        "</FDT>"));
    const _bstr_t text = document.GetParameters();
    // The selection is bound to DtmDevice, otherwise the reference inside InternalTopology would
    // be counted too and give 2.
    EXPECT_EQ(count(text, "//DtmDevice/fdt:ChannelReferences/fdt:ChannelReference"), 1u);
    EXPECT_EQ(valueAt(text, "//DtmDevice/fdt:ChannelReferences/fdt:ChannelReference/@idref"), "New");
}

TEST_F(ParameterDocument, WithoutOwnerTheLoadedTextStays)
{
    const char* text = "<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml' fdt:dataSetState='allDataLoaded'>"
                       "<DtmDevice fdt:tag='T1'/></FDT>";
    // A null owner is permitted: GetParameters then answers from the loaded text and inserts no
    // device type.
    document.Initialize(nullptr, _bstr_t(text));
    const _bstr_t answer = document.GetParameters();
    EXPECT_EQ(valueAt(answer, "//DtmDevice/@fdt:tag"), "T1");
    EXPECT_EQ(count(answer, "//fdt:DtmDeviceType"), 0u);
    EXPECT_EQ(document.GetDataSetState(), 3);
    EXPECT_EQ(document.GetTag(), _bstr_t("T1"));
}

TEST_F(ParameterDocument, SingleValueAccessors)
{
    // A known state text maps to its number, here 3, while an unknown text and a missing attribute
    // both fall back to 0 without an error.
    struct Case {
        const char* root;
        long state;
    } cases[] = {{"fdt:dataSetState='allDataLoaded'", 3}, {"fdt:dataSetState='nonsense'", 0}, {"", 0}};
    for (const Case& c : cases) {
        document.LoadTemplate(_bstr_t((std::string("<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml' ") + c.root +
                                       "><DtmDevice/></FDT>")
                                          .c_str()));
        EXPECT_EQ(document.GetDataSetState(), c.state) << c.root;
        // SetTag changes an existing attribute and does not create one. The templates of this loop
        // have none, so GetTag stays empty.
        document.SetTag(_bstr_t("new"));
        EXPECT_EQ(document.GetTag(), _bstr_t()) << "no tag attribute, nothing changes";
        EXPECT_FALSE(document.HasExportedVariables());
    }
    // Replaces the last template by a new document, giving the setters below something to write
    // to.
    document.Initialize(nullptr, _bstr_t());
    document.SetDataSetState(DataSetState::InvalidModified);
    EXPECT_EQ(valueAt(document.GetXML(), "/FDT/@fdt:dataSetState"), "invalidModified");
    document.SetModifiedInDevice(true);
    EXPECT_TRUE(document.GetModifiedInDevice());
    // Unlike an unknown data set state, a text that is no boolean is not mapped to a default but
    // raises when it is read.
    document.LoadTemplate(_bstr_t("<FDT xmlns:fdt='x' fdt:modifiedInDevice='maybe'/>"));
    EXPECT_THROW(document.GetModifiedInDevice(), std::exception);
}

TEST_F(ParameterDocument, WithoutDocument)
{
    EXPECT_EQ(document.GetXML(), _bstr_t());
    // Without a document these two setters do nothing. There is no expectation because an
    // exception would fail the test by itself, whereas GetTag and SetModifiedInDevice do raise.
    document.SetTag(_bstr_t("x"));
    document.SetDataSetState(DataSetState::ValidModified);
    EXPECT_EQ(Raised([&] { document.GetTag(); }).GetErrorId(), FrameworkError::InvalidFunctionArgument);
    EXPECT_EQ(Raised([&] { document.SetModifiedInDevice(true); }).GetErrorId(),
              FrameworkError::InvalidFunctionArgument);
    EXPECT_EQ(Raised([&] { document.LoadTemplate(_bstr_t("<FDT")); }).GetErrorId(), FrameworkError::InvalidXmlFormat);
    EXPECT_FALSE(document.GetDocument());
    document.Initialize(&owner, _bstr_t());
    // The load fails after a successful Initialize, which shows that the earlier document is given
    // up and not kept as a fallback. GetParameters then raises although the owner is still set.
    EXPECT_THROW(document.LoadTemplate(_bstr_t("<broken")), CBaseException);
    EXPECT_EQ(document.GetXML(), _bstr_t()) << "a failed load leaves no document";
    const CBaseException failed = Raised([&] { document.GetParameters(); });
    EXPECT_EQ(failed.GetErrorId(), FrameworkError::ClassNotInitialized);
    // The searched text ends at the colon, so the line number that follows in the location may
    // change freely.
    EXPECT_NE(Utf8(failed.GetLocation()).find("CDTMParameterDocumentImpl::GetParameters (DTMParameterDocumentImpl:"),
              std::string::npos);
}

TEST_F(ParameterDocument, BusInformationGoesBehindChannelReferences)
{
    CMasterSlaveBusInfo bus;
    bus.Parse(_bstr_t("<BusInformation xmlns='x-schema:DTMParameterSchema.xml'>"
                      "<MasterSlaveBus busAddress='5' busMasterConfigurationPart='01'/></BusInformation>"));
    owner.AddChannel("PB", 1, kProtocols);
    // Runs while GetParameters is collecting the owner's state and writes into the document under
    // construction. bus is captured by reference and must outlive the calls below.
    owner.onSetBusInformation = [&](CDTMParameterDocument& d) { d.SetBusInformation(bus); };
    document.Initialize(&owner, _bstr_t());
    document.GetParameters();
    const _bstr_t text = document.GetParameters();
    EXPECT_EQ(count(text, "//BusInformation"), 1u);
    // Index 1 is the second element child, directly behind ChannelReferences at index 0. Two
    // GetParameters calls still leave a single BusInformation.
    EXPECT_EQ(childName(text, "/FDT/DtmDevice", 1), "BusInformation") << Utf8(text);
    EXPECT_TRUE(Validates(text));

    // A document without ChannelReferences has nothing to insert behind, yet the element must
    // still land in DtmDevice and read back equal through PassXMLTo.
    CDTMParameterDocumentImpl bare;
    bare.LoadTemplate(_bstr_t("<FDT><DtmDevice/></FDT>"));
    bare.SetBusInformation(bus);
    EXPECT_EQ(count(bare.GetXML(), "/FDT/DtmDevice/BusInformation/MasterSlaveBus"), 1u);
    CMasterSlaveBusInfo readBack;
    bare.PassXMLTo(readBack);
    EXPECT_TRUE(readBack.Equals(bus));
}

TEST_F(ParameterDocument, TemplateKeysAreTranslated)
{
    // The table is never passed to the document, so the lookup reaches it through shared state. It
    // must exist and hold the key before the template is loaded, because "{dtmTag}" is replaced
    // during the load.
    dtmtest::MemoryLanguageTable language;
    language.SetText(_bstr_t("dtmTag"), _bstr_t("Translated"));
    document.LoadTemplate(_bstr_t("<FDT xmlns:fdt='x'><DtmDevice fdt:tag='{dtmTag}'/></FDT>"));
    EXPECT_EQ(document.GetTag(), _bstr_t("Translated"));

    testsupport::TempDir folder;
    const auto path = folder.write("template.xml", "<FDT xmlns:fdt='x'><DtmDevice fdt:tag='{dtmTag}'/></FDT>");
    CDTMParameterDocumentImpl fromFile;
    fromFile.LoadTemplateFromFile(_bstr_t(path.string().c_str()));
    EXPECT_EQ(fromFile.GetTag(), _bstr_t("Translated"));
    // A missing file raises and also discards the template loaded just before, in line with a
    // failed LoadTemplate.
    EXPECT_THROW(fromFile.LoadTemplateFromFile(_bstr_t((folder / "missing.xml").string().c_str())), CBaseException);
    EXPECT_FALSE(fromFile.GetDocument());
}

} // namespace
