/*
 * Answers questions about the installation from two sources: the library file, whose path gives
 * the folders and base name, and the XML settings document. The path is fixed at construction; the
 * document is loaded by the first call that reaches Document() and shared by later ones.
 * GetProperty is the common reader under the named getters and ConfigureLogger, while images and
 * device types have selections of their own. LoadDTMInformationTemplate writes into the shared
 * document, so later readers see its changes. Failures are handled per method: some raise them,
 * others answer with a default, false or an empty text.
 */
#include "implementation/dtm/device/DTMSettings.h"

#include "implementation/dtm/device/AppDataFolder.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FileVersionReader.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/LanguageSupportImpl.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/LoggerTexts.h"
#include "implementation/dtmbaselibrary/PathUtilities.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlCall.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

using namespace dtmsettings;

namespace {

// The file of the binary that holds this code.
_bstr_t ownLibraryFile()
{
    // dladdr finds the loaded module that contains an address. Passing this function's own address
    // therefore names the library and not the program that loaded it.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ownLibraryFile), &info) == 0 || info.dli_fname == nullptr)
        return _bstr_t();
    std::error_code error;
    // Symbolic links are resolved, so the Config, Images, Help and NLS folders are looked for
    // beside the real file and not beside a link to it. With the error_code overload a failure
    // does not throw; the path as the loader reported it is used instead.
    const auto path = std::filesystem::canonical(info.dli_fname, error);
    return error ? _bstr_t::fromUtf8(info.dli_fname) : _bstr_t::fromUtf8(path.string());
}

// The position just after the last "/" (0 when there is none).
std::size_t fileNameStart(std::u16string_view path)
{
    // For "/opt/dtm/lib.so" the last slash is at index 8 and the result is 9, where "lib.so"
    // begins.
    const auto slash = path.find_last_of(u'/');
    return slash == std::u16string_view::npos ? 0 : slash + 1;
}

// A value for a single-quoted XML attribute: the characters that would end or break it become
// references, so a folder name with an apostrophe or an ampersand keeps the element well-formed.
_bstr_t attributeText(const _bstr_t& value)
{
    std::u16string out;
    // Each input character is looked at once, so the ampersand of an inserted reference is not
    // replaced again: a&b grows from three characters to seven.
    for (char16_t c : value.view()) {
        switch (c) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'\'':
            out += u"&apos;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        default:
            out += c;
        }
    }
    return _bstr_t(out);
}

// An absent attribute gives an empty optional, which is unequal to every string. An element
// without a name is therefore passed over even when the caller looks for an empty name.
std::optional<std::u16string> attributeOf(const msxml::XmlNode& element, std::u16string_view name)
{
    return XmlCall([&] { return element.getAttribute16(name); });
}

} // namespace

CDTMSettings::CDTMSettings() : libraryFile(ownLibraryFile()) {}

CDTMSettings::CDTMSettings(const _bstr_t& file) : libraryFile(file) {}

_bstr_t CDTMSettings::GetDllFolder() const
{
    const std::u16string_view path = libraryFile.view();
    const std::size_t start = fileNameStart(path);
    // The start position lies behind the slash, so one less cuts the slash off too: with start 9,
    // "/opt/dtm/lib.so" gives "/opt/dtm". A bare file name has start 0, where subtracting one
    // would wrap around.
    return start == 0 ? _bstr_t() : _bstr_t(path.substr(0, start - 1));
}

_bstr_t CDTMSettings::GetDllBaseName() const
{
    std::u16string_view name = libraryFile.view();
    // The folder part goes first, so that a dot in a folder name is not taken for the extension:
    // "/opt/v1.2/lib" gives "lib". Only the last dot cuts, so "lib.2.so" gives "lib.2".
    name.remove_prefix(fileNameStart(name));
    const auto dot = name.find_last_of(u'.');
    return _bstr_t(dot == std::u16string_view::npos ? name : name.substr(0, dot));
}

_bstr_t CDTMSettings::GetConfigFilePath() const
{
    // The library "/opt/dtm/lib.so" leads to "/opt/dtm/Config/lib.config". Renaming the library
    // therefore also changes the name of the settings file it needs.
    return CombinePath(CombinePath(GetDllFolder(), kConfigFolder), GetDllBaseName() + kConfigExtension);
}

