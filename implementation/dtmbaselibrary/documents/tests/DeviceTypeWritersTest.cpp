/*
 * Checks the writing side of CDeviceType, starting from an empty device type element. Writers are
 * called in mixed order and the element must still get its children in a fixed sequence, validate,
 * and read back the same from its own text. Further tests repeat calls to show which entries are
 * replaced and which are added, and follow what a copy shares with its source. The last test fills
 * the device information from files and ties the result to the FDT version of the owner and to the
 * recorded log. Two helpers turn nodes into names and attribute lists that can be compared in one
 * step.
 */
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"
#include "implementation/dtmbaselibrary/documents/tests/DocumentTestSupport.h"
#include "implementation/dtmbaselibrary/documents/tests/FakeDtmStatus.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using doctest::Utf8;
using doctest::Validates;

// The element is present but empty. The writers need it, since an object without an element raises
// ClassNotInitialized.
constexpr const char* kEmptyType = "<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType/></FDT>";
constexpr const char* kDpv1 = "036D1499-387B-11D4-86E1-00E0987270B9";
constexpr const char* kHart = "036D1498-387B-11D4-86E1-00E0987270B9";

// Names of the child nodes in document order. A child with a path attribute gets it appended, as
// in "fdt:DeviceIcon(c.ico)", so that icons or bitmaps with the same element name can be told
// apart.
std::vector<std::string> childNames(const msxml::XmlNode& element)
{
    std::vector<std::string> names;
    for (msxml::XmlNode child = element.firstChild(); child; child = child.nextSibling())
        names.push_back(child.nodeName() + (child.getAttribute("path") ? "(" + *child.getAttribute("path") + ")" : ""));
    return names;
}

// Attributes as "name=value;" in their stored order, for example
// "label=Help;documentClassification=help;", so a comparison also fixes the order in which a
// writer sets them.
std::string attributesOf(const msxml::XmlNode& element)
{
    std::string text;
    // Namespace declarations are left out in both forms, "xmlns:fdt" by its prefix and a plain
    // "xmlns" by its name, because a node taken out of its document may carry them.
    for (const msxml::XmlNode& attribute : element.attributes())
        if (attribute.prefix() != "xmlns" && attribute.nodeName() != "xmlns")
            text += attribute.nodeName() + "=" + attribute.nodeValue().value_or("") + ";";
    return text;
}

class DeviceTypeWritersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doctest::UseFixtureSchemas();
        type.ReadFromXML(_bstr_t(kEmptyType));
    }
    // Fetched again for each check, so that it shows the element after the latest writer call.
    msxml::XmlNode element() { return type.GetNode(); }

    dtmtest::RecordingLogger log;
    CDeviceType type;
};

