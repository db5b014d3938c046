#include "platform/msxml/XmlDocument.h"

#include "platform/msxml/XmlError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include "tools/testsupport/TempDir.h"

using namespace msxml;

namespace {

struct LoadedCase {
    const char* input;
    bool preserveWhiteSpace;
    const char* expected;
};

const LoadedCase kLoaded[] = {
    // Declaration rewritten with double quotes and without its encoding; CR LF after top-level nodes.
    {"<?xml version='1.0' encoding='UTF-16'?>\n<a/>", false, "<?xml version=\"1.0\"?>\r\n<a/>\r\n"},
    {"<?xml version='1.0' standalone='yes'?><a/>", false, "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<a/>\r\n"},
    {"<a/>", false, "<a/>\r\n"},
    {"<a></a>", false, "<a/>\r\n"},
    {"<a x='1'\n   y=\"2\"/>", false, "<a x=\"1\" y=\"2\"/>\r\n"},
    {"<a>\n\t<b/>\n\t<c> t </c>\n</a>", false, "<a><b/><c> t </c></a>\r\n"},
    {"<a>\n\t<b/>\n</a>", true, "<a>\n\t<b/>\n</a>\r\n"},
    {"<a>1 &lt; 2 &amp;&amp; 3 &gt; 2 \"'</a>", false, "<a>1 &lt; 2 &amp;&amp; 3 &gt; 2 \"'</a>\r\n"},
    {"<a v='&lt;&amp;&gt;&quot;&apos;'/>", false, "<a v=\"&lt;&amp;&gt;&quot;'\"/>\r\n"},
    {"<a v='x&#10;y&#9;z'/>", false, "<a v=\"x&#10;y&#9;z\"/>\r\n"},
    {"<a><![CDATA[<raw> & ]]><!--note--><?pi data?></a>", false, "<a><![CDATA[<raw> & ]]><!--note--><?pi data?></a>\r\n"},
    {"<!--top--><a/><?after x?>", false, "<!--top-->\r\n<a/>\r\n<?after x?>\r\n"},
    {"<FDT xmlns='x-schema:A.xml' xmlns:fdt='x-schema:B.xml' fdt:t='1'><fdt:X/><Y/></FDT>", false,
     "<FDT xmlns=\"x-schema:A.xml\" xmlns:fdt=\"x-schema:B.xml\" fdt:t=\"1\"><fdt:X/><Y/></FDT>\r\n"},
    {"<a>Gr\xC3\xBC\xC3\x9F\x65</a>", false, "<a>Gr\xC3\xBC\xC3\x9F\x65</a>\r\n"},
};

} // namespace

TEST(XmlSerializerTest, LoadedDocumentsAreWrittenInMsxmlForm) {
    for (const auto& c : kLoaded) {
        SCOPED_TRACE(c.input);
        XmlDocument doc;
        doc.setPreserveWhiteSpace(c.preserveWhiteSpace);
        ASSERT_TRUE(doc.loadXml(c.input)) << doc.parseError().reason;
        EXPECT_EQ(doc.xml(), c.expected);
        // The text reads back to the same text.
        XmlDocument again;
        again.setPreserveWhiteSpace(c.preserveWhiteSpace);
        ASSERT_TRUE(again.loadXml(doc.xml())) << again.parseError().reason;
        EXPECT_EQ(again.xml(), c.expected);
    }
}

TEST(XmlSerializerTest, BuiltDocumentsDeclareNamespacesOnlyWhereNeeded) {
    const std::string fdt = "x-schema:FDTDataTypesSchema.xml";
    XmlDocument doc;
    EXPECT_EQ(doc.xml(), "");
    XmlNode root = doc.asNode().appendChild(doc.createNode(XmlNodeType::Element, "FDT", "x-schema:DTMFunctionsSchema.xml"));
    root.setAttribute("xmlns:fdt", fdt);
    XmlNode functions = root.appendChild(doc.createNode(XmlNodeType::Element, "Functions", "x-schema:DTMFunctionsSchema.xml"));
    functions.setAttribute("fdt:name", "n");
    functions.setAttribute("label", "a<b & \"c\"");
    functions.appendChild(doc.createNode(XmlNodeType::Element, "fdt:Current", fdt));
    functions.appendChild(doc.createElement("Plain"));
    functions.appendChild(doc.createElement("fdt:Ranges"));
    EXPECT_EQ(doc.xml(),
              "<FDT xmlns=\"x-schema:DTMFunctionsSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
              "<Functions fdt:name=\"n\" label=\"a&lt;b &amp; &quot;c&quot;\"><fdt:Current/><Plain xmlns=\"\"/>"
              "<fdt:Ranges/></Functions></FDT>\r\n");

    // Names written with a declared prefix take its namespace once they stand below the declaration.
    doc.setProperty("SelectionNamespaces", "xmlns:f='" + fdt + "'");
    EXPECT_EQ(doc.selectNodes("//f:*").length(), 2u);
    EXPECT_EQ(doc.selectNodes("//@f:name").length(), 1u);

    // The text of one node carries the declarations it needs, so it parses on its own.
    XmlNode current = doc.selectSingleNode("//fdt:Current");
    EXPECT_EQ(current.xml(), "<fdt:Current xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"/>");
    EXPECT_EQ(functions.getAttributeNode("label").xml(), "label=\"a&lt;b &amp; &quot;c&quot;\"");
}

TEST(XmlSerializerTest, SavedFileReloadsToTheSameDocument) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXml("<?xml version='1.0'?><a x='&amp;'>\xE2\x82\xAC<b/></a>"));
    testsupport::TempDir dir;
    const auto path = dir / "saved.xml";
    doc.save(path);
    XmlDocument again;
    ASSERT_TRUE(again.load(path)) << again.parseError().reason;
    EXPECT_EQ(again.xml(), doc.xml());
    EXPECT_THROW(doc.save("/nonexistent-folder/x.xml"), XmlError);
}
