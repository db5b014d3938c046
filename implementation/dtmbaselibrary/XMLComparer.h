#pragma once
// Decides whether two elements carry the same information: the same attributes with the same
// values at the same element paths, whatever their order; text, comments and namespace
// declarations do not count.
#include "platform/msxml/XmlNode.h"

#include <string>
#include <vector>

class CXMLComparer {
public:
    virtual ~CXMLComparer() = default;

    // A null node has no entries, so two null nodes are equal.
    bool Compare(const msxml::XmlNode& nodeA, const msxml::XmlNode& nodeB) const;

    // One "path/attribute:value" entry per attribute of the subtree, sorted by UTF-16 code units.
    static std::vector<std::u16string> CollectEntries(const msxml::XmlNode& node);
};
