/*
 * Exercises node handles on trees that are parsed or built by hand: names and values, moving and
 * cloning, refused changes, attributes and namespace declarations, and the UTF-16 forms. A handle
 * refers to a node rather than holding a copy, so a change through it shows in the tree, and a
 * node that was removed, or whose document was reloaded or dropped, can still be used. Child nodes
 * are moved within their document but copied into another one. Serialized text and names() serve
 * to check the resulting order and declarations.
 */
#include "platform/msxml/XmlConstants.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlError.h"

#include <gtest/gtest.h>

using namespace msxml;

namespace {

// Uses EXPECT_TRUE because the fatal ASSERT forms need a function that returns void; a text that
// fails to parse is reported and the document is returned all the same.
XmlDocument loaded(const char* text) {
    XmlDocument doc;
    EXPECT_TRUE(doc.loadXml(text)) << doc.parseError().reason;
    return doc;
}

// Gives the node names in list order, joined by commas, as in a,b, and an empty string for an
// empty list.
std::string names(const XmlNodeList& nodes) {
    std::string out;
    for (const XmlNode& n : nodes) out += (out.empty() ? "" : ",") + n.nodeName();
    return out;
}

std::string childNames(const XmlNode& node) { return names(node.childNodes()); }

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
        // No value marks a kind of node that has none, as opposed to an empty one.
        std::optional<std::string> value;
    };
    XmlNode root = doc.documentElement();
    XmlNode item = root.firstChild();
    // A declaration counts as an attribute: xmlns:fdt splits into prefix xmlns and base name fdt,
    // while the plain xmlns keeps its whole name as base name. The attribute plain has no
    // namespace because a default namespace does not reach attributes.
    const Case cases[] = {
        {doc.asNode(), XmlNodeType::Document, "#document", "", "", "", std::nullopt},
        {root, XmlNodeType::Element, "FDT", "FDT", "", "x-schema:A.xml", std::nullopt},
        {item, XmlNodeType::Element, "fdt:Item", "Item", "fdt", "x-schema:B.xml", std::nullopt},
        {root.getAttributeNode("fdt:tag"), XmlNodeType::Attribute, "fdt:tag", "tag", "fdt", "x-schema:B.xml", "t"},
        {root.getAttributeNode("plain"), XmlNodeType::Attribute, "plain", "plain", "", "", "p"},
        {root.getAttributeNode("xmlns"), XmlNodeType::Attribute, "xmlns", "xmlns", "", kXmlnsNamespace, "x-schema:A.xml"},
        {root.getAttributeNode("xmlns:fdt"), XmlNodeType::Attribute, "xmlns:fdt", "fdt", "xmlns", kXmlnsNamespace, "x-schema:B.xml"},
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
    // Text and CDATA are joined; the comment and the processing instruction are left out.
    EXPECT_EQ(root.text(), "textcd");
    EXPECT_EQ(root.getAttribute("xmlns:fdt"), "x-schema:B.xml");
    EXPECT_EQ(root.getAttribute("xmlns"), "x-schema:A.xml");
    EXPECT_EQ(names(root.attributes()), "xmlns,xmlns:fdt,fdt:tag,plain");
    // An attribute is not a child of its element, so it has no parent.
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
    // The new node comes first, the one it replaces second.
    r.replaceChild(removed, c);
    EXPECT_EQ(childNames(r), "a,b");
    EXPECT_EQ(c.nodeName(), "c");
    XmlNode copy = r.cloneNode(true);
    XmlNode shallow = r.cloneNode(false);
    EXPECT_EQ(copy.xml(), "<r><a k=\"v\"/><b/></r>");
    EXPECT_EQ(shallow.xml(), "<r/>");
    // Changes the copy to show that it shares no attribute with the original.
    copy.firstChild().setAttribute("k", "changed");
    EXPECT_EQ(r.firstChild().getAttribute("k"), "v");
    r.appendChild(copy);
    // The document form ends in a line break, the node forms above do not.
    EXPECT_EQ(doc.xml(), "<r><a k=\"v\"/><b/><r><a k=\"changed\"/><b/></r></r>\r\n");

    // Adjacent text nodes stay two nodes, and both handles stay valid.
    XmlNode b = doc.selectSingleNode("/r/b");
    XmlNode t1 = b.appendChild(doc.createTextNode("one"));
    XmlNode t2 = b.appendChild(doc.createTextNode("two"));
    EXPECT_EQ(b.childNodes().length(), 2u);
    t1.setNodeValue("1");
    EXPECT_EQ(b.text(), "1two");
    // Replaces both text nodes by a single one, while t2 keeps its value outside the tree.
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
    // The changes are held as functions so that the loop can run each inside EXPECT_THROW. In this
    // tree r holds a, and a holds b: appending a to b would close a cycle, and b is no child of r,
    // so it can neither be removed from r nor serve as a reference there.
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
    // Compared after all rows, so a refused change must not leave a partial result behind.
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
    // Overwrites the value in place; a keeps its position before b.
    r.setAttribute("a", "2");
    r.setAttribute("b", "x & <y>");
    r.setAttribute("fdt:tag", "t");
    EXPECT_EQ(names(r.attributes()), "xmlns:fdt,a,b,fdt:tag");
    EXPECT_EQ(r.getAttribute("a"), "2");
    EXPECT_EQ(r.getAttribute("b"), "x & <y>");
    EXPECT_EQ(r.getAttributeNode("fdt:tag").namespaceURI(), "x-schema:B.xml");
    // The value is taken as five plain characters, not as an entity, so writing it out at the end
    // escapes its ampersand once more.
    r.getAttributeNode("b").setNodeValue("&amp;");
    EXPECT_EQ(r.getAttribute("b"), "&amp;");

    XmlNode attr = doc.createAttribute("a");
    attr.setNodeValue("3");
    // The node of the same name gives way and is handed back with its old value 2.
    XmlNode replaced = r.setAttributeNode(attr);
    EXPECT_EQ(replaced.nodeValue(), "2");
    EXPECT_EQ(r.getAttribute("a"), "3");
    EXPECT_THROW(r.setAttributeNode(attr), XmlError); // already in use
    r.removeAttribute("a");
    r.removeAttribute("missing");
    EXPECT_FALSE(r.getAttribute("a"));
    // The handle keeps its value after its attribute has left the element.
    EXPECT_EQ(attr.nodeValue(), "3");
    EXPECT_EQ(r.xml(), "<r xmlns:fdt=\"x-schema:B.xml\" b=\"&amp;amp;\" fdt:tag=\"t\"/>");
}

