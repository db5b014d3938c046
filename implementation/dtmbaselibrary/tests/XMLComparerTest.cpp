/*
 * Checks that two elements compare as equal when they yield the same attribute entries, whatever
 * the order of attributes or children. The table runs pairs of small documents through Compare in
 * both directions; the last test shows the entries themselves and how null nodes behave.
 */
#include "implementation/dtmbaselibrary/XMLComparer.h"

#include "platform/msxml/XmlDocument.h"

#include <gtest/gtest.h>

namespace {

// The document object ends here, so the returned node must keep its tree alive by itself.
msxml::XmlNode root(const char* text)
{
    msxml::XmlDocument document;
    EXPECT_TRUE(document.loadXml(text)) << text;
    return document.documentElement();
}

struct ComparerCase {
    const char* name;
    const char* a;
    const char* b;
    bool equal;
};

// An entry carries the path of element names, so a moved child differs even if its attributes
// agree: D/P/Q/C/a:1 is not D/R/Q/C/a:1. Repeated entries are counted, not merged. Text, comments
// and namespace declarations yield no entry.
const ComparerCase kCases[] = {
    {"identical", "<D a='1'><C b='2'/></D>", "<D a='1'><C b='2'/></D>", true},
    {"attribute order", "<D a='1' b='2'/>", "<D b='2' a='1'/>", true},
    {"child order", "<D><C x='1'/><E y='2'/></D>", "<D><E y='2'/><C x='1'/></D>", true},
    {"text content", "<D a='1'>one<C/></D>", "<D a='1'>two<C/></D>", true},
    {"comments", "<D a='1'><!--x--></D>", "<D a='1'/>", true},
    {"added namespace declaration", "<D a='1'/>", "<D xmlns:p='urn:p' a='1'/>", true},
    {"default namespace declaration", "<D a='1'/>", "<D xmlns='urn:d' a='1'/>", true},
    {"element without attributes counts only through descendants", "<D><E/><C a='1'/></D>", "<D><C a='1'/></D>",
     true},
    {"one attribute value", "<D a='1'/>", "<D a='2'/>", false},
    {"missing attribute", "<D a='1' b='2'/>", "<D a='1'/>", false},
    {"attribute name", "<D a='1'/>", "<D b='1'/>", false},
    {"root name", "<D a='1'/>", "<E a='1'/>", false},
    {"prefix is part of the name", "<D xmlns:p='urn:p' p:a='1'/>", "<D xmlns:q='urn:p' q:a='1'/>", false},
    {"child moved under another grandparent path", "<D><P><Q><C a='1'/></Q></P><R><Q/></R></D>",
     "<D><P><Q/></P><R><Q><C a='1'/></Q></R></D>", false},
    {"duplicate entries count", "<D><C a='1'/><C a='1'/></D>", "<D><C a='1'/></D>", false},
};

TEST(XMLComparerTest, TableOfEqualAndUnequalElements)
{
    const CXMLComparer comparer;
    for (const ComparerCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(comparer.Compare(root(c.a), root(c.b)), c.equal);
        // The swapped call catches a comparison that only looks for the first element's entries in
        // the second.
        EXPECT_EQ(comparer.Compare(root(c.b), root(c.a)), c.equal);
    }
}

TEST(XMLComparerTest, EntriesAndNullNodes)
{
    EXPECT_EQ(CXMLComparer::CollectEntries(root("<D a='1'><C b='2'/></D>")),
              (std::vector<std::u16string>{u"D/C/b:2", u"D/a:1"}));
    const CXMLComparer comparer;
    EXPECT_TRUE(comparer.Compare(msxml::XmlNode(), msxml::XmlNode()));
    // A null node yields no entries, and neither does an element tree without attributes, so the
    // two are equal.
    EXPECT_TRUE(comparer.Compare(msxml::XmlNode(), root("<D><E/></D>")));
    EXPECT_FALSE(comparer.Compare(msxml::XmlNode(), root("<D a='1'/>")));
}

} // namespace
