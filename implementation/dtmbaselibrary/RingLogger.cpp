/*
 * Writes log entries as CSV lines or XML elements to a ring of size-limited files, or to the
 * debugger output when no file is open. Configure parses the configuration into a Request without
 * the lock, applies it under the lock and then traces the system details; until that has
 * succeeded, entries are refused. Write checks the threshold of the entry's kind, formats the
 * entry and hands it to WriteLine, which moves on to the next file once the current one is too
 * large. One recursive mutex guards the settings, the open file and the formatting buffers that
 * entries share.
 */
#include "implementation/dtmbaselibrary/RingLogger.h"

#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/FileVersionReaderImpl.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/LoggerTexts.h"
#include "implementation/dtmbaselibrary/PathUtilities.h"
#include "implementation/dtmbaselibrary/WinOSInfo.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "platform/win32/Shell.h"
#include "platform/win32/Win32Error.h"

#include <fcntl.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <new>
#include <optional>
#include <stdexcept>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
using namespace loggertexts;

constexpr char16_t kFolderSeparator = u'/';
// BuildLogFileName never gives a longer path.
constexpr std::size_t kMaximumPathLength = 4096;

// The text of the first node the query selects, or none.
std::optional<_bstr_t> selectText(const msxml::XmlDocument& document, const char* query)
{
    const msxml::XmlNode node = document.selectSingleNode(query);
    if (!node)
        return std::nullopt;
    return _bstr_t::fromUtf8(node.nodeType() == msxml::XmlNodeType::Attribute ? node.nodeValue().value_or("")
                                                                                : node.text());
}

struct LocalTime {
    std::tm fields{};
    int milliseconds = 0;
};

LocalTime now()
{
    const auto current = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(current);
    LocalTime time;
    localtime_r(&seconds, &time.fields);
    time.milliseconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(current.time_since_epoch()).count() % 1000);
    // The remainder is negative for times before 1970; adding 1000 keeps the field within 0 to
    // 999, so -250 becomes 750.
    if (time.milliseconds < 0)
        time.milliseconds += 1000;
    return time;
}

std::string formatTime(const char* format, const LocalTime& time)
{
    // The format gets seven int arguments in this order, year to millisecond, and must ask for
    // nothing else. Results beyond 63 characters are cut off.
    char text[64];
    std::snprintf(text, sizeof text, format, time.fields.tm_year + 1900, time.fields.tm_mon + 1, time.fields.tm_mday,
                  time.fields.tm_hour, time.fields.tm_min, time.fields.tm_sec, time.milliseconds);
    return text;
}

// The log4net time stamp carries the local time's real offset from UTC.
std::string formatLog4NetTime(const LocalTime& time)
{
    // Seconds east of UTC. The sign is printed apart from the amount, so -12600 gives '-', 3 and
    // 30, and -1800 keeps its minus although the hours are 0.
    const long offset = time.fields.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char text[64];
    std::snprintf(text, sizeof text, kLog4NetTimeFormat, time.fields.tm_year + 1900, time.fields.tm_mon + 1,
                  time.fields.tm_mday, time.fields.tm_hour, time.fields.tm_min, time.fields.tm_sec, time.milliseconds,
                  offset < 0 ? '-' : '+', static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    return text;
}

std::string threadId()
{
    return std::to_string(static_cast<long>(gettid()));
}

// "component.kind", or only the kind name without a component.
std::string loggerName(long kind, const _bstr_t& component)
{
    const std::string kindName = LogKindToString(kind).toUtf8();
    return component.length() == 0 ? kindName : component.toUtf8() + "." + kindName;
}

// A CSV field in double quotes, embedded quotes doubled, so a field never ends early; line feeds
// inside the quotes (exception traces) stay legal CSV.
void appendQuoted(std::string& line, const std::string& field)
{
    line += '"';
    for (char c : field) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

// An element must already have a first child; PrepareXmlTemplate makes one for each value element.
void setValue(msxml::XmlNode& node, const std::string& value)
{
    if (node.nodeType() == msxml::XmlNodeType::Attribute) {
        node.setNodeValue(value);
        return;
    }
    // The element's one text child is reused, so an entry does not leave a detached node behind.
    node.firstChild().setNodeValue(value);
}

// The element as indented text. Text content and attribute values are escaped by the writer, so a
// "<" in the text is always a tag.
std::string indentedText(const msxml::XmlNode& element)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    if (buffer == nullptr)
        throw std::bad_alloc();
    const int written = xmlNodeDump(buffer, element.raw()->doc, element.raw(), 0, 1);
    std::string text;
    if (written >= 0)
        text.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), static_cast<std::size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    if (written < 0)
        throw std::runtime_error("The log entry could not be written as XML.");
    return text;
}

