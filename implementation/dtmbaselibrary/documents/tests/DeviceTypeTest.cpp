/*
 * Checks the reading side of CDeviceType, which wraps one fdt:DtmDeviceType element and answers
 * questions about it. The fixture loads a rich sample into type before each test, and tests about
 * gaps or odd values load small bodies into objects of their own. Lookups by graphic state,
 * document class or protocol must find the right entry and report a miss without touching
 * unrelated outputs. The tests also follow the modified flag: reading leaves it unset, while the
 * loading constructor and an object without an element report it as set. An element has to be
 * loaded, set or copied in before the accessors can be used.
 */
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"
#include "implementation/dtmbaselibrary/documents/tests/DocumentTestSupport.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using doctest::Raised;
using doctest::Utf8;
using doctest::Validates;

// The entries are chosen to differ: one bus category is supported, one required and one has no
// entry; one icon has a state and one has none; the three documents are a file, a URL and a
// program, and just the first carries a language id.
constexpr const char* kDeviceType =
    "<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    "<fdt:DtmDeviceType manufacturerId='42' deviceTypeId='1234' subDeviceType='sub' deviceTypeInformation='info' "
    "deviceTypeInformationPath='/gsd/ZEV.GSD' dtmDevTypeID='Osmarel' dtmDevTypeIDVersion='3'>"
    "<fdt:VersionInformation name='Osmarel' vendor='VELDQUARN' version='1.2' date='2024-03-15'/>"
    "<fdt:BusCategories>"
    "<fdt:BusCategory busCategory='036D1499-387B-11D4-86E1-00E0987270B9' busCategoryName='Profibus DP/V1'>"
    "<fdt:CommunicationTypeEntry communicationType='supported'/></fdt:BusCategory>"
    "<fdt:BusCategory busCategory='036D1498-387B-11D4-86E1-00E0987270B9'>"
    "<fdt:CommunicationTypeEntry communicationType='required'/></fdt:BusCategory>"
    "<fdt:BusCategory busCategory='036D1497-387B-11D4-86E1-00E0987270B9'/>"
    "</fdt:BusCategories>"
    "<fdt:DeviceIcon deviceGraphicState='device' path='device.ico'/><fdt:DeviceIcon path='plain.ico'/>"
    "<fdt:DtmDocuments>"
    "<fdt:DtmDocument label='Help' documentClassification='help' documentLanguageId='7'>"
    "<fdt:DocumentFile file='help7.chm'/></fdt:DtmDocument>"
    "<fdt:DtmDocument label='Web' documentClassification='technicalDocumentation'>"
    "<fdt:DocumentUrl url='http://127.0.0.1/manual'/></fdt:DtmDocument>"
    "<fdt:DtmDocument label='Tool' documentClassification='miscellaneous'>"
    "<fdt:DocumentExe file='/opt/tool' parameters='-a; rm -rf x'/></fdt:DtmDocument>"
    "</fdt:DtmDocuments>"
    "<fdt:DeviceBitmap path='single.bmp'/>"
    "<fdt:DataSetFormats><fdt:Current dataSetID='DS1' description='first'/></fdt:DataSetFormats>"
    "</fdt:DtmDeviceType></FDT>";

// Wraps the body in a minimal device type without attributes. The body is inserted as it is, so it
// must be well-formed and may use the fdt prefix.
std::string withBody(const std::string& body)
{
    return "<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType>" + body +
           "</fdt:DtmDeviceType></FDT>";
}

class DeviceTypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doctest::UseFixtureSchemas();
        type.ReadFromXML(_bstr_t(kDeviceType));
    }
    // Not handed to type, yet its entries hold the traces of loading. It is therefore built before
    // SetUp calls ReadFromXML.
    dtmtest::RecordingLogger log;
    CDeviceType type;
};

