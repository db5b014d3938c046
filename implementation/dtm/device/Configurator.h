#pragma once
// Holds the settings document, loaded once on first use. A load that fails leaves it unloaded, so
// the next reader tries again.
#include "platform/com/BstrT.h"
#include "platform/msxml/XmlDocument.h"

#include <optional>

class Configurator {
public:
    // Loads the file without validation, with the FDT common prefixes bound and XPath as the
    // selection language. True at once when a document is loaded; a failure is thrown on as
    // CBaseException with this operation's location.
    bool LoadConfigFile(const _bstr_t& path);
    bool IsLoaded() const { return document.has_value(); }
    // The loaded document; only after a successful LoadConfigFile.
    const msxml::XmlDocument& GetDocument() const { return *document; }

private:
    std::optional<msxml::XmlDocument> document;
};
