#pragma once
// The prefixes of the FDT common schemas, fixed at construction.
#include "implementation/dtmbaselibrary/INamespaceManager.h"

class CFdtCommonNamespaceManager : public INamespaceManager {
public:
    CFdtCommonNamespaceManager();

    void Apply(msxml::XmlDocument& document) const override;
    // The set of prefixes is fixed: adding does nothing.
    void AddNamespace(const _bstr_t&, const _bstr_t&) override {}

    const _bstr_t& GetNamespaceList() const { return namespaceList; }

private:
    _bstr_t namespaceList;
};
