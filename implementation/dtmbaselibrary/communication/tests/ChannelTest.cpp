// The channel object: interfaces by channel mode, configuration, parameters and protocols, its
// properties in the data set's repository.
#include "implementation/dtmbaselibrary/communication/tests/ChannelTestSupport.h"

#include "implementation/dtmbaselibrary/Repository.h"
#include "implementation/dtmbaselibrary/StreamWrapper.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "platform/msxml/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace channeltest;

// The value the selection finds in a text, "(none)" when it finds nothing.
std::string ValueIn(const std::string& text, const char* selection)
{
    // Three outcomes stay apart: "(not XML)" for a text that does not load, "(none)" for a missing
    // node, and "" for a node whose value is empty.
    msxml::XmlDocument document;
    if (!document.loadXml(text))
        return "(not XML)";
    const msxml::XmlNode node = document.selectSingleNode(selection);
    return node ? node.nodeValue().value_or("") : "(none)";
}

// Reads the repository directly, past the channel, under a key made of the channel id and the
// property name: "tag" becomes "ChannelProperty::PROFIBUS DPV1::tag". A runtime_error from GetItem
// is turned into "(none)", so an absent property can be compared like a value.
std::string Stored(ChannelDtmBase& base, const std::string& name)
{
    try {
        return _bstr_t(base.persistence.repository.GetItem(
                           _bstr_t(("ChannelProperty::" + std::string(ChannelId) + "::" + name).c_str())))
            .toUtf8();
    } catch (const std::runtime_error&) {
        return "(none)";
    }
}

// A channel parameter document of the frame's making.
std::string ChannelDocument(const std::string& id, const std::string& tag, const std::string& extra = {})
{
    // The extra text lands inside the FDTBasicChannel start tag, so it has to consist of
    // attributes. Callers use it for protection attributes and for ones the schema rejects.
    return "<?xml version='1.0'?><FDT xmlns='x-schema:FDTBasicChannelParameterSchema.xml' "
           "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTChannelType><fdt:VersionInformation name='PB' "
           "vendor='V' version='1' date='2024-01-01'/></FDTChannelType><FDTBasicChannel fdt:tag='" +
           tag + "' fdt:id='" + id + "' " + extra + "/></FDT>";
}

// The channels made here share one base, so what one channel stores in the repository is seen by
// the next one made in the same test. Tests that need an untouched repository create their own
// ChannelDtmBase.
class ChannelTest : public ::testing::Test {
protected:
    // The channel comes back without an id, and most of its configuration calls fail until
    // SetChannelId or SetUpAsDevice has run.
    MadeChannel Make(long properties)
    {
        MadeChannel made = MakeChannel(properties, &base, &handler, &callback, 0);
        EXPECT_TRUE(made.channel);
        return made;
    }

    std::string ParameterXml(const MadeChannel& made)
    {
        BSTR text = nullptr;
        EXPECT_EQ(made.configuration->GetParameterXML(&text), S_OK);
        // A null text becomes "(null)", which keeps it apart from an empty document. The caller
        // owns the BSTR and frees it after copying.
        const std::string result = text == nullptr ? "(null)" : Text(text);
        SysFreeString(text);
        return result;
    }

    std::string ChannelTag(const MadeChannel& made)
    {
        BSTR text = nullptr;
        EXPECT_EQ(made.configuration->GetChannelTag(&text), S_OK);
        const std::string result = Text(text);
        SysFreeString(text);
        return result;
    }

    // S_OK is expected even for a refused document, because the refusal is reported through the
    // result. That starts at 1, which equals neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so
    // an unwritten result shows up.
    VARIANT_BOOL SetParameters(const MadeChannel& made, const std::string& document, const char* protocol = Dpv1)
    {
        VARIANT_BOOL result = 1;
        EXPECT_EQ(made.channel->SetChannelParameters(nullptr, B(protocol), B(document), &result), S_OK);
        return result;
    }

    FixtureSchemas schemas;
    ChannelDtmBase base;
    RecordingJobHandler handler;
    RecordingCallback callback;
};

