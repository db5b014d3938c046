#pragma once
// Collects prefix declarations and hands them to a document as its selection namespaces.
#include "implementation/dtmbaselibrary/INamespaceManager.h"

class CNamespaceManager : public INamespaceManager {
public:
    void Apply(msxml::XmlDocument& document) const override;
    // Appends "xmlns:<prefix>='<uri>' " (every declaration ends with one blank).
    void AddNamespace(const _bstr_t& prefix, const _bstr_t& namespaceUri) override;

    const _bstr_t& GetNamespaceList() const { return namespaceList; }

    // Sets `declarations` as the document's "SelectionNamespaces" unless it is empty.
    static void ApplyDeclarations(msxml::XmlDocument& document, const _bstr_t& declarations);
    static _bstr_t MakeDeclaration(const _bstr_t& prefix, const _bstr_t& namespaceUri);

private:
    _bstr_t namespaceList;
};
