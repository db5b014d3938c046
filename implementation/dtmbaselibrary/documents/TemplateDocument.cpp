/*
 * Loads a template into the caller's document and translates its attribute values in place.
 */
#include "implementation/dtmbaselibrary/documents/TemplateDocument.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Translator.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"

void LoadTemplateDocument(msxml::XmlDocument& document, TemplateSource kind, const _bstr_t& source,
                          const INamespaceManager& namespaceManager, const CallSite& translateSite)
{
    document = msxml::XmlDocument(nullptr);
    document = kind == TemplateSource::File ? GetXMLLoader().LoadFromFile(source, false, namespaceManager)
                                            : GetXMLLoader().LoadFromString(source, false, namespaceManager);
    // The document is already assigned here, so a failed translation leaves the caller with the
    // loaded template, not with null.
    GuardRethrowing(translateSite, [&] { CTranslator().TranslateAttributeValues(document.asNode()); });
}