TEST_F(DeviceTypeWritersTest, BuiltOnlyByWritersReadsBackInTheFixedChildOrder)
{
    // Called out of document order on purpose.
    type.AddSupportedDataSetFormat(_bstr_t("ignored"), SupportFull, _bstr_t()); // before a current one: nothing
    // The ignored call must not set the flag. SetUp read the type from text, so it starts out
    // unmodified.
    EXPECT_FALSE(type.IsModified());
    type.AddCurrentDataSetFormat(_bstr_t("DS1"), _bstr_t("first"));
    EXPECT_TRUE(type.IsModified());
    type.AddDeviceBitmap(GraphicStateDevice, _bstr_t("b1.bmp"));
    type.AddDtmDocument(DocumentHelp, 7, DocumentKindFile, _bstr_t("Help"), _bstr_t("help.chm"), _bstr_t());
    // Added before "c.ico" but expected behind it: an icon with a state goes to the front, and the
    // one without a state stays last.
    type.AddDeviceIcon(NoGraphicState, _bstr_t("a.ico"));
    type.AddBusCategory(_bstr_t(kHart), _bstr_t("HART"), ProtocolRequired);
    // A later bitmap is placed in front of an earlier one, so b2.bmp precedes b1.bmp in the
    // result. Documents and bus categories are also expected with the latest first.
    type.AddDeviceBitmap(GraphicStateOem, _bstr_t("b2.bmp"));
    type.AddDeviceIcon(GraphicStateDevice, _bstr_t("c.ico"));
    type.AddDtmDocument(DocumentMiscellaneous, 0, DocumentKindProgram, _bstr_t("Tool"), _bstr_t("/opt/tool"),
                        _bstr_t("--page 2"));
    // Called after most of the other children exist, yet VersionInformation must become the first
    // child.
    type.SetVersionInfo(_bstr_t("Osmarel"), _bstr_t("VELDQUARN"), _bstr_t("1.0"), _bstr_t("2024-03-15"));
    // Supported and required together give one category with two CommunicationTypeEntry children,
    // "supported" before "required". The empty name writes no busCategoryName attribute.
    type.AddBusCategory(_bstr_t(kDpv1), _bstr_t(), ProtocolSupportedAndRequired);
    // Accepted now, because a current format exists. Supported formats are appended, so DS2 stays
    // before DS3 and both follow DS1.
    type.AddSupportedDataSetFormat(_bstr_t("DS2"), SupportPartial, _bstr_t());
    type.AddSupportedDataSetFormat(_bstr_t("DS3"), SupportFull, _bstr_t("third"));
    type.SetDeviceTypeId(1234);
    type.SetSubDeviceType(_bstr_t("sub"));
    type.SetDtmDevTypeID(_bstr_t("Osmarel.DP"));
    type.SetDtmDevTypeIDVersion(2);
    type.SetDeviceTypeInformationFromString(_bstr_t("info"));

    const msxml::XmlNode built = element();
    // Shows the fixed order of the kinds of children, whatever order the writers were called in.
    // The paths make the order within icons and bitmaps visible.
    EXPECT_EQ(childNames(built),
              (std::vector<std::string>{"fdt:VersionInformation", "fdt:BusCategories", "fdt:DeviceIcon(c.ico)",
                                        "fdt:DeviceIcon(a.ico)", "fdt:DtmDocuments", "fdt:DeviceBitmap(b2.bmp)",
                                        "fdt:DeviceBitmap(b1.bmp)", "fdt:DataSetFormats"}));
    const msxml::XmlNode categories = built.selectSingleNode("fdt:BusCategories");
    EXPECT_EQ(attributesOf(categories.firstChild()), std::string("busCategory=") + kDpv1 + ";");
    EXPECT_EQ(attributesOf(categories.firstChild().firstChild()), "communicationType=supported;");
    EXPECT_EQ(attributesOf(categories.firstChild().lastChild()), "communicationType=required;");
    EXPECT_EQ(attributesOf(categories.lastChild()), std::string("busCategory=") + kHart + ";busCategoryName=HART;");
    // The document added last comes first. Language 0 writes no documentLanguageId, while the help
    // document keeps its 7.
    EXPECT_EQ(attributesOf(built.selectSingleNode("fdt:DtmDocuments").firstChild()),
              "label=Tool;documentClassification=miscellaneous;");
    EXPECT_EQ(attributesOf(built.selectSingleNode("fdt:DtmDocuments/fdt:DtmDocument/fdt:DocumentExe")),
              "file=/opt/tool;parameters=--page 2;");
    EXPECT_EQ(attributesOf(built.selectSingleNode("fdt:DtmDocuments").lastChild()),
              "label=Help;documentClassification=help;documentLanguageId=7;");
    std::vector<std::string> formats;
    for (msxml::XmlNode format = built.selectSingleNode("fdt:DataSetFormats").firstChild(); format;
         format = format.nextSibling())
        formats.push_back(format.nodeName() + ":" + attributesOf(format));
    // An empty description of a supported format is still written as an empty attribute, unlike
    // the empty name of a bus category.
    EXPECT_EQ(formats, (std::vector<std::string>{"fdt:Current:dataSetID=DS1;description=first;",
                                                 "fdt:Supported:dataSetID=DS2;levelOfSupport=partial;description=;",
                                                 "fdt:Supported:dataSetID=DS3;levelOfSupport=full;description=third;"}));
    EXPECT_EQ(attributesOf(built.selectSingleNode("fdt:DeviceBitmap")), "deviceGraphicState=oem;path=b2.bmp;");

    // The element validates and reads back identically from its own text.
    const _bstr_t text = type.WriteToXML();
    EXPECT_TRUE(Validates(text)) << Utf8(text);
    // WriteToXML gives the element without an FDT root, and the constructor must accept such a
    // text as well.
    CDeviceType reread(text, nullptr);
    EXPECT_TRUE(reread.IsSameDeviceType(type));
    // Comparing the full text is stricter than IsSameDeviceType: it would also reveal a changed
    // child order or a lost attribute.
    EXPECT_EQ(Utf8(reread.WriteToXML()), Utf8(text));
    EXPECT_EQ(Utf8(reread.GetVerInfo_Name()), "Osmarel");
    EXPECT_EQ(Utf8(reread.GetVerInfo_Date(false)), "2024-03-15");
    EXPECT_EQ(reread.GetDeviceTypeId(), 1234u);
    EXPECT_EQ(reread.GetDtmDevTypeIDVersion(), 2u);
    EXPECT_EQ(Utf8(reread.GetDtmDevTypeID()), "Osmarel.DP");
    EXPECT_EQ(Utf8(reread.GetSubDeviceType()), "sub");
    EXPECT_EQ(Utf8(reread.GetDeviceTypeInformation()), "info");
    EXPECT_EQ(Utf8(reread.GetDeviceIcon(GraphicStateDevice)), "c.ico");
    EXPECT_EQ(Utf8(reread.GetDeviceIcon(NoGraphicState)), "a.ico");
    EXPECT_EQ(Utf8(reread.GetDeviceBitmap(GraphicStateOem)), "b2.bmp");
    EXPECT_EQ(Utf8(reread.GetCurrentDataSetFormat()), "DS1");
    LONG kind = -1;
    _bstr_t label, location, parameters;
    EXPECT_TRUE(reread.GetDtmDocument(DocumentMiscellaneous, 0, kind, label, location, parameters));
    EXPECT_EQ(kind, DocumentKindProgram);
    EXPECT_EQ(Utf8(parameters), "--page 2");
    // The categories built by AddBusCategory must also satisfy the extraction, which depends on
    // their CommunicationTypeEntry children.
    EXPECT_TRUE(Validates(reread.ExtractSupportedProtocols()));
    EXPECT_TRUE(Validates(reread.ExtractRequiredProtocols()));

    // The hint of the early AddSupportedDataSetFormat.
    ASSERT_FALSE(log.entries.empty());
    // Searches the whole log, because traces of loading are recorded beside the hint and its
    // position is of no interest.
    bool hinted = false;
    for (const auto& entry : log.entries)
        hinted = hinted || (entry.level == 1 && entry.text == u"You should call CDeviceType::AddCurrentDataSetFormat first.");
    EXPECT_TRUE(hinted);
}

