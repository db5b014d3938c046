/*
 * Tests the conversion of documents for frame applications that speak FDT 1.2: the tag filter
 * strips or rewrites what that version's schemas do not accept, and the log records the edits.
 * Most filter tests take a text, run one filter operation on it in place, then compare the log
 * entries and the remaining nodes. The extender tests cover the unfiltered FDT 1.2.1 case, the
 * validate, filter, validate again sequence of AdaptToFrameVersion, and the table of callbacks
 * allowed in a state. Tests that validate swap the process-wide schema cache for the FDT 1.2 one
 * and restore it on leaving.
 */
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/documents/FdtVersionExtender.h"
#include "implementation/dtmbaselibrary/documents/tests/DocumentTestSupport.h"
#include "implementation/dtmbaselibrary/documents/tests/FakeDtmStatus.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "platform/msxml/XmlNodeList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using doctest::Utf8;

// Reports a frame that is not FDT 1.2.1. The tag comes back as the component of the log entries,
// and state can be changed between calls for the callback table.
class TaggedStatus : public doctest::FakeDtmStatus {
public:
    TaggedStatus() : FakeDtmStatus(false) {}
    long GetState() override { return state; }
    _bstr_t GetTag() override { return _bstr_t("HEAD_1"); }
    long state = 0;
};

