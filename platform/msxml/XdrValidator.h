#pragma once
#include "platform/msxml/XmlParseError.h"

namespace msxml {

class TreeState;
class XdrSchemaCollection;

// Validates a tree against the XDR schemas of a collection, as validation on parse does: every
// element in a namespace of the collection is checked against its ElementType (content, order,
// occurrence, open/closed model, attributes and their data types); an "x-schema:" namespace the
// collection does not hold is an error. Attribute defaults are added to the tree. The first
// fault is reported with its reason and line.
class XdrValidator {
public:
    static XmlParseError validate(TreeState& tree, const XdrSchemaCollection& schemas);
};

} // namespace msxml
