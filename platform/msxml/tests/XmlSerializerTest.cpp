#include "platform/msxml/XmlDocument.h"

#include "platform/msxml/XmlConstants.h"
#include "platform/msxml/XmlError.h"
#include "tools/testsupport/FileSizeLimit.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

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

// A document reached through a link is replaced where the link points, with the permissions it had.
TEST(XmlSerializerTest, ASaveReplacesTheFileALinkPointsToAndKeepsItsMode) {
    testsupport::TempDir dir;
    const auto target = dir.write("documents/plant.xml", "<old/>");
    ::chmod(target.c_str(), 0600);
    std::filesystem::create_symlink(target, dir / "plant.xml");
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXml("<new/>"));
    doc.save(dir / "plant.xml");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "plant.xml"));
    EXPECT_EQ(testsupport::readFile(target), doc.xml());
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A save that runs out of room (a full disk) is told and leaves the folder as it was: the old
// document byte for byte (longer than the room, so it was not rewritten), a file of the user's named
// like the document with ".tmp" untouched, and nothing new.
TEST(XmlSerializerTest, ASaveThatRunsOutOfRoomThrowsAndLeavesTheFolderAsItWas) {
    testsupport::TempDir dir;
    const std::string old = "<old>" + std::string(6000, 'o') + "</old>";
    const auto path = dir.write("plant.xml", old);
    const auto notes = dir.write("plant.xml.tmp", "the user's notes");
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXml("<new>" + std::string(9000, 'n') + "</new>"));
    std::string reason;
    {
        testsupport::FileSizeLimit disk(4096);
        try {
            doc.save(path);
        } catch (const XmlError& error) {
            EXPECT_EQ(error.code(), kResultFail);
            reason = error.what();
        }
    }
    EXPECT_EQ(reason, "Cannot write '" + path.string() + "'.");
    EXPECT_EQ(testsupport::readFile(path), old);
    EXPECT_EQ(testsupport::readFile(notes), "the user's notes");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}
