/*
 * Flattens each of two subtrees into a sorted list of strings, one per attribute, and calls the
 * subtrees equal when the lists match. Sorting removes the effect of sibling and attribute order,
 * while repeated entries still count.
 */
#include "implementation/dtmbaselibrary/XMLComparer.h"

#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/XmlTexts.h"
#include "platform/msxml/XmlNodeList.h"

#include <algorithm>

namespace {

void collect(const msxml::XmlNode& node, const std::u16string& prefix, std::vector<std::u16string>& entries)
{
    // The starting node's own name begins every path, so an attribute x="1" on b inside a gives
    // "a/b/x:1". An element without attributes leaves no entry of its own, but its name still
    // shows in the paths of its descendants.
    const std::u16string path = prefix + node.nodeName16();
    if (node.nodeType() == msxml::XmlNodeType::Element) {
        for (const msxml::XmlNode& attribute : node.attributes()) {
            const std::u16string name = attribute.nodeName16();
            if (name.find(xmltexts::kNamespaceDeclarationMark) != std::u16string::npos)
                continue;
            entries.push_back(path + u"/" + name + u":" + attribute.nodeValue16().value_or(std::u16string()));
        }
    }
    for (const msxml::XmlNode& child : node.childNodes())
        if (child.nodeType() == msxml::XmlNodeType::Element)
            collect(child, path + u"/", entries);
}

} // namespace

std::vector<std::u16string> CXMLComparer::CollectEntries(const msxml::XmlNode& node)
{
    std::vector<std::u16string> entries;
    if (node)
        XmlCall([&] { collect(node, std::u16string(), entries); });
    // std::u16string compares by code units, the order the comparison needs.
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool CXMLComparer::Compare(const msxml::XmlNode& nodeA, const msxml::XmlNode& nodeB) const
{
    return CollectEntries(nodeA) == CollectEntries(nodeB);
}
