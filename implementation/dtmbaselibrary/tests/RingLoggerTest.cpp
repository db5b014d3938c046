/*
 * Tests a logger that is set up once from an XML text and then writes to standard error or to a
 * ring of files limited in size. Most tests configure a fresh logger in a temporary folder, write
 * entries, read the files back and take them apart with the CSV helpers or an XML parser.
 * Configuration itself writes header lines, ending with the configuration text, so the tests count
 * or skip these first. The rotation tests use tiny size limits to force a change of file within a
 * few entries.
 */
#include "implementation/dtmbaselibrary/RingLogger.h"

#include "implementation/dtmbaselibrary/WinOSInfo.h"
#include "platform/msxml/XmlDocument.h"
#include "tools/testsupport/TempDir.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty list. Line feeds are removed, and a last line
// without one still counts.
std::vector<std::string> linesOf(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A line of `length` characters and its line feed.
std::string filler(std::size_t length)
{
    // One character more than the length asked for, so filler(1500) takes 1501 bytes on disk.
    std::string line(length + 1, 'x');
    line.back() = '\n';
    return line;
}

std::string configuration(const std::string& attributes)
{
    return "<Configuration " + attributes + "/>";
}

// The closing space lets a further attribute follow directly.
std::string outFile(const fs::path& file)
{
    return "outFile='" + file.string() + "' ";
}

// One CSV line: time, thread, level, logger, location, text, details and the closing separator.
const std::regex kCsvLine(R"re(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3};\[TID=\d+\];(\d);"((?:[^"]|"")*)";"((?:[^"]|"")*)";"((?:[^"]|"")*)";"((?:[^"]|"")*)";$)re");

// Holds the fields with their doubled quotes already reduced to single ones.
struct CsvEntry {
    int level = 0;
    std::string logger, location, text, details;
};

std::string unquote(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        out += field[i];
        // Skips the second quote of a pair, so said ""no"" becomes said "no". The pattern lets
        // quotes into a field only in pairs, so the skipped character is a quote.
        if (field[i] == '"')
            ++i;
    }
    return out;
}

bool parseCsv(const std::string& line, CsvEntry& entry)
{
    std::smatch match;
    // The whole line must match; on a mismatch the entry is left as it was.
    if (!std::regex_match(line, match, kCsvLine))
        return false;
    entry = {std::stoi(match[1]), unquote(match[2]), unquote(match[3]), unquote(match[4]), unquote(match[5])};
    return true;
}

// The entries a logger wrote after its header lines (the configuration text is the last of them).
std::vector<CsvEntry> entriesAfterHeader(const fs::path& file)
{
    std::vector<CsvEntry> entries;
    bool afterHeader = false;
    for (const std::string& line : linesOf(file)) {
        CsvEntry entry;
        // A line that does not parse fails the test, but reading goes on and reports further bad
        // lines too.
        EXPECT_TRUE(parseCsv(line, entry)) << line;
        // The configuration text only switches the flag and is not collected itself; the entries
        // after it are.
        if (afterHeader)
            entries.push_back(entry);
        else if (entry.text.rfind("<Configuration", 0) == 0)
            afterHeader = true;
    }
    return entries;
}

// A time zone for the life of the object (the C library reads TZ again on tzset).
class ScopedTimeZone {
public:
    // The variable must be set before tzset reads it.
    explicit ScopedTimeZone(const char* zone) : env_(std::make_unique<testsupport::ScopedEnv>("TZ", zone)) { tzset(); }
    ~ScopedTimeZone()
    {
        // Members are destroyed only after this body, so the variable is restored by hand first;
        // otherwise tzset would read the temporary zone again.
        env_.reset();
        tzset();
    }

private:
    std::unique_ptr<testsupport::ScopedEnv> env_;
};

} // namespace

TEST(RingLoggerTest, ProcessLoggerIsAnUnconfiguredRingLogger)
{
    // GetLogger answers a base class reference, so the cast shows which class stands behind it.
    auto* logger = dynamic_cast<CRingLogger*>(&GetLogger());
    ASSERT_NE(logger, nullptr);
    CRingLogger fresh;
    // Without a configuration nothing is written, and even an error, the most urgent level, is
    // answered with false.
    EXPECT_FALSE(fresh.Log(LOG_LEVEL_ERROR, "C", "L", "text", ""));
    EXPECT_FALSE(fresh.Trace("text"));
    EXPECT_FALSE(fresh.IsEnabled(LOG_KIND_DEFAULT, LOG_LEVEL_ERROR));
}

