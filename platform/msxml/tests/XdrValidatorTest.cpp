/*
 * Drives schema validation through XmlDocument: a collection of XDR schemas, keyed by namespace,
 * is attached to a document, and loading or an explicit validate() then checks the text against
 * the schemas its namespaces name. The schemas have to be attached before the load for validation
 * on parse to use them. Many cases start from one conforming document and change a single spot, so
 * a failure can be tied to that change. A document reports its faults through parseError(), while
 * the collection refuses a malformed schema by throwing XmlError.
 */
#include "platform/msxml/XdrSchemaCollection.h"
#include "platform/msxml/XmlConstants.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlError.h"

#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

using namespace msxml;

namespace {

// The attribute types at the top level can be referred to from another schema by a prefix, as the
// parameter schema does with fdt:tag. VersionInformation declares its own inside, and its date may
// be left out.
const char* const kDataTypesSchema = R"(<?xml version='1.0'?>
<Schema name="FDTDataTypesSchema" xmlns="urn:schemas-microsoft-com:xml-data" xmlns:dt="urn:schemas-microsoft-com:datatypes">
	<AttributeType name="tag" dt:type="string"/>
	<AttributeType name="id" dt:type="id"/>
	<AttributeType name="dataSetState" dt:type="enumeration" dt:values="allDataLoaded defaultValuesLoaded"/>
	<ElementType name="VersionInformation" content="empty" model="closed">
		<AttributeType name="name" dt:type="string" required="yes"/>
		<AttributeType name="date" dt:type="date"/>
		<attribute type="name"/>
		<attribute type="date"/>
	</ElementType>
</Schema>)";

// A DtmDevice holds one VersionInformation, then at most one BusInformation, then any number of
// Note, Count and Ref in any order. Defaults are given in two places: none on the attribute type
// of busMasterConfigurationPart, slave on the reference to kind. FDT is open while DtmDevice and
// MasterSlaveBus are closed, which the cases with undeclared names rely on.
const char* const kParameterSchema = R"(<?xml version='1.0'?>
<Schema name="DTMParameterSchema" xmlns="urn:schemas-microsoft-com:xml-data" xmlns:dt="urn:schemas-microsoft-com:datatypes" xmlns:fdt="x-schema:FDTDataTypesSchema.xml">
	<description>A small parameter document</description>
	<AttributeType name="busAddress" dt:type="ui1"/>
	<ElementType name="MasterSlaveBus" content="empty" model="closed">
		<AttributeType name="busMasterConfigurationPart" dt:type="string" default="none"/>
		<attribute type="busAddress" required="yes"/>
		<attribute type="busMasterConfigurationPart"/>
	</ElementType>
	<ElementType name="BusInformation" content="eltOnly" model="closed">
		<element type="MasterSlaveBus"/>
	</ElementType>
	<ElementType name="Note" content="textOnly"/>
	<ElementType name="Count" content="textOnly" dt:type="int"/>
	<ElementType name="Ref" content="empty">
		<AttributeType name="target" dt:type="idref" required="yes"/>
		<attribute type="target"/>
	</ElementType>
	<ElementType name="DtmDevice" content="eltOnly" order="seq" model="closed">
		<AttributeType name="kind" dt:type="enumeration" dt:values="master slave"/>
		<attribute type="fdt:tag" required="yes"/>
		<attribute type="fdt:id"/>
		<attribute type="kind" default="slave"/>
		<element type="fdt:VersionInformation"/>
		<element type="BusInformation" minOccurs="0"/>
		<group order="one" minOccurs="0" maxOccurs="*">
			<element type="Note"/>
			<element type="Count"/>
			<element type="Ref"/>
		</group>
	</ElementType>
	<ElementType name="FDT" content="eltOnly" model="open">
		<attribute type="fdt:dataSetState"/>
		<element type="DtmDevice" maxOccurs="*"/>
	</ElementType>
</Schema>)";

// The fault table counts lines in this text, from 1 for the XML declaration to 6 for Note, Count
// and Ref, so a changed line break shifts the numbers expected there. The attributes kind and
// busMasterConfigurationPart are absent, so that their defaults can be seen.
const char* const kConforming =
    "<?xml version='1.0'?>\n"
    "<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' fdt:dataSetState='allDataLoaded'>\n"
    "\t<DtmDevice fdt:tag='Station 5' fdt:id='d5'>\n"
    "\t\t<fdt:VersionInformation name='Osmarel' date='2026-03-01'/>\n"
    "\t\t<BusInformation><MasterSlaveBus busAddress='5'/></BusInformation>\n"
    "\t\t<Note>first</Note><Count> -3 </Count><Ref target='d5'/><Note/>\n"
    "\t</DtmDevice>\n"
    "</FDT>";