TEST_F(ChannelTest, QueryInterfaceFollowsTheChannelModes)
{
    struct Case {
        long properties;
        bool communication, functionBlockData, subTopology;
    };
    // The properties are bit flags. 1 brings all three groups of interfaces, 2 brings
    // communication and function block data but no sub-topology, and 4 brings none. 3 is 1 | 2 and
    // offers the union, so one flag does not take away what the other grants.
    for (const Case c : {Case{1, true, true, true}, Case{2, true, true, false}, Case{4, false, false, false},
                         Case{3, true, true, true}}) {
        SCOPED_TRACE(c.properties);
        const MadeChannel made = Make(c.properties);
        auto offered = [&](REFIID iid) {
            // Starts non-null so that a refused interface must also clear the pointer, as COM
            // requires; the HRESULT and the pointer have to agree.
            void* object = reinterpret_cast<void*>(1);
            const HRESULT hr = made.channel->QueryInterface(iid, &object);
            EXPECT_EQ(hr == S_OK, object != nullptr);
            // A successful QueryInterface has added a reference, which would keep the channel
            // alive if it were not released.
            if (object != nullptr)
                static_cast<IUnknown*>(object)->Release();
            return hr == S_OK;
        };
        EXPECT_TRUE(offered(com::uuidOf<IUnknown>()));
        EXPECT_TRUE(offered(com::uuidOf<IDispatch>()));
        EXPECT_TRUE(offered(com::uuidOf<IChannelConfiguration>()));
        EXPECT_TRUE(offered(com::uuidOf<IFdtChannel>()));
        EXPECT_EQ(offered(com::uuidOf<IFdtCommunication>()), c.communication);
        EXPECT_EQ(offered(com::uuidOf<IFdtFunctionBlockData>()), c.functionBlockData);
        EXPECT_EQ(offered(com::uuidOf<IFdtChannelSubTopology>()), c.subTopology);
        EXPECT_EQ(offered(com::uuidOf<IFdtChannelSubTopology2>()), c.subTopology);
        EXPECT_EQ(offered(com::uuidOf<IFdtChannelScan>()), c.subTopology);
        // Not offered in any of the four modes, although the channel does offer IFdtCommunication
        // in three of them.
        EXPECT_FALSE(offered(com::uuidOf<IFdtCommunicationEvents>()));
        // One identity, the configuration interface's.
        EXPECT_EQ(made.channel.as<IUnknown>().get(), static_cast<IUnknown*>(made.configuration.get()));
    }
}

TEST_F(ChannelTest, SetChannelIdThenGetParameterXmlShowsTheIdAndTheTemplateTag)
{
    dtmtest::RecordingLogger logger;
    const MadeChannel made = Make(ChannelModeCommunication);
    // A non-null start value shows that the failing call sets the output to null. Until the
    // channel has an id, reading and writing the parameters fail with the same code.
    BSTR text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(made.configuration->GetParameterXML(&text), static_cast<HRESULT>(0x80040210));
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(made.configuration->SetParameterXML(B(ChannelDocument("x", "y"))), static_cast<HRESULT>(0x80040210));

    EXPECT_EQ(made.configuration->SetChannelId(B(ChannelId)), S_OK);
    const std::string xml = ParameterXml(made);
    // No tag was given: setting the id alone fills the document from the template, whose tag is
    // CHANNEL_TAG, and also writes that tag to the repository.
    EXPECT_EQ(ValueIn(xml, "/FDT/FDTBasicChannel/@fdt:id"), "PROFIBUS DPV1");
    EXPECT_EQ(ValueIn(xml, "/FDT/FDTBasicChannel/@fdt:tag"), "CHANNEL_TAG");
    // An empty value means that the attribute exists without content; had it been missing, ValueIn
    // would return "(none)".
    EXPECT_EQ(ValueIn(xml, "/FDT/FDTChannelType/fdt:VersionInformation/@name"), "");
    EXPECT_EQ(Stored(base, "tag"), "CHANNEL_TAG");
    EXPECT_EQ(ChannelTag(made), "CHANNEL_TAG");
    EXPECT_TRUE(logger.entries.empty());

    // The same id again changes nothing; another id is ignored with a warning.
    EXPECT_EQ(made.configuration->SetChannelId(B(ChannelId)), S_OK);
    EXPECT_TRUE(logger.entries.empty());
    // The call still returns S_OK, so the warning and the unchanged id are the signs that it had
    // no effect. The warning carries the ignored id in its details.
    EXPECT_EQ(made.configuration->SetChannelId(B("OTHER")), S_OK);
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].level, 2);
    EXPECT_EQ(_bstr_t(logger.entries[0].text).toUtf8(), "Channel ID ignored. Already set!");
    EXPECT_EQ(_bstr_t(logger.entries[0].details).toUtf8(), "OTHER");
    EXPECT_EQ(_bstr_t(logger.entries[0].component).toUtf8(), "DTM_TAG");
    BSTR id = nullptr;
    made.configuration->GetChannelId(&id);
    EXPECT_EQ(Text(id), "PROFIBUS DPV1");
    SysFreeString(id);
}

