#pragma once
// The process-wide log writer: configured once from an XML text, it writes each entry as a CSV
// line, a `LogEntry` element or a log4net event into a ring of files that it rotates by size, or to
// the debugger output (standard error) when no file is configured. It never throws to its callers.
#include "implementation/dtmbaselibrary/Logger.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/win32/UniqueFd.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

class CRingLogger : public CLogger {
public:
    enum EntryFormat : long { CsvFormat = 1, XmlFormat = 2 };

    CRingLogger() = default;
    ~CRingLogger() override = default;
    CRingLogger(const CRingLogger&) = delete;
    CRingLogger& operator=(const CRingLogger&) = delete;

    bool Trace(const _bstr_t& text) override;
    bool Write(long kind, long level, const _bstr_t& component, const _bstr_t& location, const _bstr_t& text,
               const _bstr_t& details) override;
    bool Log(long level, const _bstr_t& component, const _bstr_t& location, const _bstr_t& text,
             const _bstr_t& details) override;
    // True when the logger is configured (also when it already was before this call).
    bool Configure(const _bstr_t& configuration) override;
    // False while unconfigured and for a level above the kind's threshold.
    bool IsEnabled(long kind, long level) const override;

    // The path of the ring file `index`: folder "/" name ["_" index] ["." extension].
    _bstr_t BuildLogFileName(long index) const;
    // Splits an "outFile" path into folder, name and extension; false for an empty path. The
    // extension is taken only from the file name, so a "." in a folder name stays in the folder.
    static bool SplitOutFile(const _bstr_t& path, _bstr_t& folder, _bstr_t& name, _bstr_t& extension);

    // A level attribute's value: a level name gives its number, "1".."5" that number, anything else 1.
    static long ParseLevel(const _bstr_t& text);

    bool IsConfigured() const;
    long CurrentIndex() const;

private:
    struct Request;
    static Request ReadConfiguration(const _bstr_t& configuration);
    static void PrepareXmlTemplate(Request& request);
    bool Apply(const Request& request);
    bool OpenRingFile(long index, bool truncate);
    long SearchRing();
    long ThresholdOf(long kind) const;
    std::string FormatCsv(long kind, long level, const _bstr_t& component, const _bstr_t& location,
                          const _bstr_t& text, const _bstr_t& details);
    std::string FormatXml(long kind, long level, const _bstr_t& component, const _bstr_t& location,
                          const _bstr_t& text, const _bstr_t& details);
    bool WriteLine(const std::string& line);

    mutable std::recursive_mutex lock;
    bool configured = false;
    std::uint32_t maximumFileSize = 0;
    long logLevel = LOG_LEVEL_WARNING;
    long communicationLogLevel = LOG_LEVEL_WARNING;
    long format = CsvFormat;
    bool log4net = false;
    long numberOfFiles = 1;
    long currentIndex = 0;
    _bstr_t folder;
    _bstr_t name;
    _bstr_t extension;
    win32::UniqueFd file;
    std::string lineBuilder;

    msxml::XmlDocument entryTemplate{nullptr};
    msxml::XmlNode entryRoot;
    std::array<msxml::XmlNode, 7> valueNodes;
};

// The folder of the DTM's log files in the user's application data ($XDG_DATA_HOME, else
// ~/.local/share): "<data>/VELDQUARN/DtmLogging"; "./VELDQUARN/DtmLogging" when the data folder
// cannot be found out. Not created here.
_bstr_t GetApplicationLogFolder();