TEST_F(DeviceTypeWritersTest, IconsBitmapsAndRepeatedCalls)
{
    // There is room for one icon without a state: "b" replaces "a", and later "d" replaces "b"
    // while "c" with its state stays in front.
    type.AddDeviceIcon(NoGraphicState, _bstr_t("a"));
    type.AddDeviceIcon(NoGraphicState, _bstr_t("b"));
    EXPECT_EQ(childNames(element()), (std::vector<std::string>{"fdt:DeviceIcon(b)"}));
    type.AddDeviceIcon(GraphicStateDevice, _bstr_t("c"));
    type.AddDeviceIcon(NoGraphicState, _bstr_t("d"));
    EXPECT_EQ(childNames(element()), (std::vector<std::string>{"fdt:DeviceIcon(c)", "fdt:DeviceIcon(d)"}));
    EXPECT_EQ(attributesOf(element().firstChild()), "deviceGraphicState=device;path=c;");

    type.AddDeviceBitmap(NoGraphicState, _bstr_t("p"));
    // A bitmap without a state still gets a deviceGraphicState attribute, with an empty value.
    EXPECT_EQ(attributesOf(element().lastChild()), "deviceGraphicState=;path=p;");

    type.SetVersionInfo(_bstr_t("n1"), _bstr_t(), _bstr_t(), _bstr_t());
    // The second call rewrites the existing element instead of adding one, which the count of one
    // below confirms.
    type.SetVersionInfo(_bstr_t("n2"), _bstr_t("v"), _bstr_t("1"), _bstr_t("d"));
    EXPECT_EQ(childNames(element()).front(), "fdt:VersionInformation");
    EXPECT_EQ(attributesOf(element().firstChild()), "name=n2;vendor=v;version=1;date=d;");
    EXPECT_EQ(element().selectNodes("fdt:VersionInformation").length(), 1u);

    type.AddCurrentDataSetFormat(_bstr_t("one"), _bstr_t("described"));
    // The id is replaced by "two", but an empty description leaves the former one, "described", in
    // place.
    type.AddCurrentDataSetFormat(_bstr_t("two"), _bstr_t());
    EXPECT_EQ(attributesOf(element().selectSingleNode("fdt:DataSetFormats/fdt:Current")),
              "dataSetID=two;description=described;");
    EXPECT_EQ(element().selectNodes("fdt:DataSetFormats/fdt:Current").length(), 1u);

    // The writer takes a negative number and stores "-1" as text. The reader answers an unsigned
    // value, so it raises instead of wrapping around.
    type.SetDtmDevTypeIDVersion(-1);
    EXPECT_EQ(element().getAttribute("dtmDevTypeIDVersion").value_or(""), "-1");
    EXPECT_THROW(type.GetDtmDevTypeIDVersion(), std::runtime_error);
}