TEST_F(ChannelTest, ParametersSetByTheFrameSurviveTheDataSetsSaveAndLoad)
{
    const MadeChannel made = Make(ChannelModeCommunication);
    SetUpAsDevice(made);
    EXPECT_EQ(SetParameters(made, ChannelDocument(ChannelId, "Line 1")), VARIANT_TRUE);
    // One accepted document leads to one publication; refused ones leave this count at 0.
    EXPECT_EQ(base.published, 1);
    EXPECT_EQ(base.persistence.locks, 0) << "the data-set lock is given back";
    EXPECT_TRUE(base.errors.empty());
    EXPECT_EQ(ChannelTag(made), "Line 1");

    const com::ComPtr<IStream> stream = CStreamWrapper::CreateMemoryStream();
    CStreamWrapper wrapper(stream.get());
    base.persistence.repository.WriteToStream(wrapper);

    // A new DTM: its device sets the channel up, then the frame loads the data set.
    ChannelDtmBase loaded;
    const MadeChannel again = MakeChannel(ChannelModeCommunication, &loaded, &handler, &callback);
    SetUpAsDevice(again);
    // Writing leaves the position at the end of the data, so without the rewind the read would
    // find nothing.
    wrapper.ResetSeekPointer();
    loaded.persistence.repository.ReadFromStream(wrapper);
    BSTR text = nullptr;
    again.configuration->GetParameterXML(&text);
    EXPECT_EQ(ValueIn(Text(text), "/FDT/FDTBasicChannel/@fdt:tag"), "Line 1");
    SysFreeString(text);
}

TEST_F(ChannelTest, SetChannelTagReachesTheDocumentAndRefusesASlash)
{
    dtmtest::RecordingLogger logger;
    const MadeChannel made = Make(ChannelModeCommunication);
    SetUpAsDevice(made);
    EXPECT_EQ(made.configuration->SetChannelTag(B("Station 7")), S_OK);
    EXPECT_EQ(ValueIn(ParameterXml(made), "/FDT/FDTBasicChannel/@fdt:tag"), "Station 7");
    EXPECT_EQ(ChannelTag(made), "Station 7");

    // The refusal comes before any change: the tag stays "Station 7" and an error of level 1 is
    // the last entry in the log.
    EXPECT_EQ(made.configuration->SetChannelTag(B("a/b")), static_cast<HRESULT>(0x8004022F));
    EXPECT_EQ(ChannelTag(made), "Station 7");
    ASSERT_FALSE(logger.entries.empty());
    EXPECT_EQ(logger.entries.back().level, 1);
}

