/*
 * Exercises CXMLUtilities and CXmlNodeValueEnumerator on small documents parsed from string
 * literals through load(). Tests that change a document make several calls on it in sequence and
 * then compare its whole serialized text, so an expected string shows the sum of the steps before
 * it. Errors arrive in two forms: Raised hands back a CBaseException whose id and message are
 * compared, while comErrorOf turns a _com_error into its HRESULT. Which form a call uses for a
 * null node differs between the utilities, and the tests pin that down too.
 */
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/tests/RaisedException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/XMLLoaderImpl.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlNodeValueEnumerator.h"
#include "implementation/dtmbaselibrary/tests/XmlTestFixtures.h"

#include "platform/com/ComError.h"
#include "platform/com/HResults.h"
#include "platform/msxml/XmlNodeList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The namespace manager is handed over at load time, so the same text can be read with or without
// the common prefixes bound. The query table does both with kParameterDocument.
msxml::XmlDocument load(const char* text, const INamespaceManager& manager = GetNullNamespaceManager())
{
    return GetXMLLoader().LoadFromString(_bstr_t(text), false, manager);
}

// Work that throws nothing yields S_OK, so an expected E_POINTER or a FAILED() check also proves
// that the call threw. Only _com_error is caught here; an exception of another type passes through
// and fails the test.
template <class Work>
HRESULT comErrorOf(Work&& work)
{
    try {
        work();
    } catch (const _com_error& e) {
        return e.Error();
    }
    return S_OK;
}

// A DPV1 write request in the default namespace of its schema, as the frame application sends it.
const char* const kWriteRequest =
    "<FDT xmlns=\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" "
    "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    "<WriteRequest communicationReference=\"7\" slot=\"1\" index=\"47\"><fdt:ByteArray byteArray=\"0A0B\"/>"
    "</WriteRequest></FDT>";

// One selection: how the document is loaded, where the query starts, what it asks for and the
// exact node value it must give.
struct QueryCase {
    // Shown by SCOPED_TRACE, so a failure inside the loop names its row.
    const char* name;
    const char* document;
    // True loads with GetFdtCommonNamespaceManager, false with the null manager. Under the null
    // manager a prefix in a query is matched against the name as it is written in the document.
    bool fdtCommonPrefixes;
    const char* context; // selects the node the query is applied to; empty: the document
    const char* query;
    const char* expected;
};

// Every selection these documents are read with, in the selection language the documents are
// loaded with (indexes from 0, unprefixed names match as written, "//" from the whole document).
const QueryCase kQueries[] = {
    {"declared prefix", xmltest::kParameterDocument, true, "", "//fdt:BusCategory/@busCategory",
     "036D1499-387B-11D4-86E1-00E0987270B9"},
    {"first sibling is [0]", xmltest::kParameterDocument, true, "", "//fdt:BusCategory[0]/@busCategoryName",
     "Profibus DP/V1"},
    {"second sibling is [1]", xmltest::kParameterDocument, true, "", "//fdt:BusCategory[1]/@busCategoryName", "HART"},
    {"unbound prefix matches as written", xmltest::kParameterDocument, false, "", "//DtmDevice/@fdt:tag", "Station 5"},
    {"unbound prefix on an element", xmltest::kParameterDocument, false, "", "//fdt:DtmSystemTag[1]/@systemTag",
     "child-2"},
    {"unprefixed name in the default namespace", kWriteRequest, false, "", "//FDT/WriteRequest/@index", "47"},
    {"unprefixed name with prefixes bound", kWriteRequest, true, "", "//FDT/WriteRequest/@slot", "1"},
    {"// from a nested node searches the document", xmltest::kParameterDocument, true, "//fdt:DtmSystemTag",
     "//MasterSlaveBus/@busAddress", "5"},
    {"relative attribute", xmltest::kParameterDocument, false, "//MasterSlaveBus", "./@busAddress", "5"},
    {"relative child", xmltest::kParameterDocument, false, "//DtmDevice", "./BusInformation/MasterSlaveBus/@busAddress",
     "5"},
    {"any attribute of that name", kWriteRequest, false, "", "//@communicationReference", "7"},
};