TEST(RingLoggerTest, ParsesLevelAttributes)
{
    // Names count only in capitals, so "log_level_info" gives 1 and not 3. Numbers outside 1 to 5,
    // unknown words and the empty text also fall back to 1.
    const std::pair<const char*, long> cases[] = {
        {"LOG_LEVEL_ERROR", 1}, {"LOG_LEVEL_WARNING", 2}, {"LOG_LEVEL_INFO", 3}, {"LOG_LEVEL_TRACE", 4},
        {"LOG_LEVEL_LIBRARY_TRACE", 5}, {"4", 4}, {"1", 1}, {"5", 5}, {"9", 1}, {"0", 1}, {"12", 1},
        {"log_level_info", 1}, {"verbose", 1}, {"", 1}};
    for (const auto& [text, level] : cases)
        EXPECT_EQ(CRingLogger::ParseLevel(text), level) << text;
}

TEST(RingLoggerTest, SplitsTheExtensionOnlyFromTheFileName)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
    };
    // The extension starts at the last dot of the file name: "dtm.old.log" splits into "dtm.old"
    // and "log". A dot in a folder name does not count, and a file directly under the root keeps
    // "/" as its folder.
    const Case cases[] = {
        {"/var/log/dtm.log", "/var/log", "dtm", "log"},
        {"/tmp/my.dir/log", "/tmp/my.dir", "log", ""},
        {"logs/dtm.old.log", "logs", "dtm.old", "log"},
        {"dtm", "", "dtm", ""},
        {"/dtm.log", "/", "dtm", "log"},
    };
    for (const Case& c : cases) {
        // Fresh strings for each path, so that a result left from the path before cannot pass for
        // a new one.
        _bstr_t folder, name, extension;
        ASSERT_TRUE(CRingLogger::SplitOutFile(c.path, folder, name, extension)) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
    }
    _bstr_t folder, name, extension;
    EXPECT_FALSE(CRingLogger::SplitOutFile("", folder, name, extension));
}

TEST(RingLoggerTest, ConfigurationWithoutOutFileWritesToStandardError)
{
    CRingLogger logger;
    testing::internal::CaptureStderr();
    const bool configured = logger.Configure(configuration("logLevel='LOG_LEVEL_ERROR'").c_str());
    const bool written = logger.Log(LOG_LEVEL_ERROR, "Comp", "Where", "to the debugger", "");
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(configured);
    EXPECT_TRUE(written);
    // The search starts at the level field, because the time and thread before it change from run
    // to run. The logger field joins the component and the name of the kind with a dot.
    EXPECT_NE(output.find(";1;\"Comp.Default\";\"Where\";\"to the debugger\";\"\";\n"), std::string::npos) << output;
    // Configured once: a second configuration changes nothing and still answers true.
    EXPECT_TRUE(logger.Configure(configuration("logLevel='LOG_LEVEL_TRACE'").c_str()));
    // Had the second configuration been taken over, level 4 would now pass.
    EXPECT_FALSE(logger.Log(LOG_LEVEL_TRACE, "", "", "still filtered", ""));
}