// The keys are the URIs the documents use in their xmlns declarations; the parameter schema
// reaches the other one through the same URI.
std::shared_ptr<XdrSchemaCollection> schemas() {
    auto collection = std::make_shared<XdrSchemaCollection>();
    collection->addText("x-schema:FDTDataTypesSchema.xml", kDataTypesSchema);
    collection->addText("x-schema:DTMParameterSchema.xml", kParameterSchema);
    return collection;
}

// Changes the first match alone. A pattern that is missing is recorded as a failure and the text
// comes back unchanged, since replace() at npos would throw std::out_of_range.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

struct Fault {
    const char* what;
    std::string from;
    std::string to;
    // Line in the text after the edit, counted from 1.
    long line;
    std::vector<std::string> reasonParts;
    // The default fits a broken rule; the row with an unknown schema sets its own code.
    int32_t code = kValidation;
};

} // namespace

TEST(XdrValidatorTest, ConformingDocumentValidatesAndGetsItsDefaults) {
    XmlDocument doc;
    doc.setSchemas(schemas());
    ASSERT_TRUE(doc.loadXml(kConforming)) << doc.parseError().reason;
    // The text has no kind attribute, so this value was added by validation.
    EXPECT_EQ(doc.selectSingleNode("//DtmDevice/@kind").nodeValue(), "slave");
    EXPECT_EQ(doc.selectSingleNode("//MasterSlaveBus/@busMasterConfigurationPart").nodeValue(), "none");
    const auto ns = doc.namespaces();
    EXPECT_NE(std::find(ns.begin(), ns.end(), "x-schema:DTMParameterSchema.xml"), ns.end());
    EXPECT_FALSE(doc.validate().failed());

    // Open models take elements and attributes they do not name.
    ASSERT_TRUE(doc.loadXml(replaced(kConforming, "<DtmDevice ", "<x:Extra xmlns:x='urn:x' note='1'/><DtmDevice ")))
        << doc.parseError().reason;
    ASSERT_TRUE(doc.loadXml(replaced(kConforming, "fdt:dataSetState", "other='1' fdt:dataSetState"))) << doc.parseError().reason;
}

TEST(XdrValidatorTest, NonConformingDocumentsFailWithAReadableReason) {
    const Fault faults[] = {
        {"missing required attribute", "fdt:tag='Station 5' ", "", 3, {"Required attribute 'tag'", "DtmDevice"}},
        {"wrong data type", "busAddress='5'", "busAddress='300'", 5, {"busAddress", "300", "ui1"}},
        {"not a number", "<Count> -3 </Count>", "<Count>three</Count>", 6, {"Count", "three", "int"}},
        {"bad date", "date='2026-03-01'", "date='2026-13-01'", 4, {"date", "2026-13-01"}},
        {"value outside the enumeration", "'allDataLoaded'", "'broken'", 2, {"dataSetState", "broken", "allDataLoaded"}},
        {"element out of order", "\t\t<fdt:VersionInformation name='Osmarel' date='2026-03-01'/>\n\t\t<BusInformation><MasterSlaveBus busAddress='5'/></BusInformation>",
         "\t\t<BusInformation><MasterSlaveBus busAddress='5'/></BusInformation>\n\t\t<fdt:VersionInformation name='Osmarel' date='2026-03-01'/>",
         4, {"BusInformation", "unexpected", "DtmDevice"}},
        {"missing required element", "\t\t<fdt:VersionInformation name='Osmarel' date='2026-03-01'/>\n", "", 4, {"BusInformation", "DtmDevice"}},
        {"unknown element in closed model", "<Note>first</Note>", "<Note>first</Note><Extra/>", 6, {"Extra", "unexpected", "DtmDevice"}},
        {"unknown attribute in closed model", "busAddress='5'", "busAddress='5' speed='fast'", 5, {"speed", "MasterSlaveBus"}},
        {"text in element-only content", "<BusInformation>", "<BusInformation>loose text", 5, {"Text", "BusInformation"}},
        {"content in an empty element", "<MasterSlaveBus busAddress='5'/>", "<MasterSlaveBus busAddress='5'>x</MasterSlaveBus>", 5, {"MasterSlaveBus", "empty"}},
        {"undeclared element of the schema", "<DtmDevice ", "<Bogus/><DtmDevice ", 3, {"Bogus", "not declared"}},
        {"reference to a missing id", "target='d5'", "target='d9'", 6, {"d9"}},
        {"schema not in the cache", "xmlns='x-schema:DTMParameterSchema.xml'", "xmlns='x-schema:Unknown.xml'", 2, {"x-schema:Unknown.xml"}, kValidationSchemaMissing},
    };
    // One document serves all rows, so a result left over from the row before would show up here.
    XmlDocument doc;
    doc.setSchemas(schemas());
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        EXPECT_FALSE(doc.loadXml(replaced(kConforming, f.from, f.to)));
        const XmlParseError& e = doc.parseError();
        EXPECT_EQ(e.errorCode, f.code);
        EXPECT_EQ(e.line, f.line) << e.reason;
        EXPECT_FALSE(e.srcText.empty());
        for (const auto& part : f.reasonParts) EXPECT_NE(e.reason.find(part), std::string::npos) << e.reason;
        EXPECT_FALSE(doc.documentElement());
    }
    // Without validation on parse the same document loads.
    doc.setValidateOnParse(false);
    EXPECT_TRUE(doc.loadXml(replaced(kConforming, "busAddress='5'", "busAddress='300'")));
    // Turning off validation on parse does not turn off validate(), which still finds 300 outside
    // ui1.
    EXPECT_TRUE(doc.validate().failed());
}