// Each row loads its document afresh, so no row depends on another. For example,
// "//fdt:BusCategory[1]/@busCategoryName" passes over the first category, "Profibus DP/V1", at
// index 0 and reads "HART" from index 1.
TEST(XmlQueriesTest, EveryQuerySelectsTheSpecifiedNode)
{
    for (const QueryCase& c : kQueries) {
        SCOPED_TRACE(c.name);
        const msxml::XmlDocument document =
            load(c.document, c.fdtCommonPrefixes ? GetFdtCommonNamespaceManager() : GetNullNamespaceManager());
        // The context is itself found by a query, so a row with a nested context can show the
        // difference between "./", which starts at that node, and "//", which searches the whole
        // document.
        const msxml::XmlNode context =
            *c.context == '\0' ? document.asNode() : document.selectSingleNode(c.context);
        // A context query that selects nothing ends the whole test here, so the rows after it are
        // not run.
        ASSERT_TRUE(context);
        // The last argument makes a match mandatory: a query that finds nothing raises an error
        // instead of returning an empty string.
        EXPECT_EQ(CXMLUtilities::GetNodeValue(context, _bstr_t(c.query), true), _bstr_t(c.expected));
    }
}

// The enumerator starts before the first node, so MoveNext has to succeed before GetCurrentNode is
// asked. Reset goes back to that starting position and keeps the loaded document and query.
TEST(XmlNodeValueEnumeratorTest, WalksTheSelectedNodes)
{
    CXmlNodeValueEnumerator enumerator;
    // The two tags sit at different depths: "a" directly below the root and "b" inside Child. The
    // query must find both and give them in document order.
    enumerator.Initialize(_bstr_t("<FDT xmlns='x-schema:DTMTopologyScanSchema.xml'><DtmSystemTag systemTag='a'/>"
                                  "<Child><DtmSystemTag systemTag='b'/></Child></FDT>"),
                          _bstr_t("//DtmSystemTag/@systemTag"), false, GetNullNamespaceManager());
    std::vector<std::string> values;
    while (enumerator.MoveNext())
        values.push_back(enumerator.GetCurrentNode().nodeValue().value_or("?"));
    EXPECT_EQ(values, (std::vector<std::string>{"a", "b"}));
    // A further call after the end still answers false and does not wrap round to the first node.
    EXPECT_FALSE(enumerator.MoveNext());
    enumerator.Reset();
    EXPECT_TRUE(enumerator.MoveNext());

    // Reset needs an earlier Initialize; on a new enumerator it fails with E_POINTER.
    EXPECT_EQ(comErrorOf([] { CXmlNodeValueEnumerator().Reset(); }), E_POINTER);
    // The text is parsed within Initialize, so the unclosed element is reported there and not at
    // the first MoveNext.
    EXPECT_EQ(Raised([&] {
                  enumerator.Initialize(_bstr_t("<open>"), _bstr_t("//x"), false, GetNullNamespaceManager());
              }).GetErrorId(),
              FrameworkError::InvalidXmlFormat);
}

