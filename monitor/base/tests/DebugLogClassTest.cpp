/*
 * Checks what operation logs leave on disk. A log collects lines while it lives and its file
 * appears when it is destroyed with the write flag set, so most tests keep their logs in an inner
 * scope or a helper and look at the folder afterwards. Log folder and bound belong to the class,
 * not to one log, so the fixture sets them for each test and puts them back. The bound tests write
 * equal-sized logs with writeLog and compare the names logsIn finds.
 */
#include "monitor/base/DebugLogClass.h"
#include "monitor/base/OperationLogFolder.h"
#include "tools/testsupport/FileSizeLimit.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>
#include <thread>

namespace {

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path());
    return files;
}

class DebugLog : public testing::Test {
protected:
    DebugLog() { monitor::DebugLogClass::SetLogFolder(dir_ / "logs"); }
    ~DebugLog() override
    {
        // Folder and bound are static and would carry over into the next test; the test of the
        // default bound relies on this reset.
        monitor::DebugLogClass::SetLogFolder({});
        monitor::DebugLogClass::SetLogBound(monitor::DefaultOperationLogBound);
    }
    testsupport::TempDir dir_;
};

// A log written at once (100 bytes: the date line and one of 64 characters); its file name.
std::string writeLog(int number)
{
    monitor::DebugLogClass log;
    // The tag has 16 characters for numbers up to 9999 and the empty string is padded to 48. Equal
    // sizes let the byte bounds below be read as a number of files.
    log.Add("<Test::Log %04d>%*s", number, 64 - 16, "");
    log.SetWriteToFile(true);
    // The name is taken while the log still exists; the file is written when log is destroyed on
    // return.
    return log.FilePath().filename().string();
}

// The names of the operation logs in the folder, while logs are written to it (once each).
std::set<std::string> logsIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    // With an error code, a folder that does not exist yet ends the loop instead of throwing, as
    // can happen when the watcher thread looks before the first log is written.
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (monitor::ParseOperationLogName(it->path().filename().string()))
            names.insert(it->path().filename().string());
    return names;
}

TEST_F(DebugLog, LogWithoutTheFlagWritesNothing)
{
    {
        monitor::DebugLogClass log;
        log.AddText("<TFormMain::Clearalldata1Click>");
    }
    EXPECT_TRUE(filesIn(dir_ / "logs").empty());
}

TEST_F(DebugLog, ALogNotRecordingKeepsNoLinesAndWritesNoFile)
{
    {
        monitor::DebugLogClass log(false);
        log.AddText("<ZDThread::DownloadStatistic>");
        log.Add("Result %d", 3);
        // Even with the write flag set, a log created as not recording must leave no file.
        log.SetWriteToFile(true);
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_FALSE(log.Recording());
    }
    EXPECT_TRUE(filesIn(dir_ / "logs").empty());
}

TEST_F(DebugLog, TwoLogsInOneSecondGiveTwoFilesWithTheirLines)
{
    std::set<std::filesystem::path> expected;
    {
        monitor::DebugLogClass first;
        monitor::DebugLogClass second;
        // The running number keeps the names apart when both logs carry the same second.
        EXPECT_NE(first.RunningNumber(), second.RunningNumber());
        for (auto* log : {&first, &second}) {
            log->AddText("<ZDCollector::ClearAllData>");
            log->Add("Result: %d (%s)", 403, "wrong password");
            log->AddText("</ZDCollector::ClearAllData>");
            log->SetWriteToFile(true);
            expected.insert(log->FilePath());
        }
        EXPECT_EQ(expected.size(), 2u);
    }
    const auto files = filesIn(dir_ / "logs");
    // Comparing the whole folder also shows that no temporary file is left behind.
    ASSERT_EQ(std::set<std::filesystem::path>(files.begin(), files.end()), expected);
    for (const auto& file : files) {
        EXPECT_TRUE(file.filename().string().starts_with("Log-"));
        const std::string text = testsupport::readFile(file);
        EXPECT_TRUE(text.starts_with("Date & time: ")) << text;
        EXPECT_NE(text.find("\r\n<ZDCollector::ClearAllData>\r\nResult: 403 (wrong password)\r\n"
                            "</ZDCollector::ClearAllData>\r\n"),
                  std::string::npos)
            << text;
    }
}

