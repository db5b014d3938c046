#pragma once

namespace msxml {

// DOM node types with the numbers the DOM gives them (createNode takes these numbers).
enum class XmlNodeType : int {
    Invalid = 0,
    Element = 1,
    Attribute = 2,
    Text = 3,
    CData = 4,
    EntityReference = 5,
    Entity = 6,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
    DocumentFragment = 11,
    Notation = 12,
};

} // namespace msxml