TEST(RingLoggerTest, FiltersEachKindByItsOwnLevel)
{
    testsupport::TempDir dir;
    CRingLogger logger;
    // The two limits differ on purpose, 2 for the default kind and 4 for communication, and show
    // that a level may be given by name or by number.
    ASSERT_TRUE(logger.Configure(
        configuration(outFile(dir / "dtm.log") + "logLevel='LOG_LEVEL_WARNING' logLevelCommunication='4'").c_str()));
    struct Case {
        long kind;
        long level;
        bool written;
    };
    // An entry is written when its level is at most the limit of its kind: a default warning
    // passes with 2 against 2, a default info fails with 3. Communication passes at 4 and fails at
    // 5, while the direct kind passes at 5 without a limit of its own.
    const Case cases[] = {
        {LOG_KIND_DEFAULT, LOG_LEVEL_ERROR, true},         {LOG_KIND_DEFAULT, LOG_LEVEL_WARNING, true},
        {LOG_KIND_DEFAULT, LOG_LEVEL_INFO, false},         {LOG_KIND_COMMUNICATION, LOG_LEVEL_TRACE, true},
        {LOG_KIND_COMMUNICATION, LOG_LEVEL_LIBRARY_TRACE, false}, {LOG_KIND_DIRECT, LOG_LEVEL_LIBRARY_TRACE, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logger.IsEnabled(c.kind, c.level), c.written) << c.kind << "/" << c.level;
        EXPECT_EQ(logger.Write(c.kind, c.level, "", "", "entry", ""), c.written) << c.kind << "/" << c.level;
    }
    EXPECT_TRUE(logger.Trace("a trace is kind Direct at level 3"));

    const auto entries = entriesAfterHeader(dir / "dtm.log");
    // Four of the six cases are written, and the trace makes five. Entry 2 is therefore the
    // communication one, entry 3 the direct one and entry 4 the trace.
    ASSERT_EQ(entries.size(), 5u);
    // With an empty component the kind stands alone, without a dot before it.
    EXPECT_EQ(entries[2].logger, "Communication");
    EXPECT_EQ(entries[3].logger, "Direct");
    EXPECT_EQ(entries[4].level, 3);
}

TEST(RingLoggerTest, CsvLineParsesBackWithQuotesAndLineFeeds)
{
    testsupport::TempDir dir;
    CRingLogger logger;
    ASSERT_TRUE(logger.Configure(configuration(outFile(dir / "dtm.log") + "logLevel='5'").c_str()));
    // The quotes and the semicolon would break the fields apart if the logger did not double the
    // one and enclose the other.
    ASSERT_TRUE(logger.Log(LOG_LEVEL_WARNING, "JobHandler", "CJob::Execute (Job:12)", "said \"no\"; twice", "d"));
    ASSERT_TRUE(logger.Log(LOG_LEVEL_ERROR, "", "", "", ""));

    const std::vector<std::string> lines = linesOf(dir / "dtm.log");
    // Guards the index size() - 2 below against running under zero.
    ASSERT_GE(lines.size(), 2u);
    CsvEntry entry;
    ASSERT_TRUE(parseCsv(lines[lines.size() - 2], entry)) << lines[lines.size() - 2];
    EXPECT_EQ(entry.level, 2);
    EXPECT_EQ(entry.logger, "JobHandler.Default");
    EXPECT_EQ(entry.location, "CJob::Execute (Job:12)");
    EXPECT_EQ(entry.text, "said \"no\"; twice");
    EXPECT_EQ(entry.details, "d");
    ASSERT_TRUE(parseCsv(lines.back(), entry)) << lines.back();
    EXPECT_EQ(entry.logger, "Default");
}

TEST(RingLoggerTest, WritesTheHeaderLines)
{
    testsupport::TempDir dir;
    CRingLogger logger;
    const std::string text = configuration(outFile(dir / "dtm.log") + "logLevel='LOG_LEVEL_ERROR'");
    ASSERT_TRUE(logger.Configure(text.c_str()));

    const CWinOSInfo system;
    std::vector<std::string> texts;
    for (const std::string& line : linesOf(dir / "dtm.log")) {
        CsvEntry entry;
        ASSERT_TRUE(parseCsv(line, entry)) << line;
        EXPECT_EQ(entry.logger, "Direct");
        // The header has level 3 although the configured limit is 1, so the filter does not hold
        // it back.
        EXPECT_EQ(entry.level, 3);
        texts.push_back(entry.text);
    }
    // The test program carries no version record, so no frame application lines follow.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "OS Name:                  " + system.GetOSName().toUtf8());
    EXPECT_EQ(texts[1], "OS Version:               " + system.GetOSVersion().toUtf8());
    // The configuration text comes back unchanged, with its own quotes and attributes.
    EXPECT_EQ(texts[2], text);
}

