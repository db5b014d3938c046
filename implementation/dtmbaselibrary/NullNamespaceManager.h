#pragma once
// For documents read without prefixes: binds nothing.
#include "implementation/dtmbaselibrary/INamespaceManager.h"

class CNullNamespaceManager : public INamespaceManager {
public:
    void Apply(msxml::XmlDocument&) const override {}
    void AddNamespace(const _bstr_t&, const _bstr_t&) override {}
};
