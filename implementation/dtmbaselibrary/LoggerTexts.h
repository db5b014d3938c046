#pragma once
// The logger's fixed texts: configuration queries, entry layouts, header labels and the folder of
// the DTM's log files.

namespace loggertexts {

// Configuration: one element `Configuration` whose attributes the logger reads.
inline constexpr const char* kOutFileQuery = "//Configuration/@outFile";
inline constexpr const char* kTruncateQuery = "//@truncate";
inline constexpr const char* kMaxSizeQuery = "//@maxSizeInBytes";
inline constexpr const char* kFileCountQuery = "//@numberOfMaxLogFiles";
inline constexpr const char* kConfigurationPath = "//Configuration/";
inline constexpr const char* kLogLevelAttribute = "@logLevel";
inline constexpr const char* kCommunicationLevelAttribute = "@logLevelCommunication";
inline constexpr const char* kLogFormatQuery = "//Configuration/@logFormat";
inline constexpr const char* kLogFormatDetailsQuery = "//Configuration/@logFormatDetails";
inline constexpr const char* kTruncateOn = "1";

// CSV entries.
inline constexpr char kSeparator = ';';
inline constexpr const char* kCsvTimeFormat = "%04d-%02d-%02d %02d:%02d:%02d,%03d";
inline constexpr const char* kThreadPrefix = "[TID=";
inline constexpr const char* kThreadSuffix = "]";

// XML entries. The log4net names carry no namespace declaration, so the template is loaded with
// "_" in place of ":" and written back with ":".
inline constexpr const char* kPlainTemplate =
    "<LogEntry><TimeStamp/><Thread/><Level/><Logger/><Class/><Message/><Details/></LogEntry>";
inline constexpr const char* kLog4NetTemplate =
    "<log4net:event logger=\"\" timestamp=\"\" level=\"1\" thread=\"\">"
    "<log4net:message/>"
    "<log4net:properties><log4net:data name=\"Details\" value=\"\"/></log4net:properties>"
    "<log4net:locationInfo class=\"\" method=\"\" file=\"\" line=\"\"/>"
    "</log4net:event>";
inline constexpr const char* kLog4NetPrefix = "log4net";
// The seven value nodes in the order time, thread, level, logger, location, text, details.
inline constexpr const char* kPlainValueNodes[7] = {
    "/LogEntry/TimeStamp", "/LogEntry/Thread", "/LogEntry/Level",  "/LogEntry/Logger",
    "/LogEntry/Class",     "/LogEntry/Message", "/LogEntry/Details"};
inline constexpr const char* kLog4NetValueNodes[7] = {
    "/log4net_event/@timestamp",
    "/log4net_event/@thread",
    "/log4net_event/@level",
    "/log4net_event/@logger",
    "/log4net_event/log4net_locationInfo/@class",
    "/log4net_event/log4net_message",
    "/log4net_event/log4net_properties/log4net_data/@value"};
inline constexpr const char* kXmlTimeFormat = "%04d-%02d-%02d %02d:%02d:%02d.%03d";
inline constexpr const char* kLog4NetTimeFormat = "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d";

// Header entries; each label is 26 characters.
inline constexpr const char* kOsNameLabel = "OS Name:                  ";
inline constexpr const char* kOsVersionLabel = "OS Version:               ";
inline constexpr const char* kFrameApplicationLabel = "FrameApplication:         ";
inline constexpr const char* kFrameApplicationVersionLabel = "FrameApplication Version: ";
// The host program, whose version record names the frame application.
inline constexpr const char* kHostProgramFile = "/proc/self/exe";

// The DTM's log files: this folder inside the vendor's folder of the user's application data.
inline constexpr const char* kVendorFolder = "VELDQUARN";
inline constexpr const char* kLogFolder = "DtmLogging";

} // namespace loggertexts
