#pragma once
// Loads a text and walks the nodes one selection picks; callers read the current node's value.
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "platform/com/BstrT.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlNodeList.h"

class CXmlNodeValueEnumerator {
public:
    virtual ~CXmlNodeValueEnumerator() = default;

    // Loads `text` through the process-wide loader (its errors pass through) and selects `xpath`.
    void Initialize(const _bstr_t& text, const _bstr_t& xpath, bool validate,
                    const INamespaceManager& namespaceManager);
    // Selects again and starts from the first node. E_POINTER before Initialize.
    void Reset();
    // Steps to the next selected node; false after the last.
    bool MoveNext();

    const msxml::XmlNode& GetCurrentNode() const { return currentNode; }

private:
    msxml::XmlDocument document{nullptr};
    msxml::XmlNodeList nodeList;
    msxml::XmlNode currentNode;
    _bstr_t xpath;
};