TEST(RingLoggerTest, HeaderNamesTheFrameApplicationOfAHostWithAVersionRecord)
{
    testsupport::TempDir dir;
    const fs::path file = dir / "dtm.log";
    // The frame lines describe the running program, so a separate host program has to write this
    // log. The single quotes keep the path in one piece for the shell.
    const std::string command = std::string(ZX_LOGGER_HOST) + " '" + file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::vector<std::string> texts;
    for (const std::string& line : linesOf(file)) {
        CsvEntry entry;
        ASSERT_TRUE(parseCsv(line, entry)) << line;
        texts.push_back(entry.text);
    }
    // The two frame lines stand between the two system lines and the configuration text, which
    // makes five instead of three.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[2], "FrameApplication:         Test Frame");
    EXPECT_EQ(texts[3], "FrameApplication Version: 2. 5");
}

TEST(RingLoggerTest, RingOfThreeFilesRotatesAndTruncatesTheOldest)
{
    testsupport::TempDir dir;
    CRingLogger logger;
    // About ten short entries fill a file of this size, so the ring goes round quickly.
    ASSERT_TRUE(logger.Configure(
        configuration(outFile(dir / "dtm.log") + "logLevel='3' maxSizeInBytes='1000' numberOfMaxLogFiles='3'")
            .c_str()));
    // Index 0 has the plain name; the others get their number between the name and the extension.
    EXPECT_EQ(logger.BuildLogFileName(0), _bstr_t::fromUtf8((dir / "dtm.log").string()));
    EXPECT_EQ(logger.BuildLogFileName(2), _bstr_t::fromUtf8((dir / "dtm_2.log").string()));

    // Write until the ring has come back to its first file, then one entry more.
    int number = 0;
    // The index is 0 at the start as well, so the loop may end on 0 only after the last file of
    // the ring has been seen.
    bool leftFirstFile = false;
    // The bound of 1000 entries makes a logger that never rotates fail at the check below instead
    // of looping for ever.
    for (; number < 1000 && !(leftFirstFile && logger.CurrentIndex() == 0); ++number) {
        ASSERT_TRUE(logger.Log(LOG_LEVEL_INFO, "", "", ("entry " + std::to_string(number)).c_str(), ""));
        leftFirstFile = leftFirstFile || logger.CurrentIndex() == 2;
    }
    ASSERT_TRUE(leftFirstFile);
    // The loop has already raised number past the last entry written, so this entry carries a new
    // number.
    ASSERT_TRUE(logger.Log(LOG_LEVEL_INFO, "", "", ("entry " + std::to_string(number)).c_str(), ""));

    EXPECT_EQ(std::vector<fs::path>({dir / "dtm.log", dir / "dtm_1.log", dir / "dtm_2.log"}), [&] {
        std::vector<fs::path> files;
        for (const auto& item : fs::directory_iterator(dir.path()))
            files.push_back(item.path());
        // A directory is listed in no fixed order. Sorted, dtm.log comes first, because the dot
        // sorts before the underscore.
        std::sort(files.begin(), files.end());
        return files;
    }());
    // The two older files are full: above the limit only by their last entry.
    for (const char* name : {"dtm_1.log", "dtm_2.log"}) {
        const auto size = fs::file_size(dir / name);
        // An entry goes into a file that is not yet over the limit and may then carry it past, so
        // the excess is less than one entry of under 100 bytes.
        EXPECT_GT(size, 1000u) << name;
        EXPECT_LT(size, 1000u + 100u) << name;
    }
    // The first file was emptied when the ring came back to it: it holds only the newest entries.
    std::vector<std::string> newest;
    for (const std::string& line : linesOf(dir / "dtm.log")) {
        CsvEntry entry;
        ASSERT_TRUE(parseCsv(line, entry)) << line;
        newest.push_back(entry.text);
    }
    // The entry that brought the ring back to this file and the one written after the loop; the
    // header lines and older entries are gone.
    ASSERT_EQ(newest.size(), 2u);
    EXPECT_EQ(newest[0], "entry " + std::to_string(number - 1));
    EXPECT_EQ(newest[1], "entry " + std::to_string(number));
    CsvEntry last;
    ASSERT_TRUE(parseCsv(linesOf(dir / "dtm_2.log").back(), last));
    // The last entry before the change of file ends the third file, so no entry was lost between
    // the two.
    EXPECT_EQ(last.text, "entry " + std::to_string(number - 2));
}