TEST_F(DeviceTypeTest, FixtureValidatesAndReadersAnswer)
{
    EXPECT_TRUE(Validates(_bstr_t(kDeviceType)));
    // Checked before and after the readers, so that a getter which marks the object as modified
    // would be noticed.
    EXPECT_FALSE(type.IsModified());
    EXPECT_EQ(Utf8(type.GetVerInfo_Name()), "Osmarel");
    EXPECT_EQ(Utf8(type.GetVerInfo_Vendor()), "VELDQUARN");
    EXPECT_EQ(Utf8(type.GetVerInfo_Version()), "1.2");
    // With false the stored text is returned as it stands, with true it is formatted as a short
    // date.
    EXPECT_EQ(Utf8(type.GetVerInfo_Date(false)), "2024-03-15");
    EXPECT_EQ(Utf8(type.GetDeviceTypeInformation()), "info");
    EXPECT_EQ(Utf8(type.GetSubDeviceType()), "sub");
    EXPECT_EQ(Utf8(type.GetDeviceTypeInformationPath()), "/gsd/ZEV.GSD");
    EXPECT_EQ(Utf8(type.GetDtmDevTypeID()), "Osmarel");
    EXPECT_EQ(type.GetManufacturerId(), 42u);
    EXPECT_EQ(type.GetDeviceTypeId(), 1234u);
    EXPECT_EQ(type.GetDtmDevTypeIDVersion(), 3u);
    EXPECT_EQ(Utf8(type.GetCurrentDataSetFormat()), "DS1");
    EXPECT_FALSE(type.IsModified());
}

TEST_F(DeviceTypeTest, ShortDateFollowsTheUserLocale)
{
    // Pins the locale so the expected text does not depend on the machine. In the C locale
    // 2024-03-15 is written month first with a two-digit year, 03/15/24.
    testsupport::ScopedEnv all("LC_ALL", "C");
    EXPECT_EQ(Utf8(type.GetVerInfo_Date(true)), "03/15/24");
    CDeviceType odd;
    // "soon" cannot be converted to a date, so the short form raises, while the raw form still
    // hands the text through.
    odd.ReadFromXML(_bstr_t(withBody("<fdt:VersionInformation name='n' date='soon'/>").c_str()));
    EXPECT_THROW(odd.GetVerInfo_Date(true), _com_error);
    EXPECT_EQ(Utf8(odd.GetVerInfo_Date(false)), "soon");
}

TEST_F(DeviceTypeTest, IconsAndBitmapsByState)
{
    EXPECT_EQ(Utf8(type.GetDeviceIcon(GraphicStateDevice)), "device.ico");
    // With several icons the state must match. The icon without a state is not a fallback for a
    // state nobody offers, so the answer is empty.
    EXPECT_EQ(Utf8(type.GetDeviceIcon(GraphicStateDiagnosis)), "");
    EXPECT_EQ(Utf8(type.GetDeviceIcon(NoGraphicState)), "plain.ico");
    // A single bitmap without a state serves only the empty state; a single icon serves all.
    EXPECT_EQ(Utf8(type.GetDeviceBitmap(NoGraphicState)), "single.bmp");
    EXPECT_EQ(Utf8(type.GetDeviceBitmap(GraphicStateDevice)), "");
    CDeviceType single;
    single.ReadFromXML(_bstr_t(withBody("<fdt:DeviceIcon path='only.ico'/>").c_str()));
    // One lone icon without a state answers for whatever state is asked, in contrast to the lone
    // bitmap above.
    for (LONG state : {0, 1, 2, 3})
        EXPECT_EQ(Utf8(single.GetDeviceIcon(state)), "only.ico") << state;
    // Reading again replaces the former content. A lone icon that names a state serves that state
    // and no other.
    single.ReadFromXML(_bstr_t(withBody("<fdt:DeviceIcon deviceGraphicState='oem' path='oem.ico'/>").c_str()));
    EXPECT_EQ(Utf8(single.GetDeviceIcon(GraphicStateOem)), "oem.ico");
    EXPECT_EQ(Utf8(single.GetDeviceIcon(GraphicStateDevice)), "");
    // The lookups above that found nothing must not have logged anything at another level, so an
    // empty answer counts as normal.
    for (const auto& entry : log.entries)
        EXPECT_EQ(entry.level, 5); // only the load traces
}

