/*
 * Checks the information document a DTM hands out: its FDT version, vendor data, schema paths and
 * device types. The fixture loads a small template with a translatable name and one device type,
 * and the tests then change it through CDTMInformationDocumentImpl and look at the live XML or the
 * getters. A last test calls an object without a template and pins which error each call gives.
 */
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/documents/DTMInformationDocumentImpl.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"
#include "implementation/dtmbaselibrary/documents/tests/DocumentTestSupport.h"
#include "implementation/dtmbaselibrary/documents/tests/FakeDtmStatus.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "platform/msxml/XmlNodeList.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace {

using doctest::Raised;
using doctest::Utf8;
using doctest::Validates;

// The name is a key in braces that is replaced by a text of the language table. FDTVersion starts
// without attributes, and one device type is already there, so counts in the tests start at one.
constexpr const char* kTemplate =
    "<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    "<DtmInfo><FDTVersion/>"
    "<fdt:VersionInformation name='{dtmName}' vendor='' version='' date=''/></DtmInfo>"
    "<DtmDeviceTypes><fdt:DtmDeviceType dtmDevTypeID='Template'>"
    "<fdt:VersionInformation name='T' vendor='V' version='1' date='2024-01-01'/></fdt:DtmDeviceType>"
    "</DtmDeviceTypes></FDT>";

// Both arguments go into the XML as they are, so they must not contain quotes or markup
// characters.
std::string deviceTypeText(const char* typeId, const char* name)
{
    return std::string("<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType dtmDevTypeID='") + typeId +
           "'><fdt:VersionInformation name='" + name +
           "' vendor='VELDQUARN' version='1.2' date='2024-03-15'/></fdt:DtmDeviceType></FDT>";
}

class InformationDocument : public ::testing::Test {
protected:
    // The language text and the owner are in place before the template is loaded, because the
    // template contains the key {dtmName}.
    void SetUp() override
    {
        doctest::UseFixtureSchemas();
        language.SetText(_bstr_t("dtmName"), _bstr_t("Osmarel"));
        document.SetOwner(&status);
        document.LoadTemplate(_bstr_t(kTemplate));
    }

    // Selects in the document's live tree, so a change is visible at once without writing and
    // parsing the text.
    msxml::XmlNode Select(const char* selection) { return document.GetDocument().selectSingleNode(selection); }

    // The document holds a pointer to status. Members are destroyed in reverse order, so status
    // has to be declared before document to outlive it.
    dtmtest::MemoryLanguageTable language;
    doctest::FakeDtmStatus status{false};
    CDTMInformationDocumentImpl document;
};

TEST_F(InformationDocument, FdtVersionRoundTrip)
{
    document.SetFdtVersion(1, 2, 1, 0);
    const msxml::XmlNode version = Select("//FDTVersion");
    EXPECT_EQ(version.getAttribute("major").value_or(""), "1");
    EXPECT_EQ(version.getAttribute("minor").value_or(""), "2");
    EXPECT_EQ(version.getAttribute("release").value_or(""), "1");
    EXPECT_EQ(version.getAttribute("build").value_or(""), "0");
    // The outputs start at 9, a value not in the version set above, so a number that was not
    // written would show.
    std::uint32_t major = 9, minor = 9, release = 9, build = 9;
    document.GetFdtVersion(major, minor, release, build);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array<std::uint32_t, 4>{major, minor, release, build}), (std::array<std::uint32_t, 4>{1, 2, 1, 0}));
}