TEST(XmlNodeTest, ACreatedDeclarationSetAsAnAttributeNodeDeclaresTheNamespace) {
    XmlDocument doc;
    XmlNode bus = doc.setDocumentElement(doc.createNode(XmlNodeType::Element, "BusInformation", "x-schema:P.xml"));
    // The declaration createNode makes for the element's own namespace is written, but was not set
    // as an attribute.
    EXPECT_EQ(names(bus.attributes()), "");
    EXPECT_FALSE(bus.getAttribute("xmlns"));
    // An attribute set before its prefix is declared takes the namespace once it is.
    XmlNode early = doc.createAttribute("fdt:readAccess");
    early.setNodeValue("1");
    bus.setAttributeNode(early);
    XmlNode declaration = doc.createAttribute("xmlns:fdt");
    EXPECT_EQ(declaration.nodeType(), XmlNodeType::Attribute);
    declaration.setNodeValue("x-schema:D.xml");
    // The null result says that no earlier declaration was replaced.
    EXPECT_FALSE(bus.setAttributeNode(declaration));
    EXPECT_EQ(bus.getAttributeNode("xmlns:fdt"), declaration);
    XmlNode late = doc.createAttribute("fdt:writeAccess");
    late.setNodeValue("2");
    bus.setAttributeNode(late);
    EXPECT_EQ(early.namespaceURI(), "x-schema:D.xml");
    EXPECT_EQ(late.namespaceURI(), "x-schema:D.xml");
    // Declarations are listed before the other attributes, though readAccess was set first.
    EXPECT_EQ(names(bus.attributes()), "xmlns:fdt,fdt:readAccess,fdt:writeAccess");
    EXPECT_EQ(doc.xml(), "<BusInformation xmlns=\"x-schema:P.xml\" xmlns:fdt=\"x-schema:D.xml\" fdt:readAccess=\"1\" "
                         "fdt:writeAccess=\"2\"/>\r\n");
    EXPECT_EQ(declaration.xml(), "xmlns:fdt=\"x-schema:D.xml\"");
    EXPECT_THROW(bus.setAttributeNode(declaration), XmlError); // already on an element
    EXPECT_THROW(bus.appendChild(declaration), XmlError);
    EXPECT_THROW(declaration.selectNodes("."), XmlError);
    EXPECT_FALSE(declaration.parentNode());
    EXPECT_EQ(declaration.ownerDocument(), doc);

    // Setting the default namespace as an attribute makes it one, still declared once.
    bus.setAttribute("xmlns", "x-schema:P.xml");
    EXPECT_EQ(names(bus.attributes()), "xmlns,xmlns:fdt,fdt:readAccess,fdt:writeAccess");
    // Looks for a second xmlns= after the first; xmlns:fdt= does not match it.
    EXPECT_EQ(doc.xml().find("xmlns=", doc.xml().find("xmlns=") + 1), std::string::npos);

    // A declaration of a prefix already declared there replaces its URI; the answer is the old one.
    XmlNode other = doc.createAttribute("xmlns:fdt");
    other.setNodeValue("x-schema:E.xml");
    EXPECT_EQ(bus.setAttributeNode(other).nodeValue(), "x-schema:D.xml");
    EXPECT_EQ(bus.getAttribute("xmlns:fdt"), "x-schema:E.xml");
    // The attribute follows its prefix to the new URI, though it was not touched itself.
    EXPECT_EQ(late.namespaceURI(), "x-schema:E.xml");

    // The text is a real declaration: it reloads with its prefixes bound.
    XmlDocument reloaded;
    // The query uses prefix f where the text says fdt, so the match rests on the URI alone.
    reloaded.setProperty("SelectionNamespaces", "xmlns:f='x-schema:E.xml'");
    ASSERT_TRUE(reloaded.loadXml(doc.xml())) << reloaded.parseError().reason;
    EXPECT_EQ(reloaded.selectSingleNode("//@f:writeAccess").nodeValue(), "2");
}