// The last argument of both getters says whether a missing node or attribute is an error. It
// covers nothing else: a null node, an element without a value and a malformed query fail even
// when it is false.
TEST(XMLUtilitiesTest, ReadingValuesAndItsErrors)
{
    // The attribute is written with a prefix that the element itself declares, so it can be looked
    // up both as "busCategory" and as "fdt:busCategory".
    msxml::XmlDocument document = load("<r a='1'><e fdt:busCategory='x' xmlns:fdt='urn:f'>text</e></r>");
    const msxml::XmlNode root = document.documentElement();
    const msxml::XmlNode e = document.selectSingleNode("//e");

    // The text is a node of its own below the element, so the query has to end in text() to read
    // it.
    EXPECT_EQ(CXMLUtilities::GetNodeValue(root, _bstr_t("//e/text()"), true), _bstr_t("text"));
    EXPECT_EQ(CXMLUtilities::GetNodeValue(root, _bstr_t("//missing/@x"), false), _bstr_t());
    // The same query as above, now mandatory. The exception carries the query as its message,
    // which tells the caller which path found nothing.
    const CBaseException noNode = Raised([&] { CXMLUtilities::GetNodeValue(root, _bstr_t("//missing/@x"), true); });
    EXPECT_EQ(noNode.GetErrorId(), FrameworkError::InvalidXPath);
    EXPECT_EQ(noNode.GetMessage(), _bstr_t("//missing/@x"));
    // The null node is refused before the optional flag counts, so false does not turn it into an
    // empty result.
    EXPECT_EQ(Raised([&] { CXMLUtilities::GetNodeValue(msxml::XmlNode(), _bstr_t("//e"), false); }).GetErrorId(),
              FrameworkError::InvalidFunctionArgument);
    // An element has no value to read.
    EXPECT_TRUE(FAILED(comErrorOf([&] { CXMLUtilities::GetNodeValue(root, _bstr_t("//e"), false); })));
    // The unclosed brackets make the query invalid. That is an error of the query, not a missing
    // node, so it is not answered with an empty string.
    EXPECT_TRUE(FAILED(comErrorOf([&] { CXMLUtilities::GetNodeValue(root, _bstr_t("//e[["), false); })));

    // Attributes: by local name or full name, of the node itself when the XPath is empty.
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(root, _bstr_t(), _bstr_t("a"), true), _bstr_t("1"));
    // The XPath selects the element first and the attribute name is then looked up on it. The
    // local name is enough although the document writes a prefix.
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(root, _bstr_t("//e"), _bstr_t("busCategory"), true), _bstr_t("x"));
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(e, _bstr_t(), _bstr_t("fdt:busCategory"), true), _bstr_t("x"));
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(e, _bstr_t(), _bstr_t("state"), false), _bstr_t());
    // A missing attribute and a missing element are kept apart: here the id is MissingXmlAttribute
    // and the message is the attribute name, while below the id is InvalidXPath and the message is
    // the path.
    const CBaseException missing =
        Raised([&] { CXMLUtilities::GetAttributeValue(e, _bstr_t(), _bstr_t("state"), true); });
    EXPECT_EQ(missing.GetErrorId(), FrameworkError::MissingXmlAttribute);
    EXPECT_EQ(missing.GetMessage(), _bstr_t("state"));
    const CBaseException noElement =
        Raised([&] { CXMLUtilities::GetAttributeValue(root, _bstr_t("//nothing"), _bstr_t("a"), true); });
    EXPECT_EQ(noElement.GetErrorId(), FrameworkError::InvalidXPath);
    EXPECT_EQ(noElement.GetMessage(), _bstr_t("//nothing"));
    // When the value is optional, a missing element gives the same empty string as a missing
    // attribute.
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(root, _bstr_t("//nothing"), _bstr_t("a"), false), _bstr_t());
    // A selected attribute is not an element.
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(root, _bstr_t("//@a"), _bstr_t("a"), false), _bstr_t());
    EXPECT_EQ(Raised([&] { CXMLUtilities::GetAttributeValue(msxml::XmlNode(), _bstr_t(), _bstr_t("a"), false); })
                  .GetErrorId(),
              FrameworkError::InvalidFunctionArgument);
}

// Both setters leave the document alone when the path selects nothing. They differ on a null node:
// SetNodeValueByXPath ignores it, while SetAttributeValue raises InvalidFunctionArgument.
TEST(XMLUtilitiesTest, SettingValuesAndAttributes)
{
    msxml::XmlDocument document = load("<r><e state='old'/><f/></r>");
    const msxml::XmlNode root = document.documentElement();

    // Overwrites an attribute that exists; the next call creates one that does not.
    CXMLUtilities::SetAttributeValue(root, _bstr_t("//e"), _bstr_t("state"), _bstr_t("new"));
    CXMLUtilities::SetAttributeValue(root, _bstr_t("//f"), _bstr_t("state"), _bstr_t("added"));
    CXMLUtilities::SetAttributeValue(document.asNode(), _bstr_t("//f"), _bstr_t("other"), _bstr_t("2"));
    CXMLUtilities::SetAttributeValue(root, _bstr_t("//nothing"), _bstr_t("state"), _bstr_t("x"));
    // This query selects the attribute node itself, so its value "new" from the first call becomes
    // "newer".
    CXMLUtilities::SetNodeValueByXPath(root, _bstr_t("//e/@state"), _bstr_t("newer"));
    CXMLUtilities::SetNodeValueByXPath(root, _bstr_t("//nothing/@state"), _bstr_t("x"));
    CXMLUtilities::SetNodeValueByXPath(msxml::XmlNode(), _bstr_t("//e/@state"), _bstr_t("x"));
    // Neither the "//nothing" calls nor the null node left a trace. Attributes appear in the order
    // they were added, and the serialized document ends with a line break.
    EXPECT_EQ(document.xml(), "<r><e state=\"newer\"/><f state=\"added\" other=\"2\"/></r>\r\n");
    EXPECT_EQ(Raised([&] { CXMLUtilities::SetAttributeValue(msxml::XmlNode(), _bstr_t(), _bstr_t("a"), _bstr_t()); })
                  .GetErrorId(),
              FrameworkError::InvalidFunctionArgument);
}

