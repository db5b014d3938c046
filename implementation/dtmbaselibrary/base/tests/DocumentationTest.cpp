// The documentation document built top-down: where lists, variables and ranges go, the status
// flags, and what is refused before a document or a variable exists.
#include "implementation/dtmbaselibrary/base/Documentation.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/tests/RaisedException.h"

#include <gtest/gtest.h>

namespace {

// The children of the element as "name:fdt:name" texts.
std::vector<std::string> Children(const msxml::XmlDocument& document, const char* query)
{
    std::vector<std::string> names;
    // Child order is kept, as the tests compare positions. A child without the attribute yields
    // its node name and a bare colon, as in "fdt:VersionInformation:".
    for (const msxml::XmlNode& child : document.selectSingleNode(query).childNodes())
        names.push_back(child.nodeName() + ":" + child.getAttribute("fdt:name").value_or(""));
    return names;
}

msxml::XmlDocument Parsed(const CDocumentation& documentation)
{
    msxml::XmlDocument document;
    // A gtest ASSERT cannot be used in a function that returns a value, so a text that fails to
    // parse is reported together with its content and the test goes on.
    EXPECT_TRUE(document.loadXml16(documentation.GetXML().view())) << documentation.GetXML().toUtf8();
    return document;
}

TEST(DocumentationTest, NothingBeforeADocumentIsCreated)
{
    CDocumentation documentation;
    EXPECT_EQ(documentation.GetXML(), _bstr_t(u""));
    // Popping needs no document and raises nothing, unlike the calls below, which need a place to
    // write to and raise 528.
    documentation.PopVariableList();
    EXPECT_EQ(Raised([&] { documentation.PushVariableList(_bstr_t(u"L")); }).GetErrorId(), 528);
    EXPECT_EQ(Raised([&] { documentation.AddDocumentVariable(_bstr_t(u"A"), _bstr_t(u"1"), 0); }).GetErrorId(), 528);
    const CBaseException range = Raised([&] { documentation.AddRange(_bstr_t(u"0"), _bstr_t(u"1")); });
    EXPECT_EQ(range.GetErrorId(), 528);
    EXPECT_NE(range.GetLocation().toUtf8().find("CDocumentation::AddRange (Documentation:"), std::string::npos);
}

TEST(DocumentationTest, ListsGoBeforeTheVariablesOfTheirList)
{
    CDocumentation documentation;
    documentation.CreateDocument(_bstr_t(u"Title"), _bstr_t(u"Top"));
    // A pop at the top leaves the top list current.
    documentation.PopVariableList();
    documentation.AddDocumentVariable(_bstr_t(u"A"), _bstr_t(u"1"), 0);
    // The list is pushed after A was added and still ends up ahead of it in Top, as the expected
    // order L, A, C shows.
    documentation.PushVariableList(_bstr_t(u"L"));
    documentation.AddDocumentVariable(_bstr_t(u"B"), _bstr_t(u"2"), 0);
    // The pop makes Top current again; without it C would follow B inside L.
    documentation.PopVariableList();
    documentation.AddDocumentVariable(_bstr_t(u"C"), _bstr_t(u"3"), 0);

    const msxml::XmlDocument document = Parsed(documentation);
    EXPECT_EQ(document.documentElement().getAttribute("title"), "Title");
    EXPECT_EQ(document.documentElement().namespaceURI(), "x-schema:DTMDocumentationSchema.xml");
    EXPECT_EQ(Children(document, "/FDT"),
              (std::vector<std::string>{"fdt:VersionInformation:", "DocumentVariables:Top"}));
    EXPECT_EQ(Children(document, "/FDT/DocumentVariables"),
              (std::vector<std::string>{"DocumentVariables:L", "DocumentVariable:A", "DocumentVariable:C"}));
    EXPECT_EQ(Children(document, "//DocumentVariables[@fdt:name='L']"), (std::vector<std::string>{"DocumentVariable:B"}));
    // The inner variable has the namespace of the root element; one created without it would look
    // alike in the text but fail this check.
    EXPECT_EQ(document.selectSingleNode("//DocumentVariable[@fdt:name='B']").namespaceURI(),
              "x-schema:DTMDocumentationSchema.xml");
}

TEST(DocumentationTest, StatusFlags)
{
    // Status 0 writes no attribute, marked by the null entry, while 5, beyond the known values 1
    // to 4, writes an empty one.
    const std::pair<long, const char*> cases[] = {{1, "ok"},    {2, "warning"}, {3, "error"},
                                                  {4, "invalid"}, {5, ""},      {0, nullptr}};
    for (const auto& [status, flag] : cases) {
        CDocumentation documentation;
        documentation.CreateDocument(_bstr_t(u"T"), _bstr_t(u"N"));
        documentation.AddDocumentVariable(_bstr_t(u"A"), _bstr_t(u"1"), status);
        const auto written = Parsed(documentation).selectSingleNode("//DocumentVariable").getAttribute("fdt:statusFlag");
        if (flag == nullptr)
            EXPECT_FALSE(written.has_value()) << status;
        else
            EXPECT_EQ(written, flag) << status;
    }
}

TEST(DocumentationTest, RangesOfTheLastVariable)
{
    CDocumentation documentation;
    documentation.CreateDocument(_bstr_t(u"T"), _bstr_t(u"N"));
    documentation.AddDocumentVariable(_bstr_t(u"A"), _bstr_t(u"1"), 0);
    // With both limits empty nothing is written, so three calls leave two ranges. One limit is
    // enough: 0 with an empty upper limit makes a range whose upper number is empty.
    documentation.AddRange(_bstr_t(u""), _bstr_t(u""));
    documentation.AddRange(_bstr_t(u"0"), _bstr_t(u""));
    documentation.AddRange(_bstr_t(u"1"), _bstr_t(u"126"));

    const msxml::XmlDocument document = Parsed(documentation);
    const msxml::XmlNodeList ranges = document.selectNodes("//DocumentVariable/fdt:Ranges");
    // Each range goes in after the variable's leading units, so the newest stands first.
    ASSERT_EQ(ranges.length(), 2u);
    // Item 0 is the range from 1 to 126, added last; item 1 is the one that starts at 0.
    EXPECT_EQ(ranges.item(0).selectSingleNode("fdt:Range/fdt:UpperRange/fdt:NumberData/@number").nodeValue(), "126");
    EXPECT_EQ(ranges.item(1).selectSingleNode("fdt:Range/fdt:LowerRange/fdt:NumberData/@number").nodeValue(), "0");
    EXPECT_EQ(ranges.item(1).selectSingleNode("fdt:Range/fdt:UpperRange/fdt:NumberData/@number").nodeValue(), "");

    // A list made since then has no variable yet.
    documentation.PushVariableList(_bstr_t(u"L"));
    // Ranges and status flags go to the last variable of the current list. A exists only in the
    // outer list, so both calls raise 528 until L gets a variable of its own.
    EXPECT_EQ(Raised([&] { documentation.AddRange(_bstr_t(u"0"), _bstr_t(u"1")); }).GetErrorId(), 528);
    EXPECT_EQ(Raised([&] { documentation.SetStatusFlag(1); }).GetErrorId(), 528);
}

} // namespace