TEST(RingLoggerTest, RingSearchAppendsToTheFirstFileBelowTheLimit)
{
    testsupport::TempDir dir;
    // The first file is over the limit of 1000 and is passed over; the second, with 5 bytes, still
    // has room.
    dir.write("dtm.log", filler(1500));
    dir.write("dtm_1.log", "kept\n");
    CRingLogger logger;
    ASSERT_TRUE(logger.Configure(
        configuration(outFile(dir / "dtm.log") + "maxSizeInBytes='1000' numberOfMaxLogFiles='3'").c_str()));
    EXPECT_EQ(logger.CurrentIndex(), 1);
    // The old line is still in front, so the file was appended to and not emptied.
    EXPECT_EQ(linesOf(dir / "dtm_1.log").front(), "kept");
    EXPECT_EQ(fs::file_size(dir / "dtm.log"), 1501u);
    // The search stops at the first file with room and does not create the ones after it.
    EXPECT_FALSE(fs::exists(dir / "dtm_2.log"));
}

TEST(RingLoggerTest, FullRingReopensTheFirstFileAndMovesOnAtTheFirstEntry)
{
    // Both files hold 1201 bytes against a limit of 1000, so the search finds no file with room.
    testsupport::TempDir dir;
    for (const char* name : {"dtm.log", "dtm_1.log"})
        dir.write(name, filler(1200));
    CRingLogger logger;
    ASSERT_TRUE(logger.Configure(
        configuration(outFile(dir / "dtm.log") + "maxSizeInBytes='1000' numberOfMaxLogFiles='2'").c_str()));
    // The first file was chosen but is above the limit, so the first header line went on to the
    // next file of the ring, which was emptied for it.
    EXPECT_EQ(logger.CurrentIndex(), 1);
    EXPECT_EQ(fs::file_size(dir / "dtm.log"), 1201u);
    EXPECT_NE(linesOf(dir / "dtm_1.log").front().find("OS Name:"), std::string::npos);
}

TEST(RingLoggerTest, TruncateEmptiesTheFirstFileAtConfiguration)
{
    testsupport::TempDir dir;
    dir.write("dtm.log", "old content\n");
    CRingLogger logger;
    // The old content is far below the limit, so without truncate the logger would have appended
    // to it.
    ASSERT_TRUE(logger.Configure(configuration(outFile(dir / "dtm.log") +
                                               "truncate='1' maxSizeInBytes='1000' numberOfMaxLogFiles='3'")
                                     .c_str()));
    EXPECT_EQ(logger.CurrentIndex(), 0);
    // The first line is now a header line, which shows that the old content is gone.
    EXPECT_NE(linesOf(dir / "dtm.log").front().find("OS Name:"), std::string::npos);
}

TEST(RingLoggerTest, RingOfZeroFilesKeepsOneFile)
{
    testsupport::TempDir dir;
    CRingLogger logger;
    // Any single line is longer than 10 bytes, so each new entry asks for a rotation, and a ring
    // of one file can only go back to that same file.
    ASSERT_TRUE(logger.Configure(
        configuration(outFile(dir / "dtm.log") + "maxSizeInBytes='10' numberOfMaxLogFiles='0'").c_str()));
    EXPECT_TRUE(logger.Log(LOG_LEVEL_ERROR, "", "", "after the header the file is rotated onto itself", ""));
    // The rotation emptied the file before the entry was written, so the header lines are gone
    // too.
    EXPECT_EQ(linesOf(dir / "dtm.log").size(), 1u);
}

TEST(RingLoggerTest, FailedRotationSendsThisAndLaterEntriesToStandardError)
{
    testsupport::TempDir dir;
    fs::create_directory(dir / "logs");
    CRingLogger logger;
    // The header already exceeds 10 bytes, so the next entry must open another file. That matters
    // here because on a POSIX system a file that is already open still takes writes after its
    // folder has been removed.
    ASSERT_TRUE(logger.Configure(configuration(outFile(dir / "logs" / "dtm.log") +
                                               "logLevel='1' maxSizeInBytes='10' numberOfMaxLogFiles='2'")
                                     .c_str()));
    fs::remove_all(dir / "logs");
    testing::internal::CaptureStderr();
    // Still answers true, since standard error took the entry in place of the file.
    EXPECT_TRUE(logger.Log(LOG_LEVEL_ERROR, "", "", "first after the folder went", ""));
    EXPECT_TRUE(logger.Log(LOG_LEVEL_ERROR, "", "", "second", ""));
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("\"first after the folder went\""), std::string::npos) << output;
    EXPECT_NE(output.find("\"second\""), std::string::npos) << output;
    // The logger does not create the folder again.
    EXPECT_FALSE(fs::exists(dir / "logs"));
}