// Writing an xmlns attribute has to bind the prefix for later calls, not just store a text that
// looks like a declaration.
TEST(XMLUtilitiesTest, SettingANamespaceDeclarationDeclaresIt)
{
    // Only the default namespace is declared at first, so the fdt prefix has no binding in this
    // document yet.
    msxml::XmlDocument document = load("<BusInformation xmlns='x-schema:DTMParameterSchema.xml'><MasterSlaveBus/></BusInformation>");
    const msxml::XmlNode root = document.documentElement();
    // This must come before fdt:readAccess is set: that attribute takes its namespace from the
    // declaration made here on the parent element.
    CXMLUtilities::SetAttributeValue(root, _bstr_t(), _bstr_t("xmlns:fdt"), _bstr_t("x-schema:FDTDataTypesSchema.xml"));
    CXMLUtilities::SetAttributeValue(root, _bstr_t("./MasterSlaveBus"), _bstr_t("fdt:readAccess"), _bstr_t("1"));
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(root, _bstr_t(), _bstr_t("xmlns:fdt"), true),
              _bstr_t("x-schema:FDTDataTypesSchema.xml"));
    // The serialized text alone would not show whether the attribute is really bound, so its
    // namespace URI is checked as well.
    EXPECT_EQ(root.firstChild().getAttributeNode("fdt:readAccess").namespaceURI(), "x-schema:FDTDataTypesSchema.xml");
    // Setting it again changes the declaration instead of adding a second one.
    CXMLUtilities::SetAttributeValue(root, _bstr_t(), _bstr_t("xmlns:fdt"), _bstr_t("x-schema:FDTDataTypesSchema.xml"));
    EXPECT_EQ(document.xml(), "<BusInformation xmlns=\"x-schema:DTMParameterSchema.xml\" "
                              "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><MasterSlaveBus fdt:readAccess=\"1\"/>"
                              "</BusInformation>\r\n");
    // Reads the written text back with the common prefixes bound, which shows that the namespace
    // survives saving and loading.
    const msxml::XmlDocument reloaded = load(document.xml().c_str(), GetFdtCommonNamespaceManager());
    EXPECT_EQ(CXMLUtilities::GetNodeValue(reloaded.asNode(), _bstr_t("//MasterSlaveBus/@fdt:readAccess"), true),
              _bstr_t("1"));
}

// Removing and replacing both work through the parent of the node, so a node without a parent is
// refused just like a null node.
TEST(XMLUtilitiesTest, RemovingAndReplacing)
{
    msxml::XmlDocument document = load("<r><a x='1' y='2'/><b/></r>");
    // This handle is kept across the changes that follow and is still valid for RemoveXMLElement
    // after the sibling has been replaced.
    const msxml::XmlNode a = document.selectSingleNode("//a");
    CXMLUtilities::RemoveXMLAttribute(a, _bstr_t("x"));
    // The new element is created by the same document and takes the exact place of the old one,
    // behind the other child.
    CXMLUtilities::ReplaceXMLElement(document.selectSingleNode("//b"), document.createElement("c"));
    EXPECT_EQ(document.xml(), "<r><a y=\"2\"/><c/></r>\r\n");
    CXMLUtilities::RemoveXMLElement(a);
    EXPECT_EQ(document.xml(), "<r><c/></r>\r\n");

    // A created element has no parent until it is inserted, which is the state the last cases
    // need.
    const msxml::XmlNode detached = document.createElement("d");
    const msxml::XmlNode root = document.selectSingleNode("//r");
    // The calls are stored here and run only in the loop below. They refer to the local nodes and
    // the document, which therefore have to outlive this table.
    const std::vector<std::pair<const char*, std::function<void()>>> invalid = {
        {"remove attribute of nothing", [] { CXMLUtilities::RemoveXMLAttribute(msxml::XmlNode(), _bstr_t("x")); }},
        {"remove attribute of a text",
         [&] { CXMLUtilities::RemoveXMLAttribute(document.createTextNode("t"), _bstr_t("x")); }},
        {"remove nothing", [] { CXMLUtilities::RemoveXMLElement(msxml::XmlNode()); }},
        {"remove a node without parent", [&] { CXMLUtilities::RemoveXMLElement(detached); }},
        {"replace nothing", [&] { CXMLUtilities::ReplaceXMLElement(msxml::XmlNode(), detached); }},
        {"replace by nothing", [&] { CXMLUtilities::ReplaceXMLElement(root, msxml::XmlNode()); }},
        {"replace a node without parent",
         [&] { CXMLUtilities::ReplaceXMLElement(detached, document.createElement("e")); }},
    };
    for (const auto& [name, work] : invalid) {
        SCOPED_TRACE(name);
        // Every misuse in the table is reported with the same error id.
        EXPECT_EQ(Raised(work).GetErrorId(), FrameworkError::InvalidFunctionArgument);
    }
}