TEST_F(InformationDocument, TwoSchemaPathsNewestFirstAndValid)
{
    document.SetFdtVersion(1, 2, 1, 0);
    document.SetVersionInformation(_bstr_t("Osmarel"), _bstr_t("VELDQUARN"), _bstr_t("1.2"), _bstr_t("2024-03-15"));
    // The first call creates the DtmSchemaPaths element and the second reuses it, putting its path
    // in front: "second" ends up at position 0, "first" at position 1.
    document.AddSchemaPath(_bstr_t("036D1499-387B-11D4-86E1-00E0987270B9"), _bstr_t("/schemas/first"));
    document.AddSchemaPath(_bstr_t("036D1498-387B-11D4-86E1-00E0987270B9"), _bstr_t("/schemas/second"));

    EXPECT_EQ(document.GetDocument().selectNodes("//DtmSchemaPaths").length(), 1u);
    const msxml::XmlNodeList paths = document.GetDocument().selectNodes("//DtmSchemaPaths/DtmSchemaPath");
    ASSERT_EQ(paths.length(), 2u);
    EXPECT_EQ(paths.item(0).getAttribute("fdt:path").value_or(""), "/schemas/second");
    EXPECT_EQ(paths.item(1).getAttribute("fdt:path").value_or(""), "/schemas/first");
    // The paths must directly follow the version information and lie in the information schema's
    // namespace; the full text is validated afterwards.
    EXPECT_EQ(Select("//DtmInfo/fdt:VersionInformation").nextSibling().nodeName(), "DtmSchemaPaths");
    EXPECT_EQ(Select("//DtmSchemaPaths").namespaceURI(), "x-schema:DTMInformationSchema.xml");
    const _bstr_t text = document.GetXML();
    EXPECT_TRUE(Validates(text)) << Utf8(text);
}

TEST_F(InformationDocument, DeviceTypesAppendCountAndCompare)
{
    // Both device types have the same id and differ only in their name, so the comparisons below
    // cannot succeed or fail by id alone.
    CDeviceType first(_bstr_t(deviceTypeText("Osmarel", "Head station").c_str()), nullptr);
    CDeviceType second(_bstr_t(deviceTypeText("Osmarel", "Module").c_str()), nullptr);
    document.AddDeviceType(&first);
    document.AddDeviceType(&second);
    document.AddDeviceType(nullptr);
    // The template's own entry plus two added ones make three; adding null changes nothing.
    ASSERT_EQ(document.GetDeviceTypeCount(), 3);

    CDeviceType at;
    ASSERT_TRUE(document.GetDeviceTypeAt(0, at));
    EXPECT_EQ(at.GetDtmDevTypeID(), _bstr_t("Template"));
    ASSERT_TRUE(document.GetDeviceTypeAt(2, at));
    EXPECT_EQ(at.GetVerInfo_Name(), _bstr_t("Module"));
    // Valid positions are 0 to 2. An index equal to the count returns false and does not raise.
    EXPECT_FALSE(document.GetDeviceTypeAt(3, at));

    // A match needs both id and name: "Other" fails under a known id, and "Module" fails under an
    // unknown id although that name is in the document.
    CDeviceType sameAsFirst(_bstr_t(deviceTypeText("Osmarel", "Head station").c_str()), nullptr);
    CDeviceType otherName(_bstr_t(deviceTypeText("Osmarel", "Other").c_str()), nullptr);
    CDeviceType otherId(_bstr_t(deviceTypeText("Elsewhere", "Module").c_str()), nullptr);
    EXPECT_TRUE(document.ContainsDeviceType(sameAsFirst));
    EXPECT_FALSE(document.ContainsDeviceType(otherName));
    EXPECT_FALSE(document.ContainsDeviceType(otherId));
    EXPECT_EQ(Select("//DtmInfo/fdt:VersionInformation").getAttribute("name").value_or(""), "Osmarel")
        << "the template's key is translated";
}

TEST_F(InformationDocument, WithoutDocument)
{
    // No template is loaded, so each call meets a missing document. The error id depends on the
    // call, and callers that tell failures apart rely on it.
    CDTMInformationDocumentImpl empty;
    struct Case {
        const char* what;
        std::function<void()> work;
        std::uint16_t error;
    } cases[] = {
        {"GetXML", [&] { empty.GetXML(); }, FrameworkError::ClassNotInitialized},
        {"SetFdtVersion", [&] { empty.SetFdtVersion(1, 2, 0, 0); }, FrameworkError::InvalidFunctionArgument},
        {"AddSchemaPath", [&] { empty.AddSchemaPath(_bstr_t("a"), _bstr_t("b")); }, FrameworkError::ComWrapperException},
        {"GetDeviceTypeCount", [&] { empty.GetDeviceTypeCount(); }, FrameworkError::ComWrapperException},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Raised(c.work).GetErrorId(), c.error) << c.what;
    // Asking for the document itself is allowed in this state and gives an empty node.
    EXPECT_FALSE(empty.GetDocument());
}

} // namespace