TEST_F(DeviceTypeWritersTest, CopiesShareTheElement)
{
    // The element is shared and the flag is not: a later change through type is visible in copy,
    // while copy keeps the flag value it got from CopyTo.
    CDeviceType copy;
    type.CopyTo(copy);
    type.SetSubDeviceType(_bstr_t("changed"));
    EXPECT_EQ(Utf8(copy.GetSubDeviceType()), "changed");
    EXPECT_FALSE(copy.IsModified()); // taken over at the copy
}

TEST_F(DeviceTypeWritersTest, InformationFromFile)
{
    testsupport::TempDir dir;
    // The explicit length of 17 keeps the zero byte: 12 characters, the zero and 4 for "tail". The
    // expected information is the 12 characters before it.
    const std::string content = dir.write("device.gsd", std::string("#Profibus_DP\0tail", 17)).string();
    const std::string empty = dir.write("empty.gsd", "").string();
    // The same word in two encodings. The single byte E4 and the pair C3 A4 must both end up as C3
    // A4 when the attribute is read.
    const std::string latin1 = dir.write("latin1.gsd", "Ger\xE4t").string();
    const std::string utf8 = dir.write("utf8.gsd", "Ger\xC3\xA4t").string();
    // The argument selects the FDT version the status reports: false stands for 1.2 and true for
    // 1.2.1. The path attribute is expected for the latter alone.
    doctest::FakeDtmStatus fdt12(false);
    doctest::FakeDtmStatus fdt121(true);

    // A file, its owner and the attributes that may appear. information and pathWritten are
    // separate because an empty file under 1.2.1 writes the path without any information.
    struct Case {
        const char* name;
        std::string path;
        IDTMStatus* owner;
        const char* information; // nullptr: not written
        bool pathWritten;
    };
    const Case cases[] = {
        {"missing file", (dir / "none.gsd").string(), &fdt121, nullptr, false},
        {"empty under 1.2.1", empty, &fdt121, nullptr, true},
        {"content under 1.2", content, &fdt12, "#Profibus_DP", false},
        {"content without owner", content, nullptr, "#Profibus_DP", false},
        {"content under 1.2.1", content, &fdt121, "#Profibus_DP", true},
        {"Latin-1 content", latin1, nullptr, "Ger\xC3\xA4t", false},
        {"UTF-8 content", utf8, nullptr, "Ger\xC3\xA4t", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by the cases, so it is emptied before the constructor adds its load
        // trace. The entry counts below then belong to this case.
        log.entries.clear();
        CDeviceType target(_bstr_t(kEmptyType), c.owner);
        // The constructor leaves the object modified. Without the reset IsModified would be true
        // even for the missing file, and the check below would say nothing about the call.
        target.ResetModified();
        target.SetDeviceTypeInformationFromFile(_bstr_t(c.path.c_str()));
        const msxml::XmlNode node = target.GetNode();
        // has_value separates an attribute that was not written from an empty one, and it guards
        // the dereference that follows.
        EXPECT_EQ(node.getAttribute("deviceTypeInformation").has_value(), c.information != nullptr);
        if (c.information != nullptr) {
            EXPECT_EQ(*node.getAttribute("deviceTypeInformation"), c.information);
        }
        EXPECT_EQ(node.getAttribute("deviceTypeInformationPath").value_or(""), c.pathWritten ? c.path : "");
        EXPECT_EQ(target.IsModified(), c.information != nullptr || c.pathWritten);
        // Writing neither attribute counts as a failure, which happens for the missing file alone.
        // The empty file writes its path and so logs no failure.
        const bool failed = c.information == nullptr && !c.pathWritten;
        // ASSERT, because back() below must be the failure entry: two entries when the call
        // failed, one otherwise.
        ASSERT_EQ(log.entries.size(), failed ? 2u : 1u); // the load trace, and the failure
        if (failed) {
            EXPECT_EQ(log.entries.back().level, 1);
            EXPECT_EQ(log.entries.back().component, u"");
            // Details and text are joined before the search, so the check does not depend on which
            // of the two fields carries the phrase.
            const std::string details = _bstr_t(log.entries.back().details.c_str()).toUtf8() +
                                        _bstr_t(log.entries.back().text.c_str()).toUtf8();
            EXPECT_NE(details.find("Missing File"), std::string::npos) << details;
        }
    }
}

} // namespace
