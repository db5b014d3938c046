/*
 * Parses XML from text or file under one lock, with an optional check against a shared schema
 * cache that has to be filled before a validating load. Both load methods configure a fresh
 * document, parse it, and either apply the caller's namespace manager or store a report and throw.
 * Validate and IsValid run that same load and discard the document; one rethrows a failure with
 * the caller's context, the other logs it and returns false. Schema files enter the cache one by
 * one, and a file that cannot be added is logged and skipped.
 */
#include "implementation/dtmbaselibrary/XMLLoaderImpl.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/PathUtilities.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/XmlTexts.h"
#include "platform/com/HResults.h"
#include "platform/msxml/XmlConstants.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <set>
#include <sstream>
#include <system_error>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

std::filesystem::path toPath(const _bstr_t& text)
{
    return std::filesystem::path(text.toUtf8());
}

bool isSchemaFileName(const std::string& name)
{
    return CStringUtilities::EndsWith(CStringUtilities::ToLower(_bstr_t::fromUtf8(name)),
                                      _bstr_t(xmltexts::kSchemaFileExtension));
}

_bstr_t ValidationFailureMessage(const _bstr_t& context, const CBaseException& failure)
{
    return _bstr_t(xmltexts::kValidationFailedHead) + context + _bstr_t(xmltexts::kValidationFailedTail) +
           failure.GetMessage();
}

void collectFiles(const std::filesystem::path& directory, bool recurse, std::set<std::filesystem::path>& visited,
             std::vector<std::filesystem::path>& files)
{
    std::error_code ec;
    // A directory reached twice (through a link that points back up) is listed once, so a link
    // cycle cannot make the search endless.
    const std::filesystem::path canonical = std::filesystem::canonical(directory, ec);
    // A directory that is missing or cannot be resolved contributes no files and raises nothing.
    if (ec || !visited.insert(canonical).second)
        return;
    std::filesystem::directory_iterator it(directory, ec);
    if (ec)
        return;
    // A listing that fails half-way keeps what it found so far.
    for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.')
            continue;
        // Kept apart from `ec`, which the loop condition tests: a type check that fails on one
        // entry must not end the listing. Such an entry counts as a non-directory and is still
        // judged by its name.
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            if (recurse)
                collectFiles(directory / name, recurse, visited, files);
            continue;
        }
        if (isSchemaFileName(name))
            files.push_back(directory / name);
    }
}

} // namespace

CXMLLoader& GetXMLLoader()
{
    // Built on the first call, with initialisation that the language makes thread-safe, and
    // destroyed at process exit.
    static CXMLLoaderImpl loader;
    return loader;
}

CXMLLoaderImpl::~CXMLLoaderImpl()
{
    // Taking the lock can throw, and an exception that leaves a destructor would terminate the
    // process.
    try {
        ReleaseSchemaCache();
    } catch (...) {
    }
}

msxml::XmlDocument CXMLLoaderImpl::CreateDOMDocument(bool validate)
{
    // Starts as null so that a failed construction, whatever it throws, ends in the one check
    // below and reaches callers as ComObjectCreationFailed.
    msxml::XmlDocument document(nullptr);
    try {
        document = msxml::XmlDocument();
    } catch (...) {
    }
    if (!document)
        throw CBaseException(DTM_LOCATION("CXMLLoaderImpl::CreateDOMDocument"),
                             FrameworkError::ComObjectCreationFailed, _bstr_t(xmltexts::kDomDocumentClassName));
    XmlCall([&] {
        if (!validate) {
            document.setValidateOnParse(false);
            document.setResolveExternals(resolveExternals);
        } else if (!schemaCache) {
            // Without a cache there is nothing to validate against, so the load goes on with
            // validation off: malformed XML still fails, but departures from a schema go unnoticed
            // apart from this warning.
            GetLogger().Log(LOG_LEVEL_WARNING, _bstr_t(), DTM_LOCATION("CXMLLoaderImpl::LoadFromString"),
                            _bstr_t(xmltexts::kNoSchemaCacheWarning), _bstr_t());
            document.setResolveExternals(true);
            document.setValidateOnParse(false);
        } else {
            // Both branches for a validating load switch externals on themselves; the
            // `resolveExternals` member counts only when `validate` is false.
            document.setResolveExternals(true);
            document.setSchemas(schemaCache);
            document.setValidateOnParse(true);
        }
    });
    return document;
}

