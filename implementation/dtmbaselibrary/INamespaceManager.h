#pragma once
// What a load applies to a document so that selections on it can use fixed prefixes.
#include "platform/com/BstrT.h"
#include "platform/msxml/XmlDocument.h"

class INamespaceManager {
public:
    virtual ~INamespaceManager() = default;
    // Binds the manager's prefixes for selections on `document`; keeps no reference to it.
    virtual void Apply(msxml::XmlDocument& document) const = 0;
    virtual void AddNamespace(const _bstr_t& prefix, const _bstr_t& namespaceUri) = 0;
};

// The two process-wide managers every caller shares: one that binds nothing and one with the FDT
// common prefixes (fdt, dtmInfo, appId, func, ops).
const INamespaceManager& GetNullNamespaceManager();
const INamespaceManager& GetFdtCommonNamespaceManager();