// A log whose name an earlier log already has (a run started in the same second, a clock set back)
// and that cannot be written, the disk being full: the earlier log stays whole, nothing is left beside it.
TEST_F(DebugLog, ALogThatCannotBeWrittenLeavesAnEarlierLogOfItsNameWhole)
{
    const std::string earlier(3000, 'e');
    std::filesystem::path path;
    {
        // Declared before the log and so destroyed after it: the size limit still holds while the
        // log's destructor writes.
        std::optional<testsupport::FileSizeLimit> full;
        monitor::DebugLogClass log;
        // The 100 lines come to 2590 bytes with their line ends, well over the limit of 1024, so
        // the write has to fail.
        for (int i = 0; i < 100; ++i)
            log.Add("step %d of the operation", i);
        log.SetWriteToFile(true);
        // The earlier file of 3000 bytes has to be in place before the limit starts, or it could
        // not be written either.
        path = dir_.write("logs/" + log.FilePath().filename().string(), earlier);
        full.emplace(1024); // the log is written, under the limit, as it goes
    }
    EXPECT_EQ(testsupport::readFile(path), earlier);
    EXPECT_EQ(filesIn(dir_ / "logs"), std::vector<std::filesystem::path>{path});
}

TEST_F(DebugLog, TheDefaultBoundIsTheNewestThousandLogsOf64MiB)
{
    EXPECT_EQ(monitor::DefaultOperationLogBound, (monitor::OperationLogBound{1000, 64 * 1024 * 1024}));
    EXPECT_EQ(monitor::DebugLogClass::LogBound(), monitor::DefaultOperationLogBound);
}

TEST_F(DebugLog, TheFolderKeepsTheNewestLogsWithinItsBound)
{
    struct Case {
        monitor::OperationLogBound bound;
        std::size_t kept;
    };
    // At 100 bytes a log, 350 bytes hold three, and 300 hold exactly three because the bound
    // itself is allowed. A bound of 0 files or 1 byte still keeps one, the log just written.
    const Case cases[] = {{{5, 1 << 20}, 5}, {{1000, 350}, 3}, {{1000, 300}, 3}, {{0, 1 << 20}, 1}, {{1000, 1}, 1}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bound.files << " files, " << c.bound.bytes << " bytes");
        // Each case gets its own folder, named after its first log number (logs0, logs12 and so
        // on), so logs of an earlier case are not counted.
        const std::filesystem::path folder = dir_ / ("logs" + std::to_string(number));
        monitor::DebugLogClass::SetLogFolder(folder);
        monitor::DebugLogClass::SetLogBound(c.bound);
        std::vector<std::string> written;
        for (int i = 0; i < 12; ++i)
            written.push_back(writeLog(number++));
        ASSERT_EQ(std::filesystem::file_size(folder / written.back()), 100u);
        // The logs were written one after another, so the last c.kept names are the newest.
        const std::set<std::string> newest(written.end() - static_cast<std::ptrdiff_t>(c.kept), written.end());
        EXPECT_EQ(logsIn(folder), newest);
    }
}

// Logs written from many threads at once (the polling loop, the windows, the update threads) keep the
// bound: at any moment the folder holds at most the bound and the logs being written that moment.
TEST_F(DebugLog, LogsWrittenFromSeveralThreadsAtOnceKeepTheBound)
{
    constexpr std::size_t bound = 20;
    constexpr int threads = 8, logsEach = 25;
    monitor::DebugLogClass::SetLogBound({bound, 1 << 20});
    std::atomic<bool> writing{true};
    // A plain variable is enough: only the watcher changes it, and it is read after the watcher is
    // joined.
    std::size_t most = 0;
    std::thread watcher([&] {
        while (writing)
            most = std::max(most, logsIn(dir_ / "logs").size());
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < logsEach; ++i)
                writeLog(t * logsEach + i);
        });
    for (auto& writer : writers)
        writer.join();
    // Cleared only after all writers are joined, so the watcher looks on during the whole writing.
    writing = false;
    watcher.join();
    // Each of the 8 threads can have one log in progress beyond the bound, so up to 28 may be
    // seen; once all 200 are written exactly 20 remain.
    EXPECT_LE(most, bound + threads);
    EXPECT_EQ(logsIn(dir_ / "logs").size(), bound);
}

TEST_F(DebugLog, FileNameFollowsTheCreationTimeAndNumber)
{
    monitor::DebugLogClass log;
    const std::string name = log.FilePath().filename().string();
    // Log-YYYY-MM-DD-HH-MM-SS (n).txt
    ASSERT_EQ(name.size(), std::string("Log-2019-05-06-14-03-59 (").size() + std::to_string(log.RunningNumber()).size() + 5);
    // "Log-" and the 19 characters of the time stamp make 23, where the number part begins.
    EXPECT_EQ(name.substr(23), " (" + std::to_string(log.RunningNumber()) + ").txt");
    // A new log already holds one line before anything is added.
    EXPECT_EQ(log.Lines().size(), 1u);
}

} // namespace
