#pragma once
// Stateless operations through which framework and device code read and change the nodes of its
// documents by selection: values, attributes, removal, replacement, insertion, copies under
// another name, and the ControlData fragments of a parameter description.
//
// Framework errors are CBaseException (551 unusable argument, 558 a required selection found
// nothing, 545 a required attribute is missing, 516 a copy could not be made); a failing DOM call
// raises _com_error with its HRESULT, E_POINTER where a needed node is missing.
#include "platform/com/BstrT.h"
#include "platform/com/VariantT.h"
#include "platform/msxml/XmlNode.h"

namespace msxml {
class XmlDocument;
}

#include <vector>

class CXMLUtilities {
public:
    // The document as the node the selections start from; a null node without a document, so the
    // operations below answer E_POINTER for it.
    static msxml::XmlNode DocumentNode(const msxml::XmlDocument& document);

    static void RemoveXMLAttribute(msxml::XmlNode element, const _bstr_t& name);
    static void RemoveXMLElement(msxml::XmlNode element);
    static void ReplaceXMLElement(msxml::XmlNode oldElement, msxml::XmlNode newNode);

    // Nothing happens when `node` is null or nothing matches.
    static void SetNodeValueByXPath(msxml::XmlNode node, const _bstr_t& xpath, const _bstr_t& value);
    // The value of the node `xpath` selects below `node`; empty when nothing matches and the value
    // is not `required`. Selecting an element (which has no value) raises a COM error.
    static _bstr_t GetNodeValue(msxml::XmlNode node, const _bstr_t& xpath, bool required);
    // The attribute `attributeName` (matched by local or full name) of the element `xpath` selects,
    // or of `node` itself when `xpath` is empty.
    static _bstr_t GetAttributeValue(msxml::XmlNode node, const _bstr_t& xpath, const _bstr_t& attributeName,
                                     bool required);
    // Replaces the attribute's value, or adds the attribute; nothing happens when `xpath` selects nothing.
    static void SetAttributeValue(msxml::XmlNode node, const _bstr_t& xpath, const _bstr_t& attributeName,
                                  const _bstr_t& value);

    // Appends `child` (or a deep copy of it) at the end of `parent`, or before its first child.
    // Answers the node that was inserted.
    static msxml::XmlNode AppendXmlChild(msxml::XmlNode parent, msxml::XmlNode child, bool clone,
                                         bool insertFirst);
    static msxml::XmlNode AppendChildByXPath(msxml::XmlNode node, const _bstr_t& xpath,
                                             msxml::XmlNode child, bool clone, bool insertFirst);
    // Inserts `child` after the leading comments and the leading children named in `names`.
    static void InsertChildAfterNamed(msxml::XmlNode parent, msxml::XmlNode child,
                                      const std::vector<_bstr_t>& names);
    // A detached copy of `source` in its own document, named `newName` (or as the source when it is
    // empty). Element children are recreated the same way under their own names; text and other
    // children are copied as they are.
    static msxml::XmlNode CloneNode(msxml::XmlNode source, const _bstr_t& newName);

    // ControlData: one "Validator" child of type "numericRange" or "numericRange_double".
    static void SetNumericRangeValidator(msxml::XmlNode element, bool isDouble, const _variant_t& min,
                                         const _variant_t& max);
    // ControlData: appends one "Choice" (caption, tag) to the element's "ChoiceCollection".
    static void AddChoice(msxml::XmlNode element, const _bstr_t& caption, const _bstr_t& tag);
};