TEST_F(DeviceTypeTest, DocumentsByClassificationAndLanguage)
{
    // One query and its expected outputs. When nothing is found, kind and parameters must keep the
    // values they had before the call.
    struct Case {
        LONG classification;
        ULONG language;
        bool found;
        LONG kind;
        const char* label;
        const char* location;
        const char* parameters;
    };
    // Language 0 means no filter: the help document with id 7 is found for 0 and for 7 but not for
    // 8. An unknown classification such as 99 is a plain miss and not an error.
    const Case cases[] = {
        {DocumentHelp, 0, true, DocumentKindFile, "Help", "help7.chm", "unchanged"},
        {DocumentHelp, 7, true, DocumentKindFile, "Help", "help7.chm", "unchanged"},
        {DocumentHelp, 8, false, -1, "", "", "unchanged"},
        // Documents carry language ids, so with a language only documents of that language match.
        {DocumentTechnical, 7, false, -1, "", "", "unchanged"},
        {DocumentTechnical, 0, true, DocumentKindUrl, "Web", "http://127.0.0.1/manual", "unchanged"},
        {DocumentMiscellaneous, 0, true, DocumentKindProgram, "Tool", "/opt/tool", "-a; rm -rf x"},
        {DocumentOrderingInformation, 0, false, -1, "", "", "unchanged"},
        {99, 0, false, -1, "", "", "unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classification << "/" << c.language);
        // Set anew for each case, so an output left untouched is recognizable: -1 stays after a
        // miss, and "unchanged" stays unless the document is a program.
        LONG kind = -1;
        _bstr_t label, location, parameters("unchanged");
        EXPECT_EQ(type.GetDtmDocument(c.classification, c.language, kind, label, location, parameters), c.found);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(Utf8(label), c.label);
        EXPECT_EQ(Utf8(location), c.location);
        EXPECT_EQ(Utf8(parameters), c.parameters);
    }
}

TEST_F(DeviceTypeTest, ProtocolDocumentsValidate)
{
    // Supported protocols are taken first, because extracting the required ones below writes into
    // the element. Just the category with a "supported" entry may appear.
    const _bstr_t supported = type.ExtractSupportedProtocols();
    EXPECT_TRUE(Validates(supported)) << Utf8(supported);
    EXPECT_NE(Utf8(supported).find("036D1499"), std::string::npos);
    EXPECT_EQ(Utf8(supported).find("036D1498"), std::string::npos);

    // The first call adds a "required" entry to the category that had none. The second call must
    // then find that entry and not add or list the category again.
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        const std::string required = Utf8(type.ExtractRequiredProtocols());
        EXPECT_TRUE(Validates(_bstr_t(required.c_str()))) << required;
        EXPECT_EQ(required.find("036D1499"), std::string::npos);
        // The category without entries is listed once, now with a "required" entry.
        const auto first = required.find("036D1497");
        // Must stop the test on a miss: npos + 1 wraps to 0, and the search below would start over
        // from the beginning.
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(required.find("036D1497", first + 1), std::string::npos);
    }
    EXPECT_NE(Utf8(type.WriteToXML()).find("036D1497-387B-11D4-86E1-00E0987270B9\"><fdt:CommunicationTypeEntry "
                                          "communicationType=\"required\"/>"),
              std::string::npos);
    // The entry added by the extraction is visible in the written text, yet it does not count as a
    // modification.
    EXPECT_FALSE(type.IsModified());

    CDeviceType none;
    // A category without entries is no supported protocol, so the first extraction raises, but it
    // passes as a required one. With no category at all the required extraction raises too.
    none.ReadFromXML(_bstr_t(withBody("<fdt:BusCategories><fdt:BusCategory busCategory="
                                      "'036D1497-387B-11D4-86E1-00E0987270B9'/></fdt:BusCategories>")
                                 .c_str()));
    EXPECT_EQ(Raised([&] { none.ExtractSupportedProtocols(); }).GetErrorId(), FrameworkError::NoProtocolsAvailable);
    EXPECT_TRUE(Validates(none.ExtractRequiredProtocols()));
    CDeviceType empty;
    empty.ReadFromXML(_bstr_t(withBody("").c_str()));
    EXPECT_EQ(Raised([&] { empty.ExtractRequiredProtocols(); }).GetErrorId(), FrameworkError::NoProtocolsAvailable);
}

