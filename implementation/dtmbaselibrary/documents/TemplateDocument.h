#pragma once
// Loading of a document template (text or file) without validation, with its language keys
// translated, for the documents the DTM fills from templates.
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "platform/com/BstrT.h"
#include "platform/msxml/XmlDocument.h"

enum class TemplateSource { Text, File };

// Releases `document`, loads the template into it (it stays null when the load fails: 526) and
// translates its attribute values; a failure of the translation leaves with `translateSite` on top.
void LoadTemplateDocument(msxml::XmlDocument& document, TemplateSource kind, const _bstr_t& source,
                          const INamespaceManager& namespaceManager, const CallSite& translateSite);