TEST(RingLoggerTest, StaysUnconfiguredWhenTheFileCannotBeOpenedOrTheTextIsNoXml)
{
    testsupport::TempDir dir;
    CRingLogger missingFolder;
    testing::internal::CaptureStderr();
    // Folders on the way to the file are not created, so opening it fails and the logger stays
    // without a configuration.
    EXPECT_FALSE(missingFolder.Configure(configuration(outFile(dir / "no" / "such" / "dtm.log")).c_str()));
    EXPECT_FALSE(missingFolder.Log(LOG_LEVEL_ERROR, "", "", "lost", ""));
    CRingLogger notXml;
    // The text breaks off inside an attribute and cannot be parsed.
    EXPECT_FALSE(notXml.Configure("<Configuration outFile="));
    EXPECT_FALSE(notXml.IsConfigured());
    // A failed configuration does not fall back to standard error, unlike one that names no file.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(RingLoggerTest, XmlEntriesParseBack)
{
    testsupport::TempDir dir;
    CRingLogger logger;
    ASSERT_TRUE(logger.Configure(
        configuration(outFile(dir / "dtm.xml") + "logLevel='LOG_LEVEL_TRACE' logFormat='LOG_FORMAT_XML'").c_str()));
    ASSERT_TRUE(logger.Log(LOG_LEVEL_TRACE, "QVMAdapter", "CQVMAdapter::Send (QVMAdapter:40)",
                           "a < b & c \u00fcber", ""));
    ASSERT_TRUE(logger.Log(LOG_LEVEL_ERROR, "", "", "second", "more"));

    const std::string text = testsupport::readFile(dir / "dtm.xml");
    EXPECT_NE(text.find("\u00fcber"), std::string::npos) << "written as UTF-8";
    EXPECT_EQ(text.find("<Details/>"), std::string::npos) << "empty values are written alike in every entry";
    msxml::XmlDocument document;
    // The file is a plain run of entries without a common root, and XML needs one, so the test
    // wraps it.
    ASSERT_TRUE(document.loadXml("<Log>" + text + "</Log>"));
    const msxml::XmlNodeList entries = document.selectNodes("/Log/LogEntry");
    ASSERT_EQ(entries.length(), 5u); // two header lines, the configuration text and the two entries
    // Items 0 to 2 are the header, so the first entry of the test has index 3.
    const msxml::XmlNode first = entries.item(3);
    // The milliseconds follow a dot here, while the CSV lines use a comma.
    EXPECT_TRUE(std::regex_match(first.selectSingleNode("TimeStamp").text(),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})")));
    EXPECT_TRUE(std::regex_match(first.selectSingleNode("Thread").text(), std::regex(R"(\d+)")));
    EXPECT_EQ(first.selectSingleNode("Level").text(), "4");
    EXPECT_EQ(first.selectSingleNode("Logger").text(), "QVMAdapter.Default");
    EXPECT_EQ(first.selectSingleNode("Class").text(), "CQVMAdapter::Send (QVMAdapter:40)");
    // The parser turns the escaped characters back, so equality shows that < and & were escaped
    // when written.
    EXPECT_EQ(first.selectSingleNode("Message").text(), "a < b & c \u00fcber");
    EXPECT_EQ(first.selectSingleNode("Details").text(), "");
    const msxml::XmlNode second = entries.item(4);
    EXPECT_EQ(second.selectSingleNode("Logger").text(), "Default");
    EXPECT_EQ(second.selectSingleNode("Details").text(), "more");
}

TEST(RingLoggerTest, Log4NetEventsParseBackWithTheRealUtcOffset)
{
    // In a TZ value the sign counts towards the west, so -02:30 lies east of UTC and the time
    // stamps must end in +02:30. The zone has to be set before the logger writes its first line.
    const ScopedTimeZone zone("XYZ-02:30");
    testsupport::TempDir dir;
    CRingLogger logger;
    ASSERT_TRUE(logger.Configure(configuration(outFile(dir / "dtm.xml") +
                                               "logFormat='2' logFormatDetails='LOG4NET' logLevelCommunication='3'")
                                     .c_str()));
    // The details hold text that resembles a tag prefix written with an underscore. It must come
    // back unchanged, while the element names carry log4net with a colon.
    ASSERT_TRUE(logger.Write(LOG_KIND_COMMUNICATION, LOG_LEVEL_INFO, "Pipe", "CPipe::Read (Pipe:7)", "\"read\"",
                             "log4net_x /log4net_y"));

    const std::string text = testsupport::readFile(dir / "dtm.xml");
    EXPECT_EQ(text.find("log4net_event"), std::string::npos);
    msxml::XmlDocument document;
    // The added root also binds the log4net prefix, which the query and the namespace check below
    // rely on.
    ASSERT_TRUE(document.loadXml("<Log xmlns:log4net='urn:log4net'>" + text + "</Log>"));
    const msxml::XmlNodeList events = document.selectNodes("/Log/log4net:event");
    // Three header lines and one entry.
    ASSERT_EQ(events.length(), 4u);
    const msxml::XmlNode event = events.item(3);
    EXPECT_EQ(event.namespaceURI(), "urn:log4net");
    EXPECT_EQ(event.getAttribute("logger").value_or(""), "Pipe.Communication");
    EXPECT_EQ(event.getAttribute("level").value_or(""), "3");
    EXPECT_TRUE(std::regex_match(event.getAttribute("thread").value_or(""), std::regex(R"(\d+)")));
    EXPECT_TRUE(std::regex_match(event.getAttribute("timestamp").value_or(""),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\+02:30)")))
        << event.getAttribute("timestamp").value_or("");
    EXPECT_EQ(event.selectSingleNode("log4net:message").text(), "\"read\"");
    // The details have no element of their own in this format; they travel as a data item with a
    // name and a value attribute.
    EXPECT_EQ(event.selectSingleNode("log4net:properties/log4net:data/@name").nodeValue().value_or(""), "Details");
    EXPECT_EQ(event.selectSingleNode("log4net:properties/log4net:data/@value").nodeValue().value_or(""),
              "log4net_x /log4net_y");
    EXPECT_EQ(event.selectSingleNode("log4net:locationInfo/@class").nodeValue().value_or(""), "CPipe::Read (Pipe:7)");
}

TEST(RingLoggerTest, LinesOfConcurrentWritersNeverInterleave)
{
    testsupport::TempDir dir;
    CRingLogger logger;
    ASSERT_TRUE(logger.Configure(configuration(outFile(dir / "dtm.log") + "logLevel='1'").c_str()));
    std::vector<std::thread> writers;
    // Each thread gets its own copy of w, because the loop variable changes while the thread is
    // still running.
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&logger, w] {
            // Each writer repeats a letter of its own, 50 times per entry, with the same level
            // throughout.
            for (int i = 0; i < 200; ++i)
                logger.Log(LOG_LEVEL_ERROR, ("W" + std::to_string(w)).c_str(), "",
                           std::string(50, static_cast<char>('a' + w)).c_str(), "");
        });
    for (auto& writer : writers)
        writer.join();
    // Four writers with 200 entries each make 800. The helper also checks every line against the
    // CSV pattern, so two lines mixed together fail there even if the count were right.
    EXPECT_EQ(entriesAfterHeader(dir / "dtm.log").size(), 800u);
}

TEST(RingLoggerTest, LogFolderLiesInTheUsersApplicationData)
{
    testsupport::TempDir dir;
    // Points the data folder into the temporary one before the path is asked for, so the test
    // leaves the user's real folder alone.
    const testsupport::ScopedEnv data("XDG_DATA_HOME", dir.path().string());
    const _bstr_t folder = GetApplicationLogFolder();
    EXPECT_EQ(folder, _bstr_t::fromUtf8((dir.path() / "VELDQUARN" / "DtmLogging").string()));
    // The function only names the folder. The test creates it, because the logger does not make
    // missing folders.
    fs::create_directories(folder.toUtf8());
    CRingLogger logger;
    ASSERT_TRUE(logger.Configure(configuration("outFile='" + folder.toUtf8() + "/Osmarel.log'").c_str()));
    EXPECT_TRUE(fs::exists(dir.path() / "VELDQUARN" / "DtmLogging" / "Osmarel.log"));
}
