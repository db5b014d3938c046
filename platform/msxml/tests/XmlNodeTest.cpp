#include "platform/msxml/XmlConstants.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlError.h"

#include <gtest/gtest.h>

using namespace msxml;

namespace {

XmlDocument loaded(const char* text) {
    XmlDocument doc;
    EXPECT_TRUE(doc.loadXml(text)) << doc.parseError().reason;
    return doc;
}

std::string childNames(const XmlNode& node) {
    std::string out;
    for (const XmlNode& c : node.childNodes()) out += (out.empty() ? "" : ",") + c.nodeName();
    return out;
}

} // namespace

TEST(XmlNodeTest, NamesPrefixesAndNamespacesOfEachNodeKind) {
    XmlDocument doc = loaded("<FDT xmlns='x-schema:A.xml' xmlns:fdt='x-schema:B.xml' fdt:tag='t' plain='p'>"
                             "<fdt:Item>text<![CDATA[cd]]><!--c--><?pi data?></fdt:Item></FDT>");
    struct Case {
        XmlNode node;
        XmlNodeType type;
        const char* name;
        const char* base;
        const char* prefix;
        const char* uri;
        std::optional<std::string> value;
    };
    XmlNode root = doc.documentElement();
    XmlNode item = root.firstChild();
    const Case cases[] = {
        {doc.asNode(), XmlNodeType::Document, "#document", "", "", "", std::nullopt},
        {root, XmlNodeType::Element, "FDT", "FDT", "", "x-schema:A.xml", std::nullopt},
        {item, XmlNodeType::Element, "fdt:Item", "Item", "fdt", "x-schema:B.xml", std::nullopt},
        {root.getAttributeNode("fdt:tag"), XmlNodeType::Attribute, "fdt:tag", "tag", "fdt", "x-schema:B.xml", "t"},
        {root.getAttributeNode("plain"), XmlNodeType::Attribute, "plain", "plain", "", "", "p"},
        {item.childNodes().item(0), XmlNodeType::Text, "#text", "", "", "", "text"},
        {item.childNodes().item(1), XmlNodeType::CData, "#cdata-section", "", "", "", "cd"},
        {item.childNodes().item(2), XmlNodeType::Comment, "#comment", "", "", "", "c"},
        {item.childNodes().item(3), XmlNodeType::ProcessingInstruction, "pi", "pi", "", "", "data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.node);
        EXPECT_EQ(c.node.nodeType(), c.type);
        EXPECT_EQ(c.node.nodeName(), c.name);
        EXPECT_EQ(c.node.baseName(), c.base);
        EXPECT_EQ(c.node.prefix(), c.prefix);
        EXPECT_EQ(c.node.namespaceURI(), c.uri);
        EXPECT_EQ(c.node.nodeValue(), c.value);
    }
    EXPECT_EQ(root.text(), "textcd");
    EXPECT_EQ(root.getAttribute("xmlns:fdt"), "x-schema:B.xml");
    EXPECT_EQ(root.getAttribute("xmlns"), "x-schema:A.xml");
    EXPECT_EQ(root.attributes().length(), 2u);
    EXPECT_EQ(root.getAttributeNode("fdt:tag").parentNode(), XmlNode());
    EXPECT_EQ(item.parentNode(), root);
    EXPECT_EQ(root.parentNode(), doc.asNode());
    EXPECT_EQ(item.ownerDocument(), doc);
    EXPECT_FALSE(doc.asNode().ownerDocument());
    EXPECT_THROW(root.setNodeValue("x"), XmlError);
    EXPECT_THROW(XmlNode().nodeName(), XmlError);
}

TEST(XmlNodeTest, InsertRemoveReplaceAndCloneKeepNodesUsable) {
    XmlDocument doc = loaded("<r><a/><b/><c/></r>");
    XmlNode r = doc.documentElement();
    XmlNode a = r.firstChild();
    XmlNode c = r.lastChild();

    r.insertBefore(c, a); // moves
    EXPECT_EQ(childNames(r), "c,a,b");
    XmlNode removed = r.removeChild(a);
    EXPECT_EQ(childNames(r), "c,b");
    EXPECT_EQ(removed.parentNode(), XmlNode());
    removed.setAttribute("k", "v"); // a removed node stays a node
    r.replaceChild(removed, c);
    EXPECT_EQ(childNames(r), "a,b");
    EXPECT_EQ(c.nodeName(), "c");
    XmlNode copy = r.cloneNode(true);
    XmlNode shallow = r.cloneNode(false);
    EXPECT_EQ(copy.xml(), "<r><a k=\"v\"/><b/></r>");
    EXPECT_EQ(shallow.xml(), "<r/>");
    copy.firstChild().setAttribute("k", "changed");
    EXPECT_EQ(r.firstChild().getAttribute("k"), "v");
    r.appendChild(copy);
    EXPECT_EQ(doc.xml(), "<r><a k=\"v\"/><b/><r><a k=\"changed\"/><b/></r></r>\r\n");

    // Adjacent text nodes stay two nodes, and both handles stay valid.
    XmlNode b = doc.selectSingleNode("/r/b");
    XmlNode t1 = b.appendChild(doc.createTextNode("one"));
    XmlNode t2 = b.appendChild(doc.createTextNode("two"));
    EXPECT_EQ(b.childNodes().length(), 2u);
    t1.setNodeValue("1");
    EXPECT_EQ(b.text(), "1two");
    b.setText("new");
    EXPECT_EQ(t2.nodeValue(), "two");
    EXPECT_EQ(b.xml(), "<b>new</b>");

    // Nodes outlive a reload of their document.
    ASSERT_TRUE(doc.loadXml("<other/>"));
    EXPECT_EQ(b.xml(), "<b>new</b>");
    EXPECT_EQ(doc.xml(), "<other/>\r\n");
}

TEST(XmlNodeTest, InvalidTreeChangesAreRefused) {
    XmlDocument doc = loaded("<r><a><b/></a></r>");
    XmlNode r = doc.documentElement();
    XmlNode a = r.firstChild();
    XmlNode b = a.firstChild();
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"below itself", [&] { b.appendChild(a); }},
        {"itself", [&] { a.appendChild(a); }},
        {"second root", [&] { doc.asNode().appendChild(doc.createElement("x")); }},
        {"text at top", [&] { doc.asNode().appendChild(doc.createTextNode("x")); }},
        {"attribute as child", [&] { r.appendChild(doc.createAttribute("x")); }},
        {"child of text", [&] { doc.createTextNode("t").appendChild(doc.createElement("x")); }},
        {"remove non-child", [&] { r.removeChild(b); }},
        {"reference not a child", [&] { r.insertBefore(doc.createElement("x"), b); }},
        {"null child", [&] { r.appendChild(XmlNode()); }},
        {"bad name", [&] { doc.createElement("1x"); }},
        {"bad attribute name", [&] { r.setAttribute("a b", "v"); }},
    };
    const std::string before = doc.xml();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.change(), XmlError);
    }
    EXPECT_EQ(doc.xml(), before);
}

