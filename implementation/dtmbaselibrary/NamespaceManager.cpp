/*
 * Builds a growing string of xmlns declarations from prefix and URI pairs and sets it on a
 * document for its XPath queries.
 */
#include "implementation/dtmbaselibrary/NamespaceManager.h"

#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/XmlTexts.h"
#include "platform/msxml/XmlConstants.h"


_bstr_t CNamespaceManager::MakeDeclaration(const _bstr_t& prefix, const _bstr_t& namespaceUri)
{
    const _bstr_t pattern(xmltexts::kNamespaceDeclarationPattern);
    // The inner call fills in the prefix, the outer one the URI: "p" and "urn:x" give
    // xmlns:p='urn:x' and a blank.
    return CStringUtilities::ReplaceFirst(CStringUtilities::ReplaceFirst(pattern, _bstr_t("{0}"), prefix),
                                          _bstr_t("{1}"), namespaceUri);
}

void CNamespaceManager::ApplyDeclarations(msxml::XmlDocument& document, const _bstr_t& declarations)
{
    if (declarations.length() == 0)
        return;
    XmlCall([&] { document.setProperty(msxml::kPropertySelectionNamespaces, declarations.toUtf8()); });
}

void CNamespaceManager::Apply(msxml::XmlDocument& document) const
{
    ApplyDeclarations(document, namespaceList);
}

void CNamespaceManager::AddNamespace(const _bstr_t& prefix, const _bstr_t& namespaceUri)
{
    // Documents that already received the list see this addition only after another Apply.
    namespaceList += MakeDeclaration(prefix, namespaceUri);
}