_bstr_t CDTMSettings::GetImagesFolder() const
{
    return CombinePath(GetDllFolder(), kImagesFolder);
}

_bstr_t CDTMSettings::GetHelpFolder(const _bstr_t& language) const
{
    return CombinePath(CombinePath(GetDllFolder(), kHelpFolder), language);
}

_bstr_t CDTMSettings::GetNlsFolder(const _bstr_t& language) const
{
    return CombinePath(CombinePath(GetDllFolder(), kNlsFolder), language);
}

_bstr_t CDTMSettings::GetLanguageFilePath(const _bstr_t& language) const
{
    return CombinePath(GetNlsFolder(language),
                       GetDllBaseName() + kLanguageFileSeparator + language + kLanguageFileExtension);
}

std::vector<_bstr_t> CDTMSettings::GetTextInEveryLanguage(const _bstr_t& key) const
{
    std::vector<std::string> languages;
    std::error_code error;
    const std::filesystem::path root(CombinePath(GetDllFolder(), kNlsFolder).toUtf8());
    // A folder that cannot be opened sets the error and the loop body does not run, which makes
    // the result empty. An error while advancing ends the loop and keeps the names found so far.
    for (std::filesystem::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // Only names made up entirely of the digits 0 to 9 are taken as language ids.
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
            languages.push_back(name);
    }
    // Comparing the length first gives numeric order without a conversion: "9" comes before
    // "1033", whereas a plain text comparison would put "1033" first.
    std::sort(languages.begin(), languages.end(),
              [](const std::string& a, const std::string& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    std::vector<_bstr_t> texts;
    for (const std::string& name : languages) {
        // A table of its own: the process-wide one keeps the language of the day.
        CLanguageSupportImpl table;
        // The folder name is also part of the file name, as in NLS/1033/lib_1033.xml.
        const _bstr_t language = _bstr_t::fromUtf8(name);
        try {
            table.SetLanguageFromFile(GetLanguageFilePath(language), language, false);
        } catch (...) {
            continue;
        }
        if (table.HasText(key))
            texts.push_back(table.GetText(key));
    }
    return texts;
}

_bstr_t CDTMSettings::GetHelpFilePath(const _bstr_t& language) const
{
    _bstr_t name = GetHelpFileName();
    const _bstr_t withLanguage = GetProperty(kQvmSection, kHelpFileWithNlsIdKey, kHelpFileWithNlsIdDefault);
    if (CStringUtilities::IsEqual(withLanguage, kHelpFileWithNlsIdOn, true)) {
        const std::vector<_bstr_t> parts = CStringUtilities::Split(name, kHelpNameSeparator);
        name = parts.front();
        // Puts the name together again with the language before the last separator. "a.b.chm"
        // splits into a, b and chm; index 1 appends ".b" and index 2, the last, appends "_1033."
        // and "chm", giving "a.b_1033.chm". A name without a dot is a single part, so the loop
        // does not run and the name stays without the language.
        for (std::size_t index = 1; index < parts.size(); ++index) {
            if (index + 1 == parts.size())
                name += _bstr_t(kLanguageFileSeparator) + language + kHelpNameSeparator;
            else
                name += kHelpNameSeparator;
            name += parts[index];
        }
    }
    return CombinePath(GetHelpFolder(language), name);
}

_bstr_t CDTMSettings::GetLogRootFolder() const
{
    return CombinePath(GetAppDataFolder(), loggertexts::kVendorFolder);
}

const msxml::XmlDocument& CDTMSettings::Document() const
{
    // The path is worked out on every call but matters only until a load succeeds. The returned
    // reference points into the configurator member, so it must not outlive this object.
    configurator.LoadConfigFile(GetConfigFilePath());
    return configurator.GetDocument();
}

_bstr_t CDTMSettings::GetProperty(const _bstr_t& section, const _bstr_t& key, const _bstr_t& defaultValue) const
{
    // Stands before the try block on purpose: a settings file that cannot be loaded must reach the
    // caller, while a selection that fails afterwards counts as a missing property.
    const msxml::XmlDocument& document = Document();
    try {
        // Section "Logger" selects Properties/Logger/Property, an empty section
        // Properties/Property. The section becomes part of the XPath text, so it has to be a valid
        // element name.
        const _bstr_t query = section.length() == 0 ? _bstr_t(kPropertiesPath) + kPropertyElement
                                                    : _bstr_t(kPropertiesPath) + section + "/" + kPropertyElement;
        const msxml::XmlNodeList properties = XmlCall([&] { return document.selectNodes(query.toUtf8()); });
        // The key is compared here rather than written into the selection.
        for (const msxml::XmlNode& property : properties) {
            if (attributeOf(property, u"name") != key.str())
                continue;
            // A matching element without a value attribute does not end the search. Among several
            // with the same name, the first that has a value wins.
            if (const auto value = attributeOf(property, u"value"))
                return _bstr_t(*value);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory is not a missing property, so it must not be turned into the
        // default by the handler below.
        throw;
    } catch (...) {
    }
    return defaultValue;
}

std::int32_t CDTMSettings::GetIntProperty(const _bstr_t& section, const _bstr_t& key, std::int32_t defaultValue) const
{
    try {
        // The default travels as text through GetProperty and is converted back, so a missing
        // property and a present one take the same path. Text that is not a number, an empty value
        // included, throws in the conversion and ends in the handler that returns the default.
        return CConversions::to_long(GetProperty(section, key, CConversions::to_string(static_cast<int>(defaultValue))), 10);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return defaultValue;
    }
}

_bstr_t CDTMSettings::GetExpectedDriverVersion() const
{
    return GetProperty(kQvmSection, kQvmVersionKey, kQvmVersionDefault);
}

std::uint32_t CDTMSettings::GetRetryTimeOut() const
{
    return static_cast<std::uint32_t>(GetIntProperty(kQvmSection, kRetryTimeOutKey, kRetryTimeOutDefault));
}

std::uint32_t CDTMSettings::GetRetries() const
{
    return static_cast<std::uint32_t>(GetIntProperty(kQvmSection, kRetriesKey, kRetriesDefault));
}

std::uint32_t CDTMSettings::GetTicks(const char* key, const char* defaultValue) const
{
    // Nothing is caught here, in contrast to GetIntProperty. The default stands in only for a
    // missing property; one that is present but empty reaches the conversion and raises its error.
    return CConversions::to_unsigned_int(GetProperty(kQvmSection, key, defaultValue), 10);
}

std::uint32_t CDTMSettings::GetConnectTimeoutTicks() const
{
    return GetTicks(kConnectTicksKey, kConnectTicksDefault);
}

std::uint32_t CDTMSettings::GetDataExchangeTimeoutTicks() const
{
    return GetTicks(kDataExchangeTicksKey, kDataExchangeTicksDefault);
}

std::uint32_t CDTMSettings::GetDisconnectTimeoutTicks() const
{
    return GetTicks(kDisconnectTicksKey, kDisconnectTicksDefault);
}

std::uint32_t CDTMSettings::GetScanTimeoutTicks() const
{
    return GetTicks(kScanTicksKey, kScanTicksDefault);
}

_bstr_t CDTMSettings::GetConfigurationFormName() const
{
    return GetProperty(kQvmSection, kConfigurationFormKey, kConfigurationFormDefault);
}

_bstr_t CDTMSettings::GetExtendedDiagnosticFormName() const
{
    return GetProperty(kQvmSection, kExtendedDiagnosticFormKey, kExtendedDiagnosticFormDefault);
}

_bstr_t CDTMSettings::GetAdvancedLiveListFormName() const
{
    return GetProperty(kQvmSection, kAdvancedLiveListFormKey, _bstr_t());
}

_bstr_t CDTMSettings::GetHelpFileName() const
{
    return GetProperty(kQvmSection, kHelpFileKey, kHelpFileDefault);
}

_bstr_t CDTMSettings::GetProductPage() const
{
    return GetProperty(kAboutSection, kProductPageKey, _bstr_t());
}

_bstr_t CDTMSettings::GetCopyrightText() const
{
    return GetProperty(kAboutSection, kCopyrightTextKey, _bstr_t());
}

_bstr_t CDTMSettings::GetImagePath(const _bstr_t& imageName) const
{
    _bstr_t result;
    DTM_TRY
    {
        const msxml::XmlDocument& document = Document();
        CLogger& logger = GetLogger();
        logger.Log(LOG_LEVEL_TRACE, kLogComponent, _bstr_t(), GetLanguageText(kLocateImageKey), imageName);
        // The name is compared here rather than written into the selection.
        _bstr_t file;
        const msxml::XmlNodeList images = XmlCall([&] { return document.selectNodes(kImagesQuery); });
        for (const msxml::XmlNode& image : images) {
            // The comparison is exact, so upper and lower case count.
            if (attributeOf(image, u"name") != imageName.str())
                continue;
            if (const auto value = attributeOf(image, u"file")) {
                // The first matching image with a file attribute ends the search, even if that
                // attribute is empty; an empty one is then treated below as not found.
                file = _bstr_t(*value);
                break;
            }
        }
        if (file.length() != 0) {
            result = CombinePath(GetImagesFolder(), file);
            logger.Log(LOG_LEVEL_TRACE, kLogComponent, _bstr_t(), GetLanguageText(kImageFoundKey), result);
        } else {
            // This selection is built for the log entry only and is not run.
            const _bstr_t query = CStringUtilities::ReplaceFirst(kImageQueryPattern, "{0}", imageName);
            logger.Log(LOG_LEVEL_TRACE, kLogComponent, _bstr_t(), GetLanguageText(kImageNotFoundKey), query);
        }
    }
    DTM_CATCH_RETHROW(kGetImagePathLocation)
    return result;
}

bool CDTMSettings::IsDeviceTypeSupported(const _bstr_t& deviceTypeName) const
{
    try {
        // Inside the try block, unlike in GetProperty, so a settings file that cannot be loaded
        // makes the answer false.
        const msxml::XmlDocument& document = Document();
        // The name comes from the frame's device type: it is compared here, never written into the
        // selection, so no character of it can change what is selected.
        const msxml::XmlNodeList names = XmlCall([&] { return document.selectNodes(kDeviceTypeNamesQuery); });
        for (const msxml::XmlNode& name : names)
            if (XmlCall([&] { return name.nodeValue16(); }) == deviceTypeName.str())
                return true;
    } catch (const std::bad_alloc&) {
        // Running out of memory is raised, as it says nothing about the device type.
        throw;
    } catch (...) {
    }
    return false;
}

msxml::XmlNode CDTMSettings::LoadDTMInformationTemplate() const
{
    msxml::XmlNode node;
    DTM_TRY
    {
        const msxml::XmlNode root = Document().asNode();
        node = XmlCall([&] { return root.selectSingleNode(kInformationTemplateQuery); });
        const _bstr_t version = GetDllVersion();
        const _bstr_t date = GetDllDate();
        const auto fillEmpty = [](const msxml::XmlNode& from, const char* query, const _bstr_t& value) {
            // Only an empty value is replaced, so a version or date written in the settings file
            // takes precedence. It also makes a repeated call harmless to values filled in
            // earlier.
            if (CStringUtilities::IsEqual(CXMLUtilities::GetNodeValue(from, query, false), _bstr_t(), true))
                CXMLUtilities::SetNodeValueByXPath(from, query, value);
        };
        fillEmpty(root, kDtmVersionQuery, version);
        if (date.length() != 0)
            fillEmpty(root, kDtmDateQuery, date);
        const msxml::XmlNodeList deviceTypes = XmlCall([&] { return root.selectNodes(kDeviceTypesQuery); });
        for (const msxml::XmlNode& deviceType : deviceTypes) {
            // The icon path is set on every call, whatever the template holds, because it depends
            // on where the library lies. Without an "icon" image in the settings the value passed
            // is empty.
            CXMLUtilities::SetNodeValueByXPath(deviceType, kDeviceIconPathQuery, GetImagePath(kIconImage));
            fillEmpty(deviceType, kDeviceTypeVersionQuery, version);
            if (date.length() != 0)
                fillEmpty(deviceType, kDeviceTypeDateQuery, date);
        }
    }
    DTM_CATCH_RETHROW(kLoadTemplateLocation)
    return node;
}

_bstr_t CDTMSettings::GetDTMInformationTemplateText() const
{
    // The version, date and icon paths are filled in before the text is taken, so the text
    // contains them. A null node has no text to give and becomes the COM error.
    const msxml::XmlNode node = LoadDTMInformationTemplate();
    if (!node)
        throw _com_error(E_POINTER);
    return _bstr_t(XmlCall([&] { return node.xml16(); }));
}

_bstr_t CDTMSettings::GetDllVersion() const
{
    // Replaced only by a version text that is not empty. With no reader, a failed read or an empty
    // version, this default is what the caller gets.
    _bstr_t version(kDefaultDllVersion);
    GuardLogging(kLogComponent, DTM_CALL_SITE(kGetDllVersionLocation), [&] {
        const std::unique_ptr<CFileVersionReader> reader(CreateFileVersionReader());
        if (reader && reader->ReadFromFile(libraryFile)) {
            const _bstr_t fileVersion = reader->GetFileVersion();
            if (fileVersion.length() != 0)
                version = fileVersion;
        }
    });
    return version;
}

_bstr_t CDTMSettings::GetDllDate() const
{
    struct stat status {};
    if (libraryFile.length() == 0 || ::stat(libraryFile.toUtf8().c_str(), &status) != 0)
        return _bstr_t();
    // UTC makes the same file give the same day in every time zone. tm_year counts from 1900 and
    // tm_mon from 0, so 100 and 0 are printed as 2000 and 01.
    std::tm utc{};
    if (gmtime_r(&status.st_mtime, &utc) == nullptr)
        return _bstr_t();
    char text[32];
    std::snprintf(text, sizeof text, kDllDateFormat, utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    return _bstr_t(text);
}

void CDTMSettings::ConfigureLogger()
{
    try {
        // The empty default makes a missing level and an empty one look alike; both become
        // kLogLevelDefault below. The level for off returns before any member is set, so the log
        // getters then give empty texts.
        _bstr_t level = GetProperty(kLoggerSection, kLogLevelKey, _bstr_t());
        if (CStringUtilities::IsEqual(level, kLogLevelOff, true))
            return;
        if (level.length() == 0)
            level = kLogLevelDefault;
        logLevel = level;
        logFile = GetProperty(kLoggerSection, kLogFileKey, GetDllBaseName() + kLogExtension);
        logTruncate = GetProperty(kLoggerSection, kLogTruncateKey, kLogTruncateDefault);
        // The default given to GetProperty covers only a missing property, so a present but empty
        // one is replaced here.
        if (logTruncate.length() == 0)
            logTruncate = kLogTruncateDefault;
        maxSizeInBytes = GetProperty(kLoggerSection, kMaxSizeKey, kMaxSizeDefault);
        numberOfMaxLogFiles = GetProperty(kLoggerSection, kFileCountKey, kFileCountDefault);
        logFolder = CombinePath(GetLogRootFolder(), loggertexts::kLogFolder);

        // The constants hold the quotes and attribute names, so the values must follow in exactly
        // this order: file, level, size, file count, truncate. Each value is escaped, because an
        // apostrophe in one would end its attribute early.
        const _bstr_t configuration = _bstr_t(kLoggerConfigurationStart) +
                                      attributeText(CombinePath(logFolder, logFile)) + kLoggerLevelAttribute +
                                      attributeText(logLevel) + kLoggerMaxSizeAttribute +
                                      attributeText(maxSizeInBytes) + kLoggerFileCountAttribute +
                                      attributeText(numberOfMaxLogFiles) + kLoggerTruncateAttribute +
                                      attributeText(logTruncate) + kLoggerConfigurationEnd;
        std::error_code error;
        const std::filesystem::path folder(logFolder.toUtf8());
        // The folder is created before the logger is given a file inside it. Errors go into the
        // error_code and are not looked at, so the configuration goes on even if the folder could
        // not be made.
        if (!std::filesystem::exists(folder, error))
            std::filesystem::create_directories(folder, error);

        CLogger& logger = GetLogger();
        logger.Configure(configuration);
        // Written after Configure, so that the entry falls under the new settings.
        logger.Write(LOG_KIND_DEFAULT, LOG_LEVEL_INFO, kLogComponent, _bstr_t(), kDllVersionText, GetDllVersion());
    } catch (...) {
        // Logging keeps the logger's own defaults.
    }
}