// The document and the repository are separate stores, so both are compared after each refusal; a
// check made after the first write would leave them out of step.
TEST_F(ChannelTest, RefusedParameterXmlLeavesDocumentAndRepositoryAsTheyWere)
{
    dtmtest::RecordingLogger logger;
    const MadeChannel made = Make(ChannelModeCommunication | ChannelModeProcessValue);
    SetUpAsDevice(made);
    // A tag other than the template's, so that a refusal which reset the channel to CHANNEL_TAG
    // would be noticed as well.
    ASSERT_EQ(made.configuration->SetParameterXML(B(ChannelDocument(ChannelId, "Kept"))), S_OK);
    const std::string before = ParameterXml(made);
    // The refused texts fail at different stages: a slash in the tag, a text that does not parse,
    // and a value that is no boolean. SetParameterXML answers all three with one code, while
    // SetChannelTag has a code of its own for the slash.
    for (const std::string& refused : {ChannelDocument(ChannelId, "a/b"), std::string("not XML"),
                                       ChannelDocument(ChannelId, "New", "protectedByChannelAssignment='maybe'")}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(made.configuration->SetParameterXML(B(refused)), static_cast<HRESULT>(0x8004020E));
        EXPECT_EQ(ParameterXml(made), before);
        EXPECT_EQ(Stored(base, "tag"), "Kept");
        EXPECT_EQ(Stored(base, "protectedByChannelAssignment"), "0");
    }
}

TEST_F(ChannelTest, AProtectedChannelRefusesEveryChangeOfTagAndParameters)
{
    // Process value mode is used because the protection properties belong to it; setup stores
    // protectedByChannelAssignment as "0".
    const MadeChannel made = Make(ChannelModeProcessValue);
    {
        // The inner scope limits this logger to the setup, so entries from the refusals further
        // down do not count against it.
        dtmtest::RecordingLogger logger;
        SetUpAsDevice(made);
        EXPECT_TRUE(logger.entries.empty());
    }
    EXPECT_EQ(Stored(base, "protectedByChannelAssignment"), "0");
    VARIANT_BOOL isProtected = VARIANT_TRUE;
    made.configuration->IsChannelProtected(&isProtected);
    EXPECT_EQ(isProtected, VARIANT_FALSE);

    // The boolean is normalised on its way in: 'true' in the document becomes "1" in the
    // repository and "1" in the document read back.
    ASSERT_EQ(made.configuration->SetParameterXML(B(ChannelDocument(
                  ChannelId, "Assigned", "protectedByChannelAssignment='true' frameApplicationTag='FA 1'"))),
              S_OK);
    EXPECT_EQ(Stored(base, "protectedByChannelAssignment"), "1");
    EXPECT_EQ(Stored(base, "frameApplicationTag"), "FA 1");
    made.configuration->IsChannelProtected(&isProtected);
    EXPECT_EQ(isProtected, VARIANT_TRUE);
    EXPECT_TRUE(made.object->IsProtected());
    const std::string xml = ParameterXml(made);
    EXPECT_EQ(ValueIn(xml, "//@frameApplicationTag"), "FA 1");
    EXPECT_EQ(ValueIn(xml, "//@protectedByChannelAssignment"), "1");

    // Protection is checked on both configuration calls and gives the same code for each.
    // SetChannelParameters refuses too, but answers VARIANT_FALSE and signals the error through
    // the base.
    EXPECT_EQ(made.configuration->SetParameterXML(B(ChannelDocument(ChannelId, "Other"))),
              static_cast<HRESULT>(0x80040241));
    EXPECT_EQ(made.configuration->SetChannelTag(B("Other")), static_cast<HRESULT>(0x80040241));
    // The document asks for protection '0', and that is refused as well: a protected channel
    // cannot be released by the document that would change it.
    EXPECT_EQ(SetParameters(made, ChannelDocument(ChannelId, "Other", "protectedByChannelAssignment='0'")),
              VARIANT_FALSE);
    EXPECT_EQ(base.errors, std::vector<std::string>{"Channel parameters not accepted"});
    EXPECT_EQ(Stored(base, "tag"), "Assigned");
    EXPECT_EQ(Stored(base, "protectedByChannelAssignment"), "1");
    EXPECT_EQ(base.persistence.locks, 0);

    // A channel set up again over the loaded data set keeps the protected properties.
    const MadeChannel again = MakeChannel(ChannelModeProcessValue, &base, &handler, &callback);
    // On a fresh base this same setup stores CHANNEL_TAG and "0". Here the repository already has
    // values under this channel id, and they must win over the template.
    SetUpAsDevice(again);
    EXPECT_EQ(Stored(base, "tag"), "Assigned");
    EXPECT_EQ(Stored(base, "protectedByChannelAssignment"), "1");
}

