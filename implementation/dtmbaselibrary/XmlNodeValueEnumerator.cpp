/*
 * Evaluates an XPath over a loaded document and steps through the resulting list; Reset runs the
 * selection again instead of merely rewinding, so it needs the document and path that Initialize
 * stores first.
 */
#include "implementation/dtmbaselibrary/XmlNodeValueEnumerator.h"

#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "platform/com/HResults.h"

void CXmlNodeValueEnumerator::Initialize(const _bstr_t& text, const _bstr_t& selection, bool validate,
                                         const INamespaceManager& namespaceManager)
{
    document = GetXMLLoader().LoadFromString(text, validate, namespaceManager);
    xpath = selection;
    Reset();
}

void CXmlNodeValueEnumerator::Reset()
{
    if (!document)
        RaiseXmlComError(E_POINTER, "The enumerator holds no document.");
    nodeList = XmlCall([&] { return document.asNode().selectNodes16(xpath.view()); });
    nodeList.reset();
    // No node is current yet; the first MoveNext steps onto the first match.
    currentNode = msxml::XmlNode();
}

bool CXmlNodeValueEnumerator::MoveNext()
{
    currentNode = nodeList.nextNode();
    return static_cast<bool>(currentNode);
}