// Missing values are not treated alike: the manufacturer id and the version name raise, while
// version, date and current data set format come back empty.
TEST_F(DeviceTypeTest, MissingValues)
{
    CDeviceType bare;
    bare.ReadFromXML(_bstr_t(withBody("").c_str()));
    EXPECT_THROW(bare.GetManufacturerId(), std::invalid_argument);
    EXPECT_EQ(Raised([&] { bare.GetVerInfo_Name(); }).GetErrorId(), FrameworkError::InvalidXPath);
    EXPECT_EQ(Utf8(bare.GetVerInfo_Version()), "");
    // An absent date skips the conversion, so the short form gives an empty text here instead of
    // raising as it does for "soon".
    EXPECT_EQ(Utf8(bare.GetVerInfo_Date(true)), "");
    EXPECT_EQ(Utf8(bare.GetCurrentDataSetFormat()), "");
}

TEST_F(DeviceTypeTest, LoadingAndNodes)
{
    // The text is well-formed but holds no device type. It raises the same error id as the broken
    // "<FDT" below.
    const CBaseException e = Raised([] { CDeviceType bad(_bstr_t("<FDT/>"), nullptr); });
    EXPECT_EQ(e.GetErrorId(), FrameworkError::InvalidXmlFormat);
    // rfind with position 0 tests for a prefix, so the location must start with this text, while
    // the line number behind the colon stays open.
    EXPECT_EQ(Utf8(e.GetLocation()).rfind("CDeviceType::ReadFromXML (DeviceType:", 0), 0u);
    EXPECT_EQ(Raised([] { CDeviceType bad(_bstr_t("<FDT"), nullptr); }).GetErrorId(), FrameworkError::InvalidXmlFormat);

    // The first of two device types; the constructor leaves it modified.
    const std::string two = "<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType dtmDevTypeID='a'/>"
                            "<fdt:DtmDeviceType dtmDevTypeID='b'/></FDT>";
    CDeviceType first(_bstr_t(two.c_str()), nullptr);
    EXPECT_TRUE(first.IsModified());
    EXPECT_EQ(Utf8(first.GetDtmDevTypeID()), "a");
    // The written text starts with the element itself; the surrounding FDT root is not part of it.
    EXPECT_EQ(Utf8(first.WriteToXML()).rfind("<fdt:DtmDeviceType", 0), 0u);

    // The node has no parent, so it can be given to another object together with its owner
    // document. SetNode leaves the modified flag unset, unlike the constructor above.
    const msxml::XmlNode copy = type.GetNode();
    EXPECT_FALSE(copy.parentNode());
    CDeviceType wrapped;
    wrapped.SetNode(copy.ownerDocument(), copy, nullptr);
    EXPECT_FALSE(wrapped.IsModified());
    EXPECT_TRUE(wrapped.IsSameDeviceType(type));
    EXPECT_FALSE(first.IsSameDeviceType(type));
}

TEST_F(DeviceTypeTest, WithoutElementEveryAccessorRaises528)
{
    CDeviceType empty;
    EXPECT_TRUE(empty.IsModified());
    // Output arguments for GetDtmDocument. The lambdas capture them by reference, so they have to
    // be declared before the array.
    LONG kind = 0;
    _bstr_t a, b, c;
    // std::function gives the lambdas one common type for the loop. Readers and writers are mixed
    // because both need a loaded element and must raise the same error.
    const std::function<void()> calls[] = {
        [&] { empty.WriteToXML(); },
        [&] { empty.GetNode(); },
        [&] { empty.GetVerInfo_Name(); },
        [&] { empty.GetManufacturerId(); },
        [&] { empty.GetDeviceIcon(0); },
        [&] { empty.GetDtmDocument(0, 0, kind, a, b, c); },
        [&] { empty.ExtractRequiredProtocols(); },
        [&] { empty.SetSubDeviceType(_bstr_t("x")); },
        [&] { empty.SetDtmDevTypeID(_bstr_t("x")); },
        [&] { empty.AddSupportedDataSetFormat(_bstr_t("x"), 0, _bstr_t()); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(Raised(call).GetErrorId(), FrameworkError::ClassNotInitialized);
    // Copying into an object needs no element.
    type.CopyTo(empty);
    // The copy supplies the element that was missing, so a call that raised in the loop now
    // answers.
    EXPECT_EQ(Utf8(empty.GetVerInfo_Name()), "Osmarel");
}

} // namespace