// Of the two flags, the first inserts a copy instead of the node itself and the second puts it in
// front of the existing children instead of behind them.
TEST(XMLUtilitiesTest, AppendingAndInserting)
{
    msxml::XmlDocument document = load("<r><p><x/></p><q/><s/></r>");
    const msxml::XmlNode p = document.selectSingleNode("//p");
    const msxml::XmlNode q = document.selectSingleNode("//q");

    // A copy goes in; the original stays where it was.
    CXMLUtilities::AppendXmlChild(p, q, true, true);
    // With both flags false the new element itself goes to the end, so the children of p become q,
    // x, last.
    CXMLUtilities::AppendChildByXPath(document.asNode(), _bstr_t("//p"), document.createElement("last"), false, false);
    // Inserting at the front also works when the parent has no child to insert before.
    CXMLUtilities::AppendXmlChild(document.selectSingleNode("//s"), document.createElement("only"), false, true);
    EXPECT_EQ(document.xml(), "<r><p><q/><x/><last/></p><q/><s><only/></s></r>\r\n");

    // Unlike removing and replacing, these calls answer a null parent or child with E_POINTER. A
    // path that selects no parent ends the same way.
    EXPECT_EQ(comErrorOf([&] { CXMLUtilities::AppendXmlChild(msxml::XmlNode(), q, false, false); }), E_POINTER);
    EXPECT_EQ(comErrorOf([&] { CXMLUtilities::AppendXmlChild(p, msxml::XmlNode(), true, false); }), E_POINTER);
    EXPECT_EQ(comErrorOf([&] { CXMLUtilities::AppendChildByXPath(p, _bstr_t("//none"), q, false, false); }), E_POINTER);
}