TEST(XmlNodeTest, AttributesAreSetOnceAndKeptAsPlainText) {
    XmlDocument doc = loaded("<r xmlns:fdt='x-schema:B.xml' a='1'/>");
    XmlNode r = doc.documentElement();
    r.setAttribute("a", "2");
    r.setAttribute("b", "x & <y>");
    r.setAttribute("fdt:tag", "t");
    EXPECT_EQ(r.attributes().length(), 3u);
    EXPECT_EQ(r.getAttribute("a"), "2");
    EXPECT_EQ(r.getAttribute("b"), "x & <y>");
    EXPECT_EQ(r.getAttributeNode("fdt:tag").namespaceURI(), "x-schema:B.xml");
    r.getAttributeNode("b").setNodeValue("&amp;");
    EXPECT_EQ(r.getAttribute("b"), "&amp;");

    XmlNode attr = doc.createAttribute("a");
    attr.setNodeValue("3");
    XmlNode replaced = r.setAttributeNode(attr);
    EXPECT_EQ(replaced.nodeValue(), "2");
    EXPECT_EQ(r.getAttribute("a"), "3");
    EXPECT_THROW(r.setAttributeNode(attr), XmlError); // already in use
    r.removeAttribute("a");
    r.removeAttribute("missing");
    EXPECT_FALSE(r.getAttribute("a"));
    EXPECT_EQ(attr.nodeValue(), "3");
    EXPECT_EQ(r.xml(), "<r xmlns:fdt=\"x-schema:B.xml\" b=\"&amp;amp;\" fdt:tag=\"t\"/>");
}

TEST(XmlNodeTest, NodesOfAnotherDocumentAreInsertedAsCopies) {
    XmlDocument source = loaded("<s xmlns:fdt='x-schema:B.xml'><fdt:Item v='1'/></s>");
    XmlDocument target = loaded("<t/>");
    XmlNode item = source.selectSingleNode("//fdt:Item");
    XmlNode inserted = target.documentElement().appendChild(item);
    EXPECT_NE(inserted, item);
    EXPECT_EQ(inserted.ownerDocument(), target);
    EXPECT_EQ(target.xml(), "<t><fdt:Item xmlns:fdt=\"x-schema:B.xml\" v=\"1\"/></t>\r\n");
    EXPECT_EQ(source.xml(), "<s xmlns:fdt=\"x-schema:B.xml\"><fdt:Item v=\"1\"/></s>\r\n");
}

TEST(XmlNodeTest, Utf16FormsMatchTheUtf8Ones) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXml16(u"<r n='\u00E4\U0001F600'>\u20AC</r>"));
    XmlNode r = doc.documentElement();
    EXPECT_EQ(r.text16(), u"\u20AC");
    EXPECT_EQ(r.getAttribute16(u"n"), u"\u00E4\U0001F600");
    r.setAttribute16(u"m", u"\u00DF");
    EXPECT_EQ(r.selectSingleNode16(u"//@m").nodeValue16(), u"\u00DF");
    EXPECT_EQ(r.nodeName16(), u"r");
    EXPECT_EQ(doc.xml16(), u"<r n=\"\u00E4\U0001F600\" m=\"\u00DF\">\u20AC</r>\r\n");
}