TEST_F(ChannelTest, SupportedProtocols)
{
    const MadeChannel made = Make(ChannelModeCommunication);
    BSTR text = reinterpret_cast<BSTR>(1);
    // Without its setup the channel has no protocols: the XML call fails and clears its output,
    // and IsProtocolSupported simply answers false.
    EXPECT_EQ(made.configuration->GetSupportedProtocolsXML(&text), static_cast<HRESULT>(0x80040210));
    EXPECT_EQ(text, nullptr);
    EXPECT_FALSE(made.object->IsProtocolSupported(B(Dpv1)));

    SetUpAsDevice(made);
    EXPECT_EQ(made.configuration->GetSupportedProtocolsXML(&text), S_OK);
    const std::string xml = Text(text);
    SysFreeString(text);
    EXPECT_TRUE(doctest::Validates(B(xml))) << xml;
    EXPECT_EQ(ValueIn(xml, "//fdt:BusCategories/fdt:BusCategory/@busCategory"), Dpv1);
    EXPECT_EQ(ValueIn(xml, "//fdt:BusCategory/@busCategoryName"), "Profibus DP/V1");
    // The channel lists its own protocol as "supported", whereas a child fits below it when it
    // lists that protocol as "required" or gives no entry.
    EXPECT_EQ(ValueIn(xml, "//fdt:BusCategory/fdt:CommunicationTypeEntry/@communicationType"), "supported");
    EXPECT_TRUE(made.object->IsProtocolSupported(B(Dpv1)));
    EXPECT_TRUE(made.object->IsProtocolSupported(B(Dpv1Lower)));
    EXPECT_FALSE(made.object->IsProtocolSupported(B("036D1499-387B-11D4-86E1-00E0987270B")));
}

TEST_F(ChannelTest, GetChannelParametersByTheCallbackAndTheProtocol)
{
    dtmtest::RecordingLogger logger;
    const MadeChannel made = Make(ChannelModeCommunication);
    SetUpAsDevice(made);
    // A tag unlike the template's shows that the document for an unsupported protocol is filled
    // from the channel's current properties.
    made.configuration->SetChannelTag(B("Line 2"));
    auto parameters = [&](const char* protocol) {
        BSTR text = nullptr;
        EXPECT_EQ(made.channel->GetChannelParameters(B("ignored"), B(protocol), &text), S_OK);
        EXPECT_NE(text, nullptr);
        const std::string result = Text(text);
        SysFreeString(text);
        return result;
    };

    // As long as the callback supplies no text of its own, a supported protocol gets the same
    // document as GetParameterXML.
    EXPECT_EQ(parameters(Dpv1Lower), ParameterXml(made));
    EXPECT_TRUE(logger.entries.empty());

    // An unsupported protocol is not refused: the caller still gets a document with the channel's
    // id and tag, and the log gets a warning that names the protocol.
    const std::string fresh = parameters("11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(ValueIn(fresh, "//@fdt:id"), "PROFIBUS DPV1");
    EXPECT_EQ(ValueIn(fresh, "//@fdt:tag"), "Line 2");
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].level, 2);
    EXPECT_EQ(_bstr_t(logger.entries[0].text).toUtf8(),
              "Protocol is not supported. Did you forget to call AddSupportedProtocol()?");
    EXPECT_EQ(_bstr_t(logger.entries[0].details).toUtf8(), "11111111-2222-3333-4444-555555555555");

    // The word is compared without regard to case and turns into an empty, non-null string.
    for (const char* unsupported : {"UNSUPPORTED", "unsupported", "UnSupported"}) {
        callback.parameters = unsupported;
        EXPECT_EQ(parameters(Dpv1), "");
    }
    // Any other text from the device is handed on as it is, even though this one is not an FDT
    // channel document.
    callback.parameters = "<Device/>";
    EXPECT_EQ(parameters(Dpv1), "<Device/>");
}