_bstr_t CXMLLoaderImpl::FormatParseReport(const msxml::XmlParseError& error)
{
    std::ostringstream report;
    report << xmltexts::kReportErrorCode << std::hex << static_cast<std::uint32_t>(error.errorCode) << std::dec
           << xmltexts::kReportLine << error.line << xmltexts::kReportLinePosition << error.linepos
           << xmltexts::kReportFilePosition << error.filepos;
    if (!error.reason.empty())
        report << xmltexts::kReportReason << error.reason;
    if (!error.srcText.empty())
        report << xmltexts::kReportSourceText << error.srcText;
    if (!error.url.empty())
        report << xmltexts::kReportUrl << error.url;
    return _bstr_t::fromUtf8(report.str());
}

void CXMLLoaderImpl::ReportParseFailure(const msxml::XmlDocument& document, const CallSite& site)
{
    Guard guard(lock);
    // Cleared first, so that if building the new report throws, the report of an earlier failure
    // is not left behind as if it were current.
    lastErrorText = _bstr_t();
    lastErrorText = FormatParseReport(document.parseError());
    throw CBaseException(FormatLocation(site), FrameworkError::InvalidXmlFormat, lastErrorText);
}

msxml::XmlDocument CXMLLoaderImpl::LoadFromString(const _bstr_t& xmlText, bool validate,
                                                  const INamespaceManager& namespaceManager)
{
    Guard guard(lock);
    msxml::XmlDocument document = CreateDOMDocument(validate);
    // A false result means the text did not parse, and the reason is read from this same document.
    // A successful load leaves `lastErrorText` alone, so an older report can outlive it.
    if (!XmlCall([&] { return document.loadXml16(xmlText.view()); }))
        ReportParseFailure(document, DTM_CALL_SITE("CXMLLoaderImpl::LoadFromString"));
    namespaceManager.Apply(document);
    return document;
}

msxml::XmlDocument CXMLLoaderImpl::LoadFromFile(const _bstr_t& path, bool validate,
                                                const INamespaceManager& namespaceManager)
{
    Guard guard(lock);
    msxml::XmlDocument document = CreateDOMDocument(validate);
    if (!XmlCall([&] { return document.load(toPath(path)); }))
        ReportParseFailure(document, DTM_CALL_SITE("CXMLLoaderImpl::LoadFromFile"));
    namespaceManager.Apply(document);
    return document;
}

void CXMLLoaderImpl::Validate(const _bstr_t& context, const _bstr_t& xmlText, bool validate)
{
    Guard guard(lock);
    // GuardKeeping hands the failure back as a value instead of letting it propagate, which allows
    // the caller's context to be put in front of its message. The new exception carries
    // InvalidXmlFormat whatever code the inner failure had.
    const CBaseException failure = GuardKeeping(DTM_CALL_SITE("CXMLLoaderImpl::Validate"), [&] {
        LoadFromString(xmlText, validate, GetNullNamespaceManager());
    });
    if (failure.IsSet())
        throw CBaseException(DTM_LOCATION("CXMLLoaderImpl::Validate"), FrameworkError::InvalidXmlFormat,
                             ValidationFailureMessage(context, failure));
}

bool CXMLLoaderImpl::IsValid(const _bstr_t& context, const _bstr_t& xmlText, bool validate)
{
    Guard guard(lock);
    // The same load as in Validate, but a failure ends in the log. The report also stays in
    // `lastErrorText` when the parse itself was what failed.
    const CBaseException failure = GuardKeeping(DTM_CALL_SITE("CXMLLoaderImpl::IsValid"), [&] {
        LoadFromString(xmlText, validate, GetNullNamespaceManager());
    });
    if (!failure.IsSet())
        return true;
    GetLogger().Log(LOG_LEVEL_WARNING, _bstr_t(), DTM_LOCATION("CXMLLoaderImpl::IsValid"), failure.GetDescription(),
                    ValidationFailureMessage(context, failure));
    return false;
}

_bstr_t CXMLLoaderImpl::GetLastErrorText()
{
    // The lock covers this read only. Another thread's failing load may replace the report between
    // a caller's own failed load and this call.
    Guard guard(lock);
    return lastErrorText;
}

void CXMLLoaderImpl::ReleaseSchemaCache()
{
    Guard guard(lock);
    lastErrorText = _bstr_t();
    // Drops only the loader's reference; a collection obtained through GetSchemaCache lives on as
    // long as its holder keeps the pointer.
    schemaCache.reset();
}