TEST(XdrValidatorTest, NamespacesAreTheSchemasTheDocumentWasValidatedAgainst) {
    // The vectors are compared whole, so the order counts too: the schema of the document element
    // comes first.
    const std::vector<std::string> validated{"x-schema:DTMParameterSchema.xml", "x-schema:FDTDataTypesSchema.xml"};
    const std::string withForeignDeclaration = replaced(kConforming, "<FDT ", "<FDT xmlns:q='urn:q' ");
    XmlDocument doc;
    doc.setSchemas(schemas());
    ASSERT_TRUE(doc.loadXml(withForeignDeclaration)) << doc.parseError().reason;
    EXPECT_EQ(doc.namespaces(), validated); // urn:q is declared, but no schema of it was used

    // A document that failed validation, or was not validated, names none.
    EXPECT_FALSE(doc.loadXml(replaced(kConforming, "busAddress='5'", "busAddress='300'")));
    EXPECT_TRUE(doc.namespaces().empty());
    doc.setValidateOnParse(false);
    ASSERT_TRUE(doc.loadXml(replaced(kConforming, "busAddress='5'", "busAddress='300'")));
    EXPECT_TRUE(doc.namespaces().empty());
    EXPECT_TRUE(doc.validate().failed());
    EXPECT_TRUE(doc.namespaces().empty());
    // A successful validate() of an unvalidated document names its schemas.
    ASSERT_TRUE(doc.loadXml(withForeignDeclaration));
    // Validation on parse is still off from above, as the setting outlasts a load.
    EXPECT_TRUE(doc.namespaces().empty());
    EXPECT_FALSE(doc.validate().failed());
    EXPECT_EQ(doc.namespaces(), validated);
}

TEST(XdrValidatorTest, LengthBoundsOfTheDataTypesThatCarryThem) {
    // Bounds appear here on an attribute type, on a datatype child and directly on an element
    // type. Code has no dt:type but is still measured, and count carries a bound that has no
    // effect because int has no length.
    const char* const schema = R"(<Schema xmlns="urn:schemas-microsoft-com:xml-data" xmlns:dt="urn:schemas-microsoft-com:datatypes">
	<AttributeType name="tag" dt:type="string" dt:minLength="2" dt:maxLength="4"/>
	<AttributeType name="key" dt:type="bin.hex" dt:maxLength="2"/>
	<AttributeType name="count" dt:type="int" dt:maxLength="1"/>
	<ElementType name="Name" content="textOnly"><datatype dt:type="string" dt:maxLength="3"/></ElementType>
	<ElementType name="Code" content="textOnly" dt:maxLength="2"/>
	<ElementType name="Item" content="eltOnly" model="closed">
		<attribute type="tag"/><attribute type="key"/><attribute type="count"/>
		<element type="Name" minOccurs="0"/><element type="Code" minOccurs="0"/>
	</ElementType>
</Schema>)";
    auto collection = std::make_shared<XdrSchemaCollection>();
    collection->addText("x-schema:Item.xml", schema);
    struct Case {
        const char* what;
        const char* item;
        std::vector<std::string> reasonParts; // none: the document is valid
    };
    // The first row sits exactly on its limits: ab has the minimum of 2, 01AF is two bytes, and
    // the Name is three characters though four bytes long in UTF-8. Its literal is split after
    // \xA4 because b and c are hex digits and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"lengths at their bounds", "<Item tag='ab' key='01AF'><Name>\xC3\xA4" "bc</Name><Code>xy</Code></Item>", {}},
        {"longest tag", "<Item tag='abcd'/>", {}},
        {"string too long", "<Item tag='abcde'/>", {"tag", "abcde", "maximum length of 4"}},
        {"string too short", "<Item tag='a'/>", {"tag", "'a'", "minimum length of 2"}},
        {"empty string below its minimum", "<Item tag=''/>", {"tag", "minimum length of 2"}},
        {"bytes of bin.hex counted", "<Item key='01AF02'/>", {"key", "maximum length of 2"}},
        {"types without a length ignore the bounds", "<Item count='12345'/>", {}},
        {"element through its datatype child", "<Item><Name>abcd</Name></Item>", {"Name", "abcd", "maximum length of 3"}},
        {"untyped text-only element", "<Item><Code>xyz</Code></Item>", {"Code", "xyz", "maximum length of 2"}},
    };
    XmlDocument doc;
    doc.setSchemas(collection);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Adding 5 skips the opening bracket and the name Item, which the first string supplies
        // again together with the namespace; the attributes of the row follow directly.
        const bool loaded = doc.loadXml(std::string("<Item xmlns='x-schema:Item.xml'") + (c.item + 5));
        EXPECT_EQ(loaded, c.reasonParts.empty()) << doc.parseError().reason;
        for (const auto& part : c.reasonParts)
            EXPECT_NE(doc.parseError().reason.find(part), std::string::npos) << doc.parseError().reason;
    }
}