// The log4net names were loaded with "_" in place of ":"; tag names get their ":" back.
void restoreLog4NetPrefixes(std::string& text)
{
    // Both patterns end in the underscore, so it sits at at + tag.size() - 1: with a prefix p,
    // "<p_a" becomes "<p:a". The length stays the same, and underscores elsewhere in the text are
    // left alone.
    const std::string open = std::string("<") + kLog4NetPrefix + "_";
    const std::string close = std::string("</") + kLog4NetPrefix + "_";
    for (const std::string& tag : {open, close}) {
        for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + tag.size()))
            text[at + tag.size() - 1] = ':';
    }
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so the loop goes on from what is done; a call
        // interrupted by a signal is repeated. After false, part of the entry may already be in
        // the file.
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool isDecimalNumber(std::u16string_view text)
{
    if (text.empty())
        return false;
    for (char16_t c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

_bstr_t GetApplicationLogFolder()
{
    const std::filesystem::path data = win32::Shell::specialFolder(win32::SpecialFolder::ApplicationData);
    const _bstr_t root = data.empty() ? _bstr_t(".") : _bstr_t::fromUtf8(data.string());
    return CombinePath(CombinePath(root, kVendorFolder), kLogFolder);
}

bool CRingLogger::IsConfigured() const
{
    Guard guard(lock);
    return configured;
}

long CRingLogger::CurrentIndex() const
{
    Guard guard(lock);
    return currentIndex;
}

long CRingLogger::ParseLevel(const _bstr_t& text)
{
    // A single digit is read as a number, and one outside the known range becomes LOG_LEVEL_ERROR.
    // Other text, "10" included, goes to the name conversion, with LOG_LEVEL_ERROR as the starting
    // value.
    if (isDecimalNumber(text.view()) && text.length() == 1) {
        const long value = text.view()[0] - u'0';
        return value >= LOG_LEVEL_ERROR && value <= LOG_LEVEL_LIBRARY_TRACE ? value : LOG_LEVEL_ERROR;
    }
    LONG value = LOG_LEVEL_ERROR;
    StringToLogLevel(text, value);
    return value;
}

// Splits at the last slash and at the last dot after it: "/var/log/app.1.txt" gives "/var/log",
// "app.1" and "txt", while a dot in a folder name is not mistaken for the start of an extension.
// An empty path returns false and leaves the outputs untouched.
bool CRingLogger::SplitOutFile(const _bstr_t& path, _bstr_t& folderPart, _bstr_t& namePart, _bstr_t& extensionPart)
{
    const std::u16string_view text = path.view();
    if (text.empty())
        return false;
    const std::size_t slash = text.find_last_of(kFolderSeparator);
    const std::size_t nameStart = slash == std::u16string_view::npos ? 0 : slash + 1;
    const std::u16string_view fileName = text.substr(nameStart);
    const std::size_t dot = fileName.find_last_of(u'.');
    // A file directly in the root folder keeps "/" as its folder.
    folderPart = _bstr_t(slash == std::u16string_view::npos ? std::u16string_view()
                         : slash == 0                        ? text.substr(0, 1)
                                                             : text.substr(0, slash));
    namePart = _bstr_t(dot == std::u16string_view::npos ? fileName : fileName.substr(0, dot));
    extensionPart = _bstr_t(dot == std::u16string_view::npos ? std::u16string_view() : fileName.substr(dot + 1));
    return true;
}

_bstr_t CRingLogger::BuildLogFileName(long index) const
{
    std::u16string path;
    if (folder.length() != 0) {
        path += folder.view();
        if (path.back() != kFolderSeparator)
            path += kFolderSeparator;
    }
    path += name.view();
    // Index 0 has the plain name and later files get a number: "app.txt", "app_1.txt",
    // "app_2.txt".
    if (index > 0) {
        const std::string number = "_" + std::to_string(index);
        path.append(number.begin(), number.end());
    }
    if (extension.length() != 0) {
        path += u'.';
        path += extension.view();
    }
    if (path.size() > kMaximumPathLength)
        path.resize(kMaximumPathLength);
    return _bstr_t(std::u16string_view(path));
}

// The old file is given up first, so after a failure no file is open while currentIndex still
// names the old one. Append mode sends each write to the end of the file, and O_CLOEXEC keeps the
// descriptor out of programs started later.
bool CRingLogger::OpenRingFile(long index, bool truncate)
{
    file.reset();
    const std::string path = BuildLogFileName(index).toUtf8();
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
    if (truncate)
        flags |= O_TRUNC;
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    file.reset(fd);
    currentIndex = index;
    return true;
}

// Finds the first file with room and leaves it open: with a limit of 1000 and sizes 1200, 1100 and
// 300 the result is 2. Opening creates a missing file, whose size 0 qualifies. If no file has room
// the result is 0 with none open, and the caller opens that file itself.
long CRingLogger::SearchRing()
{
    if (maximumFileSize == 0)
        return 0;
    for (long index = 0; index < numberOfFiles; ++index) {
        if (!OpenRingFile(index, false))
            continue;
        struct stat status {};
        if (::fstat(file.get(), &status) == 0 && static_cast<std::uint64_t>(status.st_size) < maximumFileSize)
            return index;
    }
    file.reset();
    return 0;
}

// What a configuration text asks for, read before the logger's lock is taken: the XML loader has
// a lock of its own and logs while holding it, so the logger never waits for the loader.
struct CRingLogger::Request {
    bool toFile = false;
    _bstr_t folder;
    _bstr_t name;
    _bstr_t extension;
    bool truncate = false;
    // 0 means no limit, and then the ring never leaves file 0.
    std::uint32_t maximumFileSize = 0;
    long numberOfFiles = 1;
    // Left empty when the configuration names no level, so Apply keeps the logger's own.
    std::optional<long> logLevel;
    std::optional<long> communicationLogLevel;
    long format = CsvFormat;
    bool log4net = false;
    msxml::XmlDocument entryTemplate{nullptr};
    msxml::XmlNode entryRoot;
    // In the order in which FormatXml lists its values: time, thread, level, logger name,
    // location, text, details.
    std::array<msxml::XmlNode, 7> valueNodes;
};

bool CRingLogger::Configure(const _bstr_t& configuration)
{
    if (IsConfigured())
        return true;
    std::optional<Request> request;
    try {
        request = ReadConfiguration(configuration);
    } catch (...) {
        request.reset();
    }
    bool nowConfigured = false;
    {
        Guard guard(lock);
        // Another thread may have finished configuring since the first check, which was made
        // before taking this lock; its settings stand and its opening lines are not repeated.
        if (configured)
            return true;
        try {
            nowConfigured = request && Apply(*request);
        } catch (...) {
            nowConfigured = false;
        }
        configured = nowConfigured;
        if (!configured)
            file.reset();
    }

    // These lines come after configured is set, since Trace refuses them before; after a failed
    // configuration they are all dropped.
    const CWinOSInfo system;
    Trace(_bstr_t(kOsNameLabel) + system.GetOSName());
    Trace(_bstr_t(kOsVersionLabel) + system.GetOSVersion());
    CFileVersionReaderImpl host;
    if (host.ReadFromFile(_bstr_t(kHostProgramFile))) {
        Trace(_bstr_t(kFrameApplicationLabel) + host.GetProductName());
        Trace(_bstr_t(kFrameApplicationVersionLabel) + host.GetProductVersion());
    }
    Trace(configuration);
    return nowConfigured;
}

CRingLogger::Request CRingLogger::ReadConfiguration(const _bstr_t& configuration)
{
    Request request;
    const msxml::XmlDocument document =
        GetXMLLoader().LoadFromString(configuration, false, GetNullNamespaceManager());

    const std::optional<_bstr_t> outFile = selectText(document, kOutFileQuery);
    // A missing and an empty file name both mean the debugger output.
    request.toFile = outFile && outFile->length() != 0;
    if (request.toFile)
        SplitOutFile(*outFile, request.folder, request.name, request.extension);

    request.truncate = selectText(document, kTruncateQuery).value_or(_bstr_t()) == kTruncateOn;
    const _bstr_t maxSize = selectText(document, kMaxSizeQuery).value_or(_bstr_t());
    const _bstr_t fileCount = selectText(document, kFileCountQuery).value_or(_bstr_t());
    if (maxSize.length() != 0) {
        // A limit that cannot be read counts as none, and an unreadable file count as one file.
        try {
            request.maximumFileSize = CConversions::to_unsigned_long(maxSize);
        } catch (const std::exception&) {
            request.maximumFileSize = 0;
        }
    }
    if (fileCount.length() != 0) {
        try {
            request.numberOfFiles = CConversions::to_long(fileCount);
        } catch (const std::exception&) {
            request.numberOfFiles = 1;
        }
        // A ring needs at least one file.
        if (request.numberOfFiles < 1)
            request.numberOfFiles = 1;
    }

    const std::string levelPath = kConfigurationPath;
    if (const auto level = selectText(document, (levelPath + kLogLevelAttribute).c_str()))
        request.logLevel = ParseLevel(*level);
    if (const auto level = selectText(document, (levelPath + kCommunicationLevelAttribute).c_str()))
        request.communicationLogLevel = ParseLevel(*level);

    const _bstr_t formatText = selectText(document, kLogFormatQuery).value_or(_bstr_t());
    // The format starts as CSV and the conversion may replace it; the text "2" selects XML
    // whatever the conversion made of it.
    LONG chosenFormat = CsvFormat;
    StringToLogFormat(formatText, chosenFormat);
    if (formatText == "2")
        chosenFormat = XmlFormat;
    request.format = chosenFormat;
    request.log4net = IsLog4NetFormat(selectText(document, kLogFormatDetailsQuery).value_or(_bstr_t()));
    if (request.format == XmlFormat)
        PrepareXmlTemplate(request);
    return request;
}

void CRingLogger::PrepareXmlTemplate(Request& request)
{
    std::string text = request.log4net ? kLog4NetTemplate : kPlainTemplate;
    // The template is loaded with the null namespace manager, so prefixed names are turned into
    // plain ones first. The value node paths must therefore use the names with "_".
    for (char& c : text)
        if (c == ':')
            c = '_';
    request.entryTemplate = GetXMLLoader().LoadFromString(_bstr_t::fromUtf8(text), false, GetNullNamespaceManager());
    request.entryRoot = request.entryTemplate.documentElement();
    const auto& paths = request.log4net ? kLog4NetValueNodes : kPlainValueNodes;
    for (std::size_t i = 0; i < request.valueNodes.size(); ++i) {
        request.valueNodes[i] = request.entryTemplate.selectSingleNode(paths[i]);
        // A missing node fails the whole configuration here instead of each later entry.
        if (!request.valueNodes[i])
            throw std::runtime_error("The log entry template lacks a value node.");
        // Every element gets its one text node now, so empty values look alike in every entry.
        if (request.valueNodes[i].nodeType() == msxml::XmlNodeType::Element) {
            // The blank makes sure there is a text child to empty; setValue later relies on that
            // child.
            request.valueNodes[i].setText(" ");
            request.valueNodes[i].firstChild().setNodeValue("");
        }
    }
}

// The caller holds the lock. If the file cannot be opened, levels and format stay as they were
// while the file settings are already replaced; Configure then leaves the logger unconfigured.
bool CRingLogger::Apply(const Request& request)
{
    folder = request.folder;
    name = request.name;
    extension = request.extension;
    maximumFileSize = request.maximumFileSize;
    numberOfFiles = request.numberOfFiles;
    if (request.toFile) {
        // Truncating starts over with file 0 and does not search; otherwise the log goes on in the
        // first file with room. The assignments above must come first, because the paths and the
        // size limit are taken from them.
        const bool opened = request.truncate ? OpenRingFile(0, true) : OpenRingFile(SearchRing(), false);
        if (!opened)
            return false;
    }
    if (request.logLevel)
        logLevel = *request.logLevel;
    if (request.communicationLogLevel)
        communicationLogLevel = *request.communicationLogLevel;
    format = request.format;
    log4net = request.log4net;
    entryTemplate = request.entryTemplate;
    entryRoot = request.entryRoot;
    valueNodes = request.valueNodes;
    return true;
}

bool CRingLogger::Trace(const _bstr_t& text)
{
    // Write locks the mutex again on this thread, which only a recursive mutex permits.
    Guard guard(lock);
    if (!configured)
        return false;
    return Write(LOG_KIND_DIRECT, LOG_LEVEL_INFO, _bstr_t(), _bstr_t(), text, _bstr_t());
}

bool CRingLogger::Log(long level, const _bstr_t& component, const _bstr_t& location, const _bstr_t& text,
                      const _bstr_t& details)
{
    return Write(LOG_KIND_DEFAULT, level, component, location, text, details);
}

// An entry passes when its level is not above the threshold: with 3, level 3 is written and level
// 4 is not. Direct entries, which Trace makes, get the highest level ParseLevel accepts, so the
// configured log level does not hold them back. The caller holds the lock.
long CRingLogger::ThresholdOf(long kind) const
{
    return kind == LOG_KIND_COMMUNICATION ? communicationLogLevel
           : kind == LOG_KIND_DIRECT      ? static_cast<long>(LOG_LEVEL_LIBRARY_TRACE)
                                          : logLevel;
}

bool CRingLogger::IsEnabled(long kind, long level) const
{
    Guard guard(lock);
    return configured && level <= ThresholdOf(kind);
}

bool CRingLogger::Write(long kind, long level, const _bstr_t& component, const _bstr_t& location,
                        const _bstr_t& text, const _bstr_t& details)
{
    // Held until the entry is written, so entries do not mix and one thread at a time uses
    // lineBuilder and the XML template.
    Guard guard(lock);
    if (!configured || level > ThresholdOf(kind))
        return false;
    try {
        if (format == XmlFormat)
            return WriteLine(FormatXml(kind, level, component, location, text, details));
        return WriteLine(FormatCsv(kind, level, component, location, text, details));
    } catch (...) {
        return false;
    }
}

std::string CRingLogger::FormatCsv(long kind, long level, const _bstr_t& component, const _bstr_t& location,
                                   const _bstr_t& text, const _bstr_t& details)
{
    std::string& line = lineBuilder;
    line.clear();
    line += formatTime(kCsvTimeFormat, now());
    line += kSeparator;
    line += kThreadPrefix + threadId() + kThreadSuffix;
    line += kSeparator;
    line += std::to_string(level);
    line += kSeparator;
    appendQuoted(line, loggerName(kind, component));
    line += kSeparator;
    appendQuoted(line, location.toUtf8());
    line += kSeparator;
    appendQuoted(line, text.toUtf8());
    line += kSeparator;
    appendQuoted(line, details.toUtf8());
    line += kSeparator;
    line += '\n';
    return line;
}

std::string CRingLogger::FormatXml(long kind, long level, const _bstr_t& component, const _bstr_t& location,
                                   const _bstr_t& text, const _bstr_t& details)
{
    const LocalTime time = now();
    // The order must match valueNodes, which follows the path tables used in PrepareXmlTemplate.
    // The nodes are overwritten in place, so each value has to be set for each entry, or the text
    // of the previous one would reappear.
    const std::string values[7] = {log4net ? formatLog4NetTime(time) : formatTime(kXmlTimeFormat, time),
                                   threadId(),
                                   std::to_string(level),
                                   loggerName(kind, component),
                                   location.toUtf8(),
                                   text.toUtf8(),
                                   details.toUtf8()};
    for (std::size_t i = 0; i < valueNodes.size(); ++i)
        setValue(valueNodes[i], values[i]);
    std::string entry = indentedText(entryRoot);
    if (log4net)
        restoreLog4NetPrefixes(entry);
    entry += '\n';
    return entry;
}

bool CRingLogger::WriteLine(const std::string& line)
{
    if (!file.valid()) {
        win32::Shell::debugOutput(line);
        return true;
    }
    if (maximumFileSize != 0) {
        // The size is checked before writing, so the last entry may pass the limit: at 990 of 1000
        // an entry of 200 still goes in, and the next one changes the file. A failed seek gives
        // -1, which is below the limit, so the entry goes to the current file.
        const off_t position = ::lseek(file.get(), 0, SEEK_END);
        if (position > static_cast<off_t>(maximumFileSize)) {
            // Three files go 0, 1, 2 and back to 0; a single file follows itself. Opening with
            // truncation discards what the next file held from the previous round.
            const long next = currentIndex + 1 >= numberOfFiles ? 0 : currentIndex + 1;
            if (!OpenRingFile(next, true)) {
                // The ring is broken for good: this and every later entry go to the debugger output.
                file.reset();
                win32::Shell::debugOutput(line);
                return true;
            }
        }
    }
    return writeAll(file.get(), line);
}