std::shared_ptr<msxml::XdrSchemaCollection> CXMLLoaderImpl::GetSchemaCache()
{
    Guard guard(lock);
    return schemaCache;
}

void CXMLLoaderImpl::SetSchemaCache(std::shared_ptr<msxml::XdrSchemaCollection> cache)
{
    Guard guard(lock);
    // Null is accepted and puts the loader back in the state without a cache, in which validating
    // loads only warn.
    schemaCache = std::move(cache);
}

void CXMLLoaderImpl::EnsureSchemaCache()
{
    // Takes no lock itself; its callers already hold it. An existing cache is kept, so repeated
    // fillings add to the same collection.
    if (!schemaCache)
        schemaCache = std::make_shared<msxml::XdrSchemaCollection>();
}

bool CXMLLoaderImpl::AddSchema(const _bstr_t& path)
{
    Guard guard(lock);
    const std::filesystem::path file = toPath(path);
    const std::string namespaceUri = msxml::XdrSchemaCollection::namespaceForFile(file);
    if (!schemaCache)
        RaiseXmlComError(E_POINTER, "The schema cache does not exist.");
    // The key comes from the file name alone, so a/x.xml and b/x.xml share one namespace: the
    // first one added stays, and the second returns false without being read into the cache.
    if (schemaCache->contains(namespaceUri))
        return false;
    const CBaseException failure = GuardKeeping(DTM_CALL_SITE("CXMLLoaderImpl::AddSchema"), [&] {
        XmlCall([&] { schemaCache->add(namespaceUri, file); });
    });
    if (!failure.IsSet())
        return true;
    // A broken schema file is only missing from the cache; it never stops the filling.
    LogException(_bstr_t(), failure);
    GetLogger().Trace(path);
    return false;
}

bool CXMLLoaderImpl::AddSchema(const _bstr_t& directory, const std::vector<_bstr_t>& fileNames)
{
    Guard guard(lock);
    lastErrorText = _bstr_t();
    try {
        EnsureSchemaCache();
    } catch (const std::bad_alloc&) {
        return false;
    }
    bool added = false;
    // The call stands to the left of ||, because with `added` first the short circuit would skip
    // every file after the first success.
    for (const _bstr_t& name : fileNames)
        added = AddSchema(CombinePath(directory, name)) || added;
    return added;
}

std::vector<std::filesystem::path> CXMLLoaderImpl::CollectSchemaFiles(const std::filesystem::path& directory,
                                                                      bool recurse)
{
    std::vector<std::filesystem::path> files;
    std::set<std::filesystem::path> visited;
    try {
        collectFiles(directory, recurse, visited, files);
    } catch (const std::bad_alloc&) {
        RaiseXmlComError(E_OUTOFMEMORY, "Out of memory while listing the schema directory.");
    }
    return files;
}

bool CXMLLoaderImpl::AddSchemaDirectory(const _bstr_t& directory, bool recurse)
{
    Guard guard(lock);
    lastErrorText = _bstr_t();
    // Listing comes before the cache is created, so running out of memory here leaves the loader
    // without a new cache. A directory with no matching files still creates an empty one, after
    // which validating loads take the validating branch.
    const std::vector<std::filesystem::path> files = CollectSchemaFiles(toPath(directory), recurse);
    try {
        EnsureSchemaCache();
    } catch (const std::bad_alloc&) {
        return false;
    }
    bool added = false;
    for (const std::filesystem::path& file : files)
        added = AddSchema(_bstr_t::fromUtf8(file.string())) || added;
    return added;
}

void CXMLLoaderImpl::CheckNamespace(const msxml::XmlDocument& document, const _bstr_t& namespaceUri)
{
    Guard guard(lock);
    if (!document)
        RaiseXmlComError(E_POINTER, "The document is null.");
    // The namespaces are those the document itself reports, and the wanted one must match exactly,
    // including case.
    const std::vector<std::string> namespaces = XmlCall([&] { return document.namespaces(); });
    const std::string wanted = namespaceUri.toUtf8();
    if (std::find(namespaces.begin(), namespaces.end(), wanted) == namespaces.end())
        throw CBaseException(DTM_LOCATION("CXMLLoaderImpl::CheckNamespace"), FrameworkError::InvalidXmlFormat,
                             namespaceUri);
}

void CXMLLoaderImpl::SetResolveExternals(bool flag)
{
    Guard guard(lock);
    // Read when a document is created, so the change affects later loads and not documents already
    // handed out.
    resolveExternals = flag;
}