TEST(XmlNodeTest, DeclarationsAreRemovedClonedAndMovedLikeAttributes) {
    XmlDocument doc = loaded("<r xmlns:f='urn:f' a='1'><f:c/></r>");
    XmlNode r = doc.documentElement();
    XmlNode declaration = r.attributes().item(0);
    // Fatal, because the steps below reuse this very node as the declaration of f.
    ASSERT_EQ(declaration.nodeName(), "xmlns:f");
    // Removed while in use: the element keeps its namespace and its text still declares it.
    r.removeAttribute("xmlns:f");
    EXPECT_EQ(names(r.attributes()), "a");
    EXPECT_EQ(r.firstChild().namespaceURI(), "urn:f");
    // The declaration moves down to f:c, the element that still needs it.
    EXPECT_EQ(doc.xml(), "<r a=\"1\"><f:c xmlns:f=\"urn:f\"/></r>\r\n");
    // The removed declaration can stand on another element, as can a copy.
    XmlNode c = r.firstChild();
    c.setAttributeNode(declaration);
    EXPECT_EQ(c.getAttribute("xmlns:f"), "urn:f");
    XmlNode copy = declaration.cloneNode(true);
    EXPECT_NE(copy, declaration);
    r.setAttributeNode(copy);
    EXPECT_EQ(doc.xml(), "<r xmlns:f=\"urn:f\" a=\"1\"><f:c/></r>\r\n"); // declared once in scope
    // One from another document is set as a copy.
    XmlDocument other = loaded("<o xmlns:g='urn:g'/>");
    XmlNode foreign = other.documentElement().getAttributeNode("xmlns:g");
    r.setAttributeNode(foreign);
    EXPECT_EQ(r.getAttribute("xmlns:g"), "urn:g");
    // The source element keeps its own declaration, as setting it elsewhere did not move it.
    EXPECT_EQ(other.documentElement().getAttribute("xmlns:g"), "urn:g");
    // A prefix the element already uses from an outer declaration is not declared again for another
    // namespace (the element would carry two declarations of it); for the same one it is.
    XmlNode inner = r.appendChild(doc.createElement("f:d"));
    EXPECT_THROW(inner.setAttribute("xmlns:f", "urn:other"), XmlError);
    inner.setAttribute("xmlns:f", "urn:f");
    EXPECT_EQ(inner.xml(), "<f:d xmlns:f=\"urn:f\"/>");
    // Dropping the document leaves the handles usable.
    doc = XmlDocument();
    EXPECT_EQ(declaration.nodeValue(), "urn:f");
    // Written alone, c shows its declaration again, which the text of the whole document left out
    // because r had it.
    EXPECT_EQ(c.xml(), "<f:c xmlns:f=\"urn:f\"/>");
}

TEST(XmlNodeTest, NodesOfAnotherDocumentAreInsertedAsCopies) {
    XmlDocument source = loaded("<s xmlns:fdt='x-schema:B.xml'><fdt:Item v='1'/></s>");
    XmlDocument target = loaded("<t/>");
    // The prefix is resolved without SelectionNamespaces being set, through the declaration on s.
    XmlNode item = source.selectSingleNode("//fdt:Item");
    XmlNode inserted = target.documentElement().appendChild(item);
    // The returned handle is the copy in the target, so later changes there must go through it and
    // not through item.
    EXPECT_NE(inserted, item);
    EXPECT_EQ(inserted.ownerDocument(), target);
    // The copy brings the declaration its prefix needs, since t has none.
    EXPECT_EQ(target.xml(), "<t><fdt:Item xmlns:fdt=\"x-schema:B.xml\" v=\"1\"/></t>\r\n");
    EXPECT_EQ(source.xml(), "<s xmlns:fdt=\"x-schema:B.xml\"><fdt:Item v=\"1\"/></s>\r\n");
}

TEST(XmlNodeTest, Utf16FormsMatchTheUtf8Ones) {
    XmlDocument doc;
    // U+1F600 takes a surrogate pair in UTF-16, so the checks also cover text with more units than
    // characters.
    ASSERT_TRUE(doc.loadXml16(u"<r n='\u00E4\U0001F600'>\u20AC</r>"));
    XmlNode r = doc.documentElement();
    EXPECT_EQ(r.text16(), u"\u20AC");
    EXPECT_EQ(r.getAttribute16(u"n"), u"\u00E4\U0001F600");
    r.setAttribute16(u"m", u"\u00DF");
    EXPECT_EQ(r.selectSingleNode16(u"//@m").nodeValue16(), u"\u00DF");
    EXPECT_EQ(r.nodeName16(), u"r");
    EXPECT_EQ(doc.xml16(), u"<r n=\"\u00E4\U0001F600\" m=\"\u00DF\">\u20AC</r>\r\n");
}