// Each case breaks one condition and leaves the others in order, so the logged error shows which
// check refused.
TEST_F(ChannelTest, RefusedChannelParametersAnswerFalseSignalTheErrorAndChangeNothing)
{
    struct Case {
        const char* name;
        std::string document;
        const char* protocol;
        bool lockAnswer;
        bool acceptParameters;
        int error;
    };
    // The last number selects the error whose description must be logged. A foreign id and a
    // schema violation share 526, which is 0x20E, the low word of the 0x8004020E that
    // SetParameterXML returns. The slash gives 559, or 0x22F, as in SetChannelTag's 0x8004022F.
    const std::vector<Case> cases = {
        {"other id", ChannelDocument("OTHER", "T"), Dpv1, true, true, 526},
        {"not valid", ChannelDocument(ChannelId, "T", "unknown='1'"), Dpv1, true, true, 526},
        {"slash in tag", ChannelDocument(ChannelId, "a/b"), Dpv1, true, true, 559},
        {"lock refused", ChannelDocument(ChannelId, "T"), Dpv1, false, true, 561},
        {"device refuses", ChannelDocument(ChannelId, "T"), Dpv1, true, false, 569},
        {"protocol", ChannelDocument(ChannelId, "T"), "11111111-2222-3333-4444-555555555555", true, true, 557},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new base and callback for each case start the errors, locks and publications from
        // zero; with shared ones the single expected error would pile up.
        ChannelDtmBase fresh;
        RecordingCallback device;
        const MadeChannel made = MakeChannel(ChannelModeCommunication, &fresh, &handler, &device);
        SetUpAsDevice(made);
        // The refusals are switched on after the setup, so they affect SetChannelParameters alone.
        fresh.persistence.lockAnswer = c.lockAnswer;
        device.acceptParameters = c.acceptParameters;
        dtmtest::RecordingLogger logger;
        VARIANT_BOOL result = VARIANT_TRUE;
        EXPECT_EQ(made.channel->SetChannelParameters(nullptr, B(c.protocol), B(c.document), &result), S_OK);
        EXPECT_EQ(result, VARIANT_FALSE);
        EXPECT_EQ(fresh.errors, std::vector<std::string>{"Channel parameters not accepted"});
        EXPECT_EQ(Stored(fresh, "tag"), "CHANNEL_TAG");
        // A device that refuses must not leave the data set locked, and a refused lock must not be
        // counted as held.
        EXPECT_EQ(fresh.persistence.locks, 0);
        EXPECT_EQ(fresh.published, 0);
        // The expected text is taken from an exception built with the same code, so a reworded
        // description does not break the comparison.
        const _bstr_t description =
            CBaseException(_bstr_t(), static_cast<std::uint16_t>(c.error), _bstr_t()).GetDescription();
        bool logged = false;
        // All entries are searched, because the matching error may be logged together with others.
        for (const auto& entry : logger.entries)
            logged = logged || (entry.level == 1 && _bstr_t(entry.text) == description);
        EXPECT_TRUE(logged) << "error " << c.error;
    }
    VARIANT_BOOL* none = nullptr;
    // With no place to write the answer, the call itself fails instead of returning S_OK and
    // signalling the error.
    EXPECT_EQ(Make(1).channel->SetChannelParameters(nullptr, nullptr, nullptr, none), E_POINTER);
}

TEST_F(ChannelTest, ChannelPathIsTheSystemTagAndTheId)
{
    const MadeChannel made = Make(ChannelModeCommunication);
    SetUpAsDevice(made);
    // A slash is added between the system tag and the id when the tag does not end in one, so
    // "SYS_1" and "SYS_1/" give the same path. The tag changes after the setup, so the path has to
    // be built at each call.
    for (const auto& [systemTag, path] : std::vector<std::pair<std::string, std::string>>{
             {"SYS_1", "SYS_1/PROFIBUS DPV1"}, {"SYS_1/", "SYS_1/PROFIBUS DPV1"}}) {
        base.systemTag = systemTag;
        BSTR text = nullptr;
        EXPECT_EQ(made.channel->GetChannelPath(&text), S_OK);
        EXPECT_EQ(Text(text), path);
        SysFreeString(text);
    }
    EXPECT_EQ(made.channel->GetChannelPath(nullptr), E_POINTER);
}

} // namespace
