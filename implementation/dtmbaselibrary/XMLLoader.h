#pragma once
// The process-wide XML loader: parses texts and files into documents, optionally validating them
// against the cache of FDT XDR schemas, and turns failures into error 526 with a readable report.
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "platform/com/BstrT.h"
#include "platform/msxml/XdrSchemaCollection.h"
#include "platform/msxml/XmlDocument.h"

#include <memory>
#include <vector>

class CXMLLoader {
public:
    // True when the text parses (and, with `validate`, conforms); otherwise logs a warning and
    // answers false. Never raises for a bad document.
    virtual bool IsValid(const _bstr_t& context, const _bstr_t& xmlText, bool validate) = 0;
    // Raises 526 "XML validation at -->context<-- failed!\n<report>" for a bad document.
    virtual void Validate(const _bstr_t& context, const _bstr_t& xmlText, bool validate) = 0;
    virtual msxml::XmlDocument LoadFromFile(const _bstr_t& path, bool validate,
                                            const INamespaceManager& namespaceManager) = 0;
    virtual msxml::XmlDocument LoadFromString(const _bstr_t& xmlText, bool validate,
                                              const INamespaceManager& namespaceManager) = 0;
    // The report of the last parse failure.
    virtual _bstr_t GetLastErrorText() = 0;
    virtual void ReleaseSchemaCache() = 0;
    // Null until a schema operation created the cache.
    virtual std::shared_ptr<msxml::XdrSchemaCollection> GetSchemaCache() = 0;
    virtual void SetSchemaCache(std::shared_ptr<msxml::XdrSchemaCollection> schemaCache) = 0;
    // Adds each named schema file of `directory`; true when at least one was newly added.
    virtual bool AddSchema(const _bstr_t& directory, const std::vector<_bstr_t>& fileNames) = 0;
    // Adds every "*.xml" file of `directory` (and of its subdirectories with `recurse`); true when
    // at least one was newly added.
    virtual bool AddSchemaDirectory(const _bstr_t& directory, bool recurse) = 0;
    // Raises 526 (message: the namespace) unless the document was validated against the schema of
    // `namespaceUri`.
    virtual void CheckNamespace(const msxml::XmlDocument& document, const _bstr_t& namespaceUri) = 0;
    virtual void SetResolveExternals(bool resolveExternals) = 0;
    virtual ~CXMLLoader() = default;
};

// The process-wide loader.
CXMLLoader& GetXMLLoader();