TEST(XdrValidatorTest, SchemaWithMalformedLengthIsRefused) {
    XdrSchemaCollection collection;
    try {
        collection.addText("x-schema:Bad.xml", "<Schema xmlns='urn:schemas-microsoft-com:xml-data' "
                                               "xmlns:dt='urn:schemas-microsoft-com:datatypes'>"
                                               "<AttributeType name='a' dt:maxLength='-1'/></Schema>");
        // Reached if addText returns without throwing. ADD_FAILURE records the failure and by
        // default does not throw itself, so the handler below is not entered.
        ADD_FAILURE() << "accepted";
    } catch (const XmlError& e) {
        EXPECT_NE(std::string(e.what()).find("dt:maxLength"), std::string::npos) << e.what();
    }
}

TEST(XdrValidatorTest, DuplicateIdsAreRefused) {
    XmlDocument doc;
    doc.setSchemas(schemas());
    // The date is optional and FDT takes several devices, so the repeated id is the one thing
    // wrong with the text built from this.
    const std::string device = "<DtmDevice fdt:tag='a' fdt:id='same'><fdt:VersionInformation name='n'/></DtmDevice>";
    EXPECT_FALSE(doc.loadXml("<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>" +
                             device + device + "</FDT>"));
    EXPECT_NE(doc.parseError().reason.find("same"), std::string::npos);
}

TEST(XdrValidatorTest, SchemaCollectionReadsFilesAndRefusesBrokenOnes) {
    testsupport::TempDir dir;
    XdrSchemaCollection collection;
    const auto good = dir.write("FDTDataTypesSchema.xml", kDataTypesSchema);
    // The key is built from the file name without its directory, in the form a document uses in
    // xmlns.
    const std::string ns = XdrSchemaCollection::namespaceForFile(good);
    EXPECT_EQ(ns, "x-schema:FDTDataTypesSchema.xml");
    collection.add(ns, good);
    EXPECT_EQ(collection.length(), 1u);
    EXPECT_EQ(collection.namespaceURI(0), ns);
    // An index past the end gives an empty string instead of an error.
    EXPECT_EQ(collection.namespaceURI(1), "");
    // Has to stop the test on failure, since the next line dereferences the result.
    ASSERT_TRUE(collection.get(ns));
    EXPECT_TRUE(collection.get(ns)->elementType("VersionInformation"));

    // The texts fail at different stages: the first is not well-formed, the second has the wrong
    // root, the third has a count of 2 in maxOccurs, and the last uses a prefix that was not
    // declared.
    struct Broken {
        const char* file;
        const char* text;
        const char* reasonPart;
    } broken[] = {
        {"NotXml.xml", "<Schema", "does not parse"},
        {"NotSchema.xml", "<FDT/>", "not an XDR schema"},
        {"BadOccurs.xml", "<Schema xmlns='urn:schemas-microsoft-com:xml-data'><ElementType name='a'><element type='b' maxOccurs='2'/></ElementType></Schema>", "maxOccurs"},
        {"BadPrefix.xml", "<Schema xmlns='urn:schemas-microsoft-com:xml-data'><ElementType name='a'><element type='q:b'/></ElementType></Schema>", "q"},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.file);
        const auto path = dir.write(b.file, b.text);
        try {
            collection.add(XdrSchemaCollection::namespaceForFile(path), path);
            ADD_FAILURE() << "accepted";
        } catch (const XmlError& e) {
            EXPECT_NE(std::string(e.what()).find(b.reasonPart), std::string::npos) << e.what();
            // The message must name the file as well as the fault, so that one bad schema can be
            // found among several.
            EXPECT_NE(std::string(e.what()).find(b.file), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(collection.add("x-schema:Missing.xml", dir / "Missing.xml"), XmlError);
    // The count is still 1: a refused schema is not stored.
    EXPECT_EQ(collection.length(), 1u);
    collection.remove(ns);
    EXPECT_EQ(collection.length(), 0u);
}
