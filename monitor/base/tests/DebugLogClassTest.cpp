#include "monitor/base/DebugLogClass.h"
#include "tools/testsupport/FileSizeLimit.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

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
    ~DebugLog() override { monitor::DebugLogClass::SetLogFolder({}); }
    testsupport::TempDir dir_;
};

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
        std::optional<testsupport::FileSizeLimit> full;
        monitor::DebugLogClass log;
        for (int i = 0; i < 100; ++i)
            log.Add("step %d of the operation", i);
        log.SetWriteToFile(true);
        path = dir_.write("logs/" + log.FilePath().filename().string(), earlier);
        full.emplace(1024); // the log is written, under the limit, as it goes
    }
    EXPECT_EQ(testsupport::readFile(path), earlier);
    EXPECT_EQ(filesIn(dir_ / "logs"), std::vector<std::filesystem::path>{path});
}

TEST_F(DebugLog, FileNameFollowsTheCreationTimeAndNumber)
{
    monitor::DebugLogClass log;
    const std::string name = log.FilePath().filename().string();
    // Log-YYYY-MM-DD-HH-MM-SS (n).txt
    ASSERT_EQ(name.size(), std::string("Log-2019-05-06-14-03-59 (").size() + std::to_string(log.RunningNumber()).size() + 5);
    EXPECT_EQ(name.substr(23), " (" + std::to_string(log.RunningNumber()) + ").txt");
    EXPECT_EQ(log.Lines().size(), 1u);
}

} // namespace