// The new child goes behind leading comments and the named children, but ahead of the first child
// that is neither. In the first case the comment, A and B are passed and C stops the search, so N
// lands between B and C.
TEST(XMLUtilitiesTest, InsertChildAfterNamedKeepsTheNamedChildrenAhead)
{
    struct Case {
        const char* parent;
        // Local names: "A" also matches f:A in the fourth case. An empty list still lets the new
        // child pass the leading comment.
        std::vector<_bstr_t> names;
        const char* expected;
    };
    const Case cases[] = {
        {"<r><!--c--><A/><B/><C/></r>", {_bstr_t("A"), _bstr_t("B")}, "<r><!--c--><A/><B/><N/><C/></r>\r\n"},
        {"<r><A/><B/></r>", {_bstr_t("A"), _bstr_t("B")}, "<r><A/><B/><N/></r>\r\n"},
        {"<r><!--c--><A/></r>", {}, "<r><!--c--><N/><A/></r>\r\n"},
        {"<r xmlns:f='urn:f'><f:A/><C/></r>", {_bstr_t("A")}, "<r xmlns:f=\"urn:f\"><f:A/><N/><C/></r>\r\n"},
        {"<r/>", {_bstr_t("A")}, "<r><N/></r>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent);
        msxml::XmlDocument document = load(c.parent);
        // If no child stops the search, as in the second case, or the parent is empty, as in the
        // last one, the new child is appended.
        CXMLUtilities::InsertChildAfterNamed(document.documentElement(), document.createElement("N"), c.names);
        EXPECT_EQ(document.xml(), c.expected);
    }
    EXPECT_EQ(comErrorOf([] { CXMLUtilities::InsertChildAfterNamed(msxml::XmlNode(), msxml::XmlNode(), {}); }),
              E_POINTER);
}

// Only the top element gets the new name; attributes and the whole subtree below it are copied as
// they are. The copy stays in the namespace of the source.
TEST(XMLUtilitiesTest, CloneNodeCopiesUnderAnotherName)
{
    const msxml::XmlDocument document =
        load("<r xmlns='urn:d' xmlns:f='urn:f'><StandardFunctions a='1' f:b='2'>"
             "<StandardFunction id='x'><Sub/></StandardFunction><f:StandardFunction id='y'>t</f:StandardFunction>"
             "</StandardFunctions></r>");
    const msxml::XmlNode source = document.selectSingleNode("//StandardFunctions");
    const msxml::XmlNode copy = CXMLUtilities::CloneNode(source, _bstr_t("Functions"));
    // The caller receives a detached node and has to insert it where it is needed.
    EXPECT_FALSE(copy.parentNode());
    EXPECT_EQ(copy.namespaceURI(), "urn:d");
    EXPECT_EQ(copy.getAttribute("a"), "1");
    EXPECT_EQ(copy.getAttribute("f:b"), "2");
    // Just the two attributes of the source: the declarations on the ancestor r are not added to
    // the copy as attributes.
    EXPECT_EQ(copy.attributes().length(), 2u);
    // Declarations the source carries are copied as declarations.
    msxml::XmlNode declaring = document.selectSingleNode("//StandardFunction");
    // The declaration goes first so that g:c, set next, finds its prefix bound.
    declaring.setAttribute("xmlns:g", "urn:g");
    declaring.setAttribute("g:c", "3");
    const msxml::XmlNode declaringCopy = CXMLUtilities::CloneNode(declaring, _bstr_t("Function"));
    EXPECT_EQ(declaringCopy.getAttribute("xmlns:g"), "urn:g");
    EXPECT_EQ(declaringCopy.getAttributeNode("g:c").namespaceURI(), "urn:g");
    // The first copy was taken before g:c was added to this child of the source. Its text shows no
    // trace of the change, so the subtree is a copy of its own.
    EXPECT_EQ(copy.firstChild().xml(), "<StandardFunction xmlns=\"urn:d\" id=\"x\"><Sub/></StandardFunction>");
    EXPECT_EQ(copy.lastChild().xml(), "<f:StandardFunction xmlns:f=\"urn:f\" id=\"y\">t</f:StandardFunction>");
    // The source is unchanged.
    EXPECT_EQ(source.nodeName(), "StandardFunctions");
    // An empty name keeps the name of the source.
    EXPECT_EQ(CXMLUtilities::CloneNode(source, _bstr_t()).nodeName(), "StandardFunctions");
    EXPECT_EQ(Raised([] { CXMLUtilities::CloneNode(msxml::XmlNode(), _bstr_t("x")); }).GetErrorId(),
              FrameworkError::InvalidFunctionArgument);
    // Blanks are not allowed in an XML name, so creating the element fails. The caller gets a
    // fixed message rather than the name it passed.
    const CBaseException badName = Raised([&] { CXMLUtilities::CloneNode(source, _bstr_t("not a name")); });
    EXPECT_EQ(badName.GetErrorId(), FrameworkError::UnknownError);
    EXPECT_EQ(badName.GetMessage(), _bstr_t("Fail to create new XML node."));
}

// Builds the fragments that describe a control: one Validator with a range, and a ChoiceCollection
// that grows with each choice.
TEST(XMLUtilitiesTest, ControlDataFragments)
{
    msxml::XmlDocument document = load("<ParameterDescription name='speed'/>");
    const msxml::XmlNode element = document.documentElement();
    CXMLUtilities::SetNumericRangeValidator(element, false, _variant_t(1L), _variant_t(10L));
    // A second call replaces the validator, so the range 1 to 10 is gone from the result. The flag
    // true selects the type numericRange_double, and a limit may be given as a number or as text.
    CXMLUtilities::SetNumericRangeValidator(element, true, _variant_t(0.5), _variant_t(_bstr_t("2.5")));
    // The first choice creates the ChoiceCollection; the others join it in the order of the calls.
    for (const char* caption : {"Slow", "Medium", "Fast"})
        CXMLUtilities::AddChoice(element, _bstr_t(caption), _bstr_t((std::string("tag") + caption).c_str()));
    EXPECT_EQ(document.xml(),
              "<ParameterDescription name=\"speed\"><Validator type=\"numericRange_double\" min=\"0.5\" max=\"2.5\"/>"
              "<ChoiceCollection><Choice caption=\"Slow\" tag=\"tagSlow\"/>"
              "<Choice caption=\"Medium\" tag=\"tagMedium\"/>"
              "<Choice caption=\"Fast\" tag=\"tagFast\"/></ChoiceCollection></ParameterDescription>\r\n");
    EXPECT_EQ(comErrorOf([] { CXMLUtilities::AddChoice(msxml::XmlNode(), _bstr_t("a"), _bstr_t("b")); }), E_POINTER);
    EXPECT_EQ(comErrorOf([] {
                  CXMLUtilities::SetNumericRangeValidator(msxml::XmlNode(), false, _variant_t(1L), _variant_t(2L));
              }),
              E_POINTER);
}

} // namespace