// Read as binary so that line ends stay as stored. A file that can't be opened gives empty text
// and no error here, so a wrong path shows up later as a failed check.
_bstr_t fixture(const char* name)
{
    std::ifstream in(std::filesystem::path(ZX_DOCUMENT_FDT121_FIXTURES) / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return _bstr_t(text.str().c_str());
}

// Puts the FDT 1.2 fixture schemas in place of the process-wide schema cache while it lives.
class Fdt12Schemas {
public:
    // The old cache is kept before the loader lets go of it, and released before the FDT 1.2
    // directory is added, so the new schemas do not join those already loaded.
    Fdt12Schemas() : saved_(GetXMLLoader().GetSchemaCache())
    {
        GetXMLLoader().ReleaseSchemaCache();
        GetXMLLoader().AddSchemaDirectory(_bstr_t(ZX_DOCUMENT_SCHEMAS_FDT12), true);
    }
    // Runs on an early return from a failed ASSERT too, so the next test gets its usual schemas
    // back.
    ~Fdt12Schemas() { GetXMLLoader().SetSchemaCache(saved_); }
    // A copy would restore the saved cache a second time, possibly while another test's schemas
    // are in use.
    Fdt12Schemas(const Fdt12Schemas&) = delete;
    Fdt12Schemas& operator=(const Fdt12Schemas&) = delete;

private:
    std::shared_ptr<msxml::XdrSchemaCollection> saved_;
};

bool validates(const _bstr_t& text)
{
    try {
        GetXMLLoader().Validate(_bstr_t("test"), text, true);
        return true;
    } catch (const CBaseException&) {
        return false;
    }
}

using Entries = std::vector<std::pair<long, std::string>>;

// Keeps the level and text of each entry in order, so one comparison covers the whole log;
// component and location are checked separately.
Entries entriesOf(const dtmtest::RecordingLogger& logger)
{
    Entries entries;
    for (const auto& entry : logger.entries)
        entries.emplace_back(entry.level, Utf8(_bstr_t(entry.text)));
    return entries;
}

// A parse failure is reported but does not stop the test; the caller then works on whatever
// document is left.
msxml::XmlDocument parsed(const _bstr_t& text)
{
    msxml::XmlDocument document;
    EXPECT_TRUE(document.loadXml16(text.view()));
    return document;
}

class TagFilter : public ::testing::Test {
protected:
    // The order of these members matters: the extender takes the address of status, and filter
    // refers to the object that the extender hands out.
    TaggedStatus status;
    CFdtVersionExtender_1_2 extender{&status};
    CXMLTagFilterBase& filter = *extender.GetTagFilter();
};

TEST_F(TagFilter, ParameterDocumentFailsFdt12ValidationAndPassesAfterTheFilter)
{
    Fdt12Schemas schemas;
    _bstr_t text = fixture("ParameterDocument.xml");
    // Proves that the fixture really breaks the FDT 1.2 schemas; otherwise the validation after
    // the filter would show nothing.
    ASSERT_FALSE(validates(text));
    dtmtest::RecordingLogger logger;
    filter.FilterParameterDocument(text);
    EXPECT_TRUE(validates(text)) << Utf8(text);

    // Compared as a sequence, so a missing, additional or reordered entry fails the test. Repeated
    // lines stand for separate edits: two fdt:DeviceIcon elements are removed here, one after the
    // other.
    const Entries expected = {
        {3, "Removed attribute \"fdt:modifiedInDevice\" from node \"FDT\" in ParameterDocument"},
        {3, "Removed attribute \"deviceTypeInformationPath\" from node \"fdt:DtmDeviceType\" in fdt:DtmDeviceType"},
        {3, "Removed attribute \"classificationId\" from node \"fdt:DtmDeviceType\" in fdt:DtmDeviceType"},
        {3, "Removed attribute \"dtmDevTypeID\" from node \"fdt:DtmDeviceType\" in fdt:DtmDeviceType"},
        {3, "Removed attribute \"dtmDevTypeIDVersion\" from node \"fdt:DtmDeviceType\" in fdt:DtmDeviceType"},
        {3, "Removed element \"fdt:DeviceIcon\" from fdt:DtmDeviceType"},
        {3, "Removed element \"fdt:DeviceIcon\" from fdt:DtmDeviceType"},
        {3, "Removed element \"fdt:DtmDocuments\" from fdt:DtmDeviceType"},
        {3, "Removed element \"fdt:DeviceBitmap\" from fdt:DtmDeviceType"},
        {3, "Removed element \"fdt:DataSetFormats\" from fdt:DtmDeviceType"},
        {3, "Removed element \"fdt:ChannelInformation\" from ParameterDocument"},
        {2, "Removed element \"BusInformation\" from ParameterDocument"},
        {3, "Removed attribute \"fdt:busCategory\" from node \"BusInformation\" in ParameterDocument"},
        {3, "Removed element \"fdt:BusRedundancy\" from ParameterDocument"},
        {2, "Removed element \"SlaveAddress\" from ParameterDocument"},
    };
    EXPECT_EQ(entriesOf(logger), expected);
    // Fatal, because the entries are indexed below.
    ASSERT_FALSE(logger.entries.empty());
    EXPECT_EQ(Utf8(_bstr_t(logger.entries[0].component)), "HEAD_1");
    // Compared up to the colon, so whatever the location says after it may change freely.
    EXPECT_EQ(Utf8(_bstr_t(logger.entries[0].location)).rfind("CXMLTagFilterBase::RemoveXMLAttribute (XMLTagFilter:", 0),
              0u);
    EXPECT_EQ(Utf8(_bstr_t(logger.entries[5].location)).rfind("CXMLTagFilterBase::RemoveXMLElement (XMLTagFilter:", 0),
              0u);

    const msxml::XmlDocument result = parsed(text);
    // Two icons were removed, yet the one with plain.ico is still there: the filter chooses among
    // elements of the same name.
    EXPECT_EQ(result.selectSingleNode("//fdt:DeviceIcon").getAttribute("path").value_or(""), "plain.ico");
    // One BusInformation element was logged as removed, but another survives with its
    // MasterSlaveBus, having lost just its fdt:busCategory attribute and unsupported children.
    EXPECT_TRUE(result.selectSingleNode("//BusInformation/MasterSlaveBus"));
}

TEST_F(TagFilter, InformationDocumentFailsFdt12ValidationAndPassesAfterTheFilter)
{
    Fdt12Schemas schemas;
    _bstr_t text = fixture("InformationDocument.xml");
    ASSERT_FALSE(validates(text));
    dtmtest::RecordingLogger logger;
    filter.FilterInformationDocument(text);
    EXPECT_TRUE(validates(text)) << Utf8(text);

    // deviceTypeInformationPath appears twice because the fixture has two device types. The
    // entries of the first include no classificationId, those of the second do. Icons are treated
    // in two ways: one loses its deviceGraphicState attribute and stays, another is removed whole.
    const Entries expected = {
        {3, "Removed element \"DtmSchemaPaths\" from InformationDocument"},
        {3, "Removed attribute \"release\" from node \"FDTVersion\" in InformationDocument"},
        {3, "Removed attribute \"build\" from node \"FDTVersion\" in InformationDocument"},
        {3, "Removed attribute \"deviceTypeInformationPath\" from node \"fdt:DtmDeviceType\" in fdt:DtmDeviceType"},
        {3, "Removed attribute \"dtmDevTypeID\" from node \"fdt:DtmDeviceType\" in fdt:DtmDeviceType"},
        {3, "Removed attribute \"dtmDevTypeIDVersion\" from node \"fdt:DtmDeviceType\" in fdt:DtmDeviceType"},
        {3, "Removed attribute \"deviceGraphicState\" from node \"fdt:DeviceIcon\" in fdt:DtmDeviceType"},
        {3, "Removed element \"fdt:DeviceIcon\" from fdt:DtmDeviceType"},
        {3, "Removed attribute \"deviceTypeInformationPath\" from node \"fdt:DtmDeviceType\" in fdt:DtmDeviceType"},
        {3, "Removed attribute \"classificationId\" from node \"fdt:DtmDeviceType\" in fdt:DtmDeviceType"},
        {3, "Removed attribute \"dtmDevTypeID\" from node \"fdt:DtmDeviceType\" in fdt:DtmDeviceType"},
        {3, "Removed attribute \"dtmDevTypeIDVersion\" from node \"fdt:DtmDeviceType\" in fdt:DtmDeviceType"},
        {3, "Removed element \"fdt:DeviceBitmap\" from fdt:DtmDeviceType"},
    };
    EXPECT_EQ(entriesOf(logger), expected);
    // The release and build attributes are gone, while major and minor must survive. The node is
    // read after its temporary document has been destroyed, so it has to keep the tree alive by
    // itself.
    const msxml::XmlNode version = parsed(text).selectSingleNode("//FDTVersion");
    EXPECT_EQ(version.getAttribute("major").value_or(""), "1");
    EXPECT_EQ(version.getAttribute("minor").value_or(""), "2");
    EXPECT_EQ(parsed(text).selectSingleNode("//fdt:DeviceIcon").getAttribute("path").value_or(""), "device.ico");
}

// Works without the FDT 1.2 schemas and checks single nodes instead of validating the result.
TEST_F(TagFilter, FunctionsDocumentStandardFunctionsBecomePlainFunctions)
{
    _bstr_t text = fixture("FunctionsDocument.xml");
    dtmtest::RecordingLogger logger;
    filter.FilterFunctionsDocument(text);
    const msxml::XmlDocument result = parsed(text);

    EXPECT_FALSE(result.documentElement().getAttribute("defaultFunctionId"));
    // One StandardFunctions and one StandardFunction element remain, so the conversion goes by the
    // application id and not by the element name alone.
    EXPECT_EQ(result.selectNodes("//StandardFunctions").length(), 1u) << "the one with another id stays";
    EXPECT_EQ(result.selectNodes("//StandardFunction").length(), 1u) << Utf8(text);
    EXPECT_EQ(result.selectNodes("//*[@moduleId]").length(), 0u);

    // The converted function is found by its new label. Its printableStandardFunction attribute
    // has become printable, its ApplicationId child is gone, and functionId is carried over as 1.
    const msxml::XmlNode identify = result.selectSingleNode("//Function[@label='fdtIdentify']");
    ASSERT_TRUE(identify) << Utf8(text);
    EXPECT_EQ(identify.getAttribute("printable").value_or(""), "true");
    EXPECT_FALSE(identify.getAttribute("printableStandardFunction"));
    EXPECT_FALSE(identify.selectSingleNode("appId:ApplicationId"));
    EXPECT_EQ(identify.getAttribute("functionId").value_or(""), "1");

    // The group element is converted as well, from StandardFunctions to Functions, and its
    // converted child stays nested inside it.
    const msxml::XmlNode mainOperation = result.selectSingleNode("//Functions[@label='fdtMainOperation']");
    ASSERT_TRUE(mainOperation);
    EXPECT_FALSE(mainOperation.selectSingleNode("appId:ApplicationId"));
    const msxml::XmlNode network = mainOperation.selectSingleNode("Function[@label='fdtNetworkManagement']");
    ASSERT_TRUE(network);
    EXPECT_EQ(network.getAttribute("resizable").value_or(""), "false");

    // Of the application ids listed under plain functions, a single one is left, the one with the
    // value "other".
    const msxml::XmlNodeList ids = result.selectNodes("//Function/appId:FDTApplicationIds/appId:ApplicationId");
    ASSERT_EQ(ids.length(), 1u);
    EXPECT_EQ(ids.item(0).getAttribute("applicationId").value_or(""), "other");

    // Looks for the entry anywhere in the log, so the order and number of the other entries are
    // left open.
    bool replacedLogged = false;
    for (const auto& [level, entry] : entriesOf(logger))
        replacedLogged |= level == 2 && entry == "Replaced element \"StandardFunction\" with \"Function\" from "
                                                 "FunctionsDocument";
    EXPECT_TRUE(replacedLogged);
}

// The filter goes by the value of classificationId, not just its name: the fixtures lose the
// attribute from some device types, but a value outside the list is kept.
TEST_F(TagFilter, ClassificationOutsideTheFdt121ListStays)
{
    _bstr_t text("<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDeviceTypes>"
                 "<fdt:DtmDeviceType classificationId='vendorOwn'/></DtmDeviceTypes></FDT>");
    filter.FilterInformationDocument(text);
    EXPECT_EQ(parsed(text).selectSingleNode("//fdt:DtmDeviceType").getAttribute("classificationId").value_or(""),
              "vendorOwn");
}

TEST_F(TagFilter, FailedEditsAreLoggedAndTheRestGoesOn)
{
    // Has neither DtmSchemaPaths nor FDTVersion, whose edits come first in the log of the full
    // information document. Here the first two entries are errors of level 1, and the dtmDevTypeID
    // attribute further on is removed all the same.
    _bstr_t text("<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDeviceTypes>"
                 "<fdt:DtmDeviceType dtmDevTypeID='x'/></DtmDeviceTypes></FDT>");
    dtmtest::RecordingLogger logger;
    filter.FilterInformationDocument(text);
    ASSERT_GE(logger.entries.size(), 2u);
    EXPECT_EQ(logger.entries[0].level, 1);
    EXPECT_EQ(logger.entries[1].level, 1);
    EXPECT_FALSE(parsed(text).selectSingleNode("//fdt:DtmDeviceType").getAttribute("dtmDevTypeID"));
}

TEST_F(TagFilter, TextThatIsNotXmlStaysWithOneErrorEntry)
{
    // Runs the three operations through member pointers on the same filter, with a new logger and
    // text each time, so no entries carry over from one to the next.
    for (auto operation : {&CXMLTagFilterBase::FilterParameterDocument, &CXMLTagFilterBase::FilterInformationDocument,
                           &CXMLTagFilterBase::FilterFunctionsDocument}) {
        dtmtest::RecordingLogger logger;
        _bstr_t text("<FDT><unclosed></FDT>");
        (filter.*operation)(text);
        // The text is handed back exactly as it came, not emptied or cut short.
        EXPECT_EQ(text, _bstr_t("<FDT><unclosed></FDT>"));
        // Counts level 1 entries; entries of other levels would not fail the test.
        long errors = 0;
        for (const auto& entry : logger.entries)
            errors += entry.level == 1 ? 1 : 0;
        EXPECT_EQ(errors, 1);
    }
}

TEST(FdtVersionExtender, Fdt121FilterChangesNothing)
{
    TaggedStatus status;
    CFdtVersionExtender_1_2_1 extender(&status);
    // The FDT 1.2.1 extender answers 1 here, while the FDT 1.2 one answers 0 in the callback test.
    EXPECT_EQ(extender.GetFdtVersion(), 1u);
    const _bstr_t original = fixture("ParameterDocument.xml");
    _bstr_t text = original;
    dtmtest::RecordingLogger logger;
    // The same operations run on one text in turn, and the comparison at the end covers all three.
    extender.GetTagFilter()->FilterParameterDocument(text);
    extender.GetTagFilter()->FilterInformationDocument(text);
    extender.GetTagFilter()->FilterFunctionsDocument(text);
    EXPECT_EQ(text, original);
    EXPECT_TRUE(logger.entries.empty());
}

// Documents leave the DTM validated first; only one that fails is filtered and validated again.
TEST(FdtVersionExtender, AdaptToFrameVersionFiltersOnlyADocumentThatFailsValidation)
{
    Fdt12Schemas schemas;
    TaggedStatus status;
    CFdtVersionExtender_1_2 fdt12(&status);
    // Names the caller; the text turns up again in the message of the exception raised at the end
    // of the test.
    const _bstr_t location("CDTMBase::_GetParameters (DTMBase:1)");
    for (const auto& [name, filter] :
         {std::pair{"ParameterDocument.xml", &CXMLTagFilterBase::FilterParameterDocument},
          std::pair{"InformationDocument.xml", &CXMLTagFilterBase::FilterInformationDocument}}) {
        SCOPED_TRACE(name);
        _bstr_t text = fixture(name);
        dtmtest::RecordingLogger logger;
        // The text is changed in place, so after this call it holds the filtered document, which
        // the second pass below reuses as a valid one.
        AdaptToFrameVersion(fdt12, filter, text, location);
        EXPECT_TRUE(validates(text));
        EXPECT_FALSE(logger.entries.empty()) << "the filter logged its changes";

        // A valid document passes unchanged, without the filter.
        const _bstr_t valid = text;
        // A fresh recorder, so that the edits logged in the first pass do not count against the
        // second.
        dtmtest::RecordingLogger quiet;
        AdaptToFrameVersion(fdt12, filter, text, location);
        EXPECT_EQ(text, valid);
        EXPECT_TRUE(quiet.entries.empty());
    }

    // The FDT 1.2.1 extender's filter changes nothing, so the second validation fails and raises.
    CFdtVersionExtender_1_2_1 fdt121(&status);
    // Loaded anew, because the loop's texts have already been filtered. The FDT 1.2 schemas are
    // still in place, so this fixture fails validation both before and after the filter that does
    // nothing.
    const _bstr_t original = fixture("ParameterDocument.xml");
    _bstr_t text = original;
    const CBaseException raised =
        Raised([&] { AdaptToFrameVersion(fdt121, &CXMLTagFilterBase::FilterParameterDocument, text, location); });
    EXPECT_EQ(raised.GetErrorId(), FrameworkError::InvalidXmlFormat);
    EXPECT_NE(Utf8(raised.GetMessage()).find("CDTMBase::_GetParameters (DTMBase:1)"), std::string::npos);
    // The failed call leaves the caller's text as it was.
    EXPECT_EQ(text, original);
}

TEST(FdtVersionExtender, CallbackTable)
{
    TaggedStatus status;
    CFdtVersionExtender_1_2 fdt12(&status);
    CFdtVersionExtender_1_2_1 fdt121(&status);
    EXPECT_EQ(fdt12.GetFdtVersion(), 0u);
    EXPECT_EQ(Utf8(fdt12.GetCallbackName(13)), "IDtmEvents::OnPreparedToRelease");
    EXPECT_EQ(Utf8(fdt121.GetCallbackName(29)), "IDtmSingleInstanceDataAccessEvents");
    // Index 29 still has a name; 30 has none and gets the placeholder text instead of an error.
    EXPECT_EQ(Utf8(fdt121.GetCallbackName(30)), "? Unknown Condition ?");

    // Each row reads callback, state, expected answer: {13, 11, true} and {13, 7, false} mean that
    // callback 13 is allowed in state 11 but not in 7. The unnamed callback 30 is refused in state
    // 7, and callback 5 is refused in states 12 and -1.
    struct Case {
        std::uint32_t callback;
        long state;
        bool allowed;
    } cases[] = {
        {13, 11, true},  {13, 7, false}, {17, 7, true},  {17, 8, false}, {0, 2, true},   {0, 1, false},
        {22, 2, true},   {22, 3, false}, {4, 0, false},  {4, 9, false},  {6, 3, true},   {11, 5, false},
        {11, 10, true},  {27, 5, false}, {27, 8, true},  {19, 4, false}, {19, 5, true},  {30, 7, false},
        {5, 12, false},  {5, -1, false},
    };
    for (const Case& c : cases) {
        // Both extenders point to this status, so a change here has to reach them without building
        // them again.
        status.state = c.state;
        EXPECT_EQ(fdt121.IsCallbackAllowed(c.callback), c.allowed) << c.callback << " in " << c.state;
        // The FDT 1.2 extender allows every row, even those with callback 30 or state -1; the
        // restrictions belong to FDT 1.2.1.
        EXPECT_TRUE(fdt12.IsCallbackAllowed(c.callback));
    }
}

} // namespace
