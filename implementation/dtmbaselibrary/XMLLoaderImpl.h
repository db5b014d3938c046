#pragma once
// The loader behind GetXMLLoader. All parsing of the process is serialised by one re-entrant lock
// held for the whole load (Validate and IsValid load while holding it).
//
// Documents are parsed without network access and without external entities or DTDs, whatever
// SetResolveExternals says: the only outside definitions a document can reach are the schemas
// of its "x-schema:" namespaces, and those only from the cache, which holds files the DTM added
// from its schema directory.
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"

#include <filesystem>
#include <mutex>
#include <string>

class CXMLLoaderImpl : public CXMLLoader {
public:
    CXMLLoaderImpl() = default;
    ~CXMLLoaderImpl() override;
    CXMLLoaderImpl(const CXMLLoaderImpl&) = delete;
    CXMLLoaderImpl& operator=(const CXMLLoaderImpl&) = delete;

    bool IsValid(const _bstr_t& context, const _bstr_t& xmlText, bool validate) override;
    void Validate(const _bstr_t& context, const _bstr_t& xmlText, bool validate) override;
    msxml::XmlDocument LoadFromFile(const _bstr_t& path, bool validate,
                                    const INamespaceManager& namespaceManager) override;
    msxml::XmlDocument LoadFromString(const _bstr_t& xmlText, bool validate,
                                      const INamespaceManager& namespaceManager) override;
    _bstr_t GetLastErrorText() override;
    void ReleaseSchemaCache() override;
    std::shared_ptr<msxml::XdrSchemaCollection> GetSchemaCache() override;
    void SetSchemaCache(std::shared_ptr<msxml::XdrSchemaCollection> schemaCache) override;
    bool AddSchema(const _bstr_t& directory, const std::vector<_bstr_t>& fileNames) override;
    bool AddSchemaDirectory(const _bstr_t& directory, bool recurse) override;
    void CheckNamespace(const msxml::XmlDocument& document, const _bstr_t& namespaceUri) override;
    void SetResolveExternals(bool resolveExternals) override;

    // Adds one schema file under "x-schema:" + its file name; false when that namespace is already
    // cached or the file is not a usable schema (logged, the cache is unchanged). E_POINTER
    // without a cache.
    bool AddSchema(const _bstr_t& path);

    // The "*.xml" files (any case) of `directory`, in listing order, skipping names that begin
    // with "."; subdirectories are searched in place when `recurse` is set.
    static std::vector<std::filesystem::path> CollectSchemaFiles(const std::filesystem::path& directory, bool recurse);
    // The report text of a failed parse.
    static _bstr_t FormatParseReport(const msxml::XmlParseError& error);

private:
    msxml::XmlDocument CreateDOMDocument(bool validate);
    [[noreturn]] void ReportParseFailure(const msxml::XmlDocument& document, const CallSite& site);
    void EnsureSchemaCache();

    std::recursive_mutex lock;
    _bstr_t lastErrorText;
    std::shared_ptr<msxml::XdrSchemaCollection> schemaCache;
    bool resolveExternals = false;
};
